// The card on a printer's dot grid: reading and turning the card area,
// smoothing enlargement, and the bands, strikes and passes of a run.
#include "printing/dot_grid.hpp"

#include <algorithm>
#include <array>

#include "printing/printing.hpp"
#include "screen/formats.hpp"
#include "screen/screen_page.hpp"

namespace printing {

namespace {

constexpr int kCardWidth = screen::kCardWidth;  // 280
constexpr int kCardHeight = screen::kCardArea.y2 - screen::kCardArea.y1 + 1;  // 344

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::array<std::uint8_t, 1> kFormFeed{12};

bool Is24(const DotGrid& grid) { return grid.pins == platform::PrinterPins::TwentyFour; }

// Graphics pins of a band and their pitch: 8 pins 1/72 inch apart on a
// 9-pin head, 24 pins 1/180 inch apart on a 24-pin head.
int PinCount(const DotGrid& grid) { return Is24(grid) ? 24 : 8; }
int PinsPerInch(const DotGrid& grid) { return Is24(grid) ? 180 : 72; }
int RowsPerPin(const DotGrid& grid) { return grid.row_dpi / PinsPerInch(grid); }
int BytesPerColumn(const DotGrid& grid) { return Is24(grid) ? 3 : 1; }

// At these densities the head cannot fire a pin in two neighbouring
// columns: 240 columns per inch on 9 pins, 360 on 24.
bool SplitColumns(const DotGrid& grid) { return grid.column_dpi == (Is24(grid) ? 360 : 240); }

// ESC * m: 120 (m 1) and 240 (m 3) columns per inch with 8 pins; 180
// (m 39) and 360 (m 40) with 24 pins, three bytes a column.
std::uint8_t GraphicsMode(const DotGrid& grid) {
  if (Is24(grid)) return grid.column_dpi == 360 ? 40 : 39;
  return grid.column_dpi == 240 ? 3 : 1;
}

// The line spacing after a strike, in rows: ESC 3 n is n/216 inch on 9
// pins and n/180 on 24, ESC + n is n/360 on 24.
std::array<std::uint8_t, 3> LineSpacing(const DotGrid& grid, int rows) {
  const std::uint8_t command = Is24(grid) && grid.row_dpi == 360 ? '+' : '3';
  return {kEsc, command, std::uint8_t(rows)};
}

// For each dot of a line of `dots`, the pixel of a line of `pixels` under
// the dot's centre.
std::vector<int> PixelUnderDot(int dots, int pixels) {
  std::vector<int> under(static_cast<std::size_t>(dots));
  for (int d = 0; d < dots; ++d) under[std::size_t(d)] = PixelUnder(d, dots, pixels);
  return under;
}

}  // namespace

CardPicture ReadCard(Turn turn) {
  CardPicture picture;
  const bool upright = turn == Turn::Upright;
  picture.width = upright ? kCardWidth : kCardHeight;
  picture.height = upright ? kCardHeight : kCardWidth;
  picture.ink.resize(std::size_t(kCardWidth) * kCardHeight);
  for (int v = 0; v < picture.height; ++v) {
    for (int u = 0; u < picture.width; ++u) {
      const int x = upright ? screen::kCardArea.x1 + u : screen::kCardArea.x1 + v;
      const int y = upright ? screen::kCardArea.y1 + v : screen::kCardArea.y2 - u;
      picture.ink[std::size_t(v) * std::size_t(picture.width) + std::size_t(u)] = screen::ReadPixel(x, y) == 1;
    }
  }
  return picture;
}

CardPicture Smoothed2x(const CardPicture& picture) {
  CardPicture out;
  out.width = 2 * picture.width;
  out.height = 2 * picture.height;
  out.ink.resize(std::size_t(out.width) * std::size_t(out.height));
  const int w = picture.width, h = picture.height;
  for (int v = 0; v < h; ++v) {
    const std::uint8_t* above = &picture.ink[std::size_t(v > 0 ? v - 1 : v) * std::size_t(w)];
    const std::uint8_t* row = &picture.ink[std::size_t(v) * std::size_t(w)];
    const std::uint8_t* below = &picture.ink[std::size_t(v + 1 < h ? v + 1 : v) * std::size_t(w)];
    std::uint8_t* top = &out.ink[std::size_t(2 * v) * std::size_t(out.width)];
    std::uint8_t* bottom = top + out.width;
    for (int u = 0; u < w; ++u) {
      const std::uint8_t e = row[u];
      const std::uint8_t b = above[u], hh = below[u];
      const std::uint8_t d = row[u > 0 ? u - 1 : u], f = row[u + 1 < w ? u + 1 : u];
      std::uint8_t e0 = e, e1 = e, e2 = e, e3 = e;
      if (b != hh && d != f) {  // else no corner can change
        e0 = d == b ? d : e;
        e1 = b == f ? f : e;
        e2 = d == hh ? d : e;
        e3 = hh == f ? f : e;
      }
      top[2 * u] = e0;
      top[2 * u + 1] = e1;
      bottom[2 * u] = e2;
      bottom[2 * u + 1] = e3;
    }
  }
  return out;
}

void PrintPicture(const CardPicture& picture, const PictureLayout& layout, const std::string& margin,
                  platform::PrinterPaper paper) {
  PrintPicture(
      picture.width, picture.height,
      [&](int first, int) { return picture.ink.data() + std::size_t(first) * std::size_t(picture.width); }, layout,
      margin, paper);
}

void PrintPicture(int width, int height, const PictureRows& rows_of, const PictureLayout& layout,
                  const std::string& margin, platform::PrinterPaper paper) {
  const DotGrid& grid = layout.grid;
  StartPrintRun(grid.pins, paper);
  const int pins = PinCount(grid), rows_per_pin = RowsPerPin(grid), band_rows = pins * rows_per_pin;
  const int bytes_per_column = BytesPerColumn(grid);
  const bool split = SplitColumns(grid);
  const std::vector<int> column_pixel = PixelUnderDot(layout.columns, width);

  // One line piece a pass: ESC * m nL nH, the columns, CR (LF after the
  // last pass of a strike). Both passes of a split strike are built at once.
  const std::size_t data_bytes = std::size_t(layout.columns) * std::size_t(bytes_per_column);
  const std::array<std::uint8_t, 5> command{kEsc, '*', GraphicsMode(grid), std::uint8_t(layout.columns % 256),
                                            std::uint8_t(layout.columns / 256)};
  std::array<std::vector<std::uint8_t>, 2> line;
  for (std::size_t pass = 0; pass < (split ? 2u : 1u); ++pass) {
    line[pass].assign(command.size() + data_bytes, 0);
    std::copy(command.begin(), command.end(), line[pass].begin());
    line[pass].push_back(kCr);
  }
  line[split ? 1 : 0].push_back(kLf);

  for (int top = 0; top < layout.rows; top += band_rows) {
    // The picture's rows under the band's dots.
    const int first = PixelUnder(top, layout.rows, height);
    const int last = PixelUnder(std::min(top + band_rows, layout.rows) - 1, layout.rows, height);
    const std::uint8_t* band = rows_of(first, last - first + 1);
    for (int strike = 0; strike < grid.strikes; ++strike) {
      for (std::size_t pass = 0; pass < (split ? 2u : 1u); ++pass) {
        std::fill(line[pass].begin() + std::ptrdiff_t(command.size()),
                  line[pass].begin() + std::ptrdiff_t(command.size() + data_bytes), 0);
      }
      for (int pin = 0; pin < pins; ++pin) {
        const int r = top + pin * rows_per_pin + strike;
        if (r >= layout.rows) break;
        const std::uint8_t* row = band + std::size_t(PixelUnder(r, layout.rows, height) - first) * std::size_t(width);
        const std::size_t byte = command.size() + std::size_t(pin / 8);
        const std::uint8_t bit = std::uint8_t(0x80 >> (pin % 8));
        for (int c = 0; c < layout.columns; ++c) {
          // Without a branch: ink on a card is as good as random to a predictor.
          const std::uint8_t ink = row[column_pixel[std::size_t(c)]];
          line[split ? std::size_t(c % 2) : 0][byte + std::size_t(c) * std::size_t(bytes_per_column)] |=
              std::uint8_t(bit * ink);
        }
      }
      // The strikes of a band lie one row apart; after the last, the paper
      // moves on to the next band.
      const int spacing = strike + 1 < grid.strikes ? 1 : band_rows - (grid.strikes - 1);
      SendPiece(LineSpacing(grid, spacing));
      for (std::size_t pass = 0; pass < (split ? 2u : 1u); ++pass) {
        SendText(margin);
        SendPiece(line[pass]);
      }
    }
  }
  if (layout.form_feed) SendPiece(kFormFeed);
  FinishPrintRun();
}

MmBox CardInBox(const MmBox& box, bool turned, double border) {
  const double shape = screen::kCardHeight * kPixelAspect / screen::kCardWidth;  // printed height / width, upright
  const double across = box.width - 2 * border, down = box.height - 2 * border;
  double width = 0, height = 0;
  if (turned) {
    height = std::min(down, across / shape);
    width = height * shape;
  } else {
    width = std::min(across, down / shape);
    height = width * shape;
  }
  return MmBox{box.x + (box.width - width) / 2, box.y + (box.height - height) / 2, width, height};
}

}  // namespace printing
