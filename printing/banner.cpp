// Banners: the line of text set in its font, smoothed, turned and laid on
// the dot grid of continuous paper.
#include "printing/banner.hpp"

#include <algorithm>
#include <cmath>

#include "printing/printing.hpp"

namespace printing {

namespace {

using platform::PrinterPins;

// 9 pins: 120 columns per inch (ESC * 1) and one strike a band of 8 pins,
// 1/72 inch apart (rows of 1/216 inch, every third struck); 24 pins: 180
// columns per inch (ESC * 39) and one strike of 24 pins, 1/180 inch apart.
// Letters this large need no finer grid, and 12 inches are a whole number
// of bands on either head, so every sheet of the fanfold starts on a band.
constexpr DotGrid kGridPins9{PrinterPins::Nine, 120, 216, 1};
constexpr DotGrid kGridPins24{PrinterPins::TwentyFour, 180, 180, 1};

constexpr int kPrintableInches = 8;
// The frame: a line this thick along each edge, and paper between it and
// the letters; in 1/100 inch.
constexpr int kFrameLine = 10;
constexpr int kFrameGap = 10;
// Blank paper before and after the banner, and between a picture and the
// text; in 1/100 inch.
constexpr int kLead = 50;
constexpr int kPictureGap = 50;

constexpr int Hundredths(int hundredths, int dpi) { return (hundredths * dpi + 50) / 100; }

bool Ink(const BannerFont& font, int code, int row, int column) {
  if (column >= 8 * font.row_bytes) return false;
  const std::size_t at = (std::size_t(code) * std::size_t(font.height) + std::size_t(row)) * std::size_t(font.row_bytes) +
                         std::size_t(column / 8);
  return at < font.records.size() && (font.records[at] & (0x80 >> (column % 8))) != 0;
}

// The text as one line at the font's size, cut to the rows that hold ink;
// starts[k] is the column where character k begins.
std::optional<CardPicture> SetLine(std::string_view text, const BannerFont& font, std::vector<int>& starts) {
  int width = 0, top = font.height, bottom = -1;
  for (const char c : text) {
    const int code = static_cast<unsigned char>(c);
    starts.push_back(width);
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.widths[std::size_t(code)]; ++column) {
        if (Ink(font, code, row, column)) top = std::min(top, row), bottom = std::max(bottom, row);
      }
    }
    width += std::max(font.widths[std::size_t(code)], 0);
  }
  if (bottom < 0 || width == 0) return std::nullopt;
  CardPicture line{width, bottom - top + 1, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(bottom - top + 1), 0)};
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int code = static_cast<unsigned char>(text[k]);
    for (int row = top; row <= bottom; ++row) {
      for (int column = 0; column < font.widths[std::size_t(code)]; ++column) {
        if (Ink(font, code, row, column)) {
          line.ink[std::size_t(row - top) * std::size_t(width) + std::size_t(starts[k] + column)] = 1;
        }
      }
    }
  }
  return line;
}

// The rows a picture of so many pixels takes down the paper when its
// height fills `across` columns.
int RowsDown(const CardPicture& picture, int across, const DotGrid& grid) {
  const double inches_a_pixel = double(across) / grid.column_dpi / picture.height / kPixelAspect;
  return int(std::lround(picture.width * inches_a_pixel * grid.row_dpi));
}

// Lays the picture turned a quarter turn anticlockwise (its top at the
// right) into the rows from `row` on, its height across the letter columns.
void PutTurned(CardPicture& strip, const CardPicture& picture, const BannerLayout& layout, int row, int rows) {
  std::vector<int> v_of_column(std::size_t(layout.letters_across));
  for (int c = 0; c < layout.letters_across; ++c) {
    v_of_column[std::size_t(c)] = picture.height - 1 - PixelUnder(c, layout.letters_across, picture.height);
  }
  for (int r = 0; r < rows; ++r) {
    const int u = PixelUnder(r, rows, picture.width);
    std::uint8_t* out = &strip.ink[std::size_t(row + r) * std::size_t(strip.width) + std::size_t(layout.first_column)];
    for (int c = 0; c < layout.letters_across; ++c) {
      out[c] = picture.ink[std::size_t(v_of_column[std::size_t(c)]) * std::size_t(picture.width) + std::size_t(u)];
    }
  }
}

}  // namespace

std::optional<Banner> ComposeBanner(std::string_view text, const BannerFont& font, const BannerOptions& options) {
  if (text.size() > kMaxBannerCharacters) return std::nullopt;
  std::vector<int> starts;
  const std::optional<CardPicture> line = SetLine(text, font, starts);
  if (!line) return std::nullopt;
  const CardPicture smooth = Smoothed2x(Smoothed2x(*line));
  constexpr int kEnlarged = 4;

  Banner banner;
  BannerLayout& layout = banner.layout;
  layout.grid = options.pins == PrinterPins::TwentyFour ? kGridPins24 : kGridPins9;
  const DotGrid& grid = layout.grid;
  const int columns = kPrintableInches * grid.column_dpi;
  const int frame = options.frame ? Hundredths(kFrameLine, grid.column_dpi) : 0;
  const int inset = options.frame ? frame + Hundredths(kFrameGap, grid.column_dpi) : 0;
  layout.first_column = inset;
  layout.letters_across = columns - 2 * inset;
  layout.text_rows = RowsDown(smooth, layout.letters_across, grid);
  const int picture_rows = options.end_picture ? RowsDown(*options.end_picture, layout.letters_across, grid) : 0;
  const int picture_part = options.end_picture ? picture_rows + Hundredths(kPictureGap, grid.row_dpi) : 0;
  const int lead = Hundredths(kLead, grid.row_dpi);
  layout.text_row = lead + picture_part;
  const int rows = layout.text_row + layout.text_rows + picture_part + lead;
  // A character begins at the first row that shows its first column.
  for (const int start : starts) {
    const std::int64_t twice_over = 2 * std::int64_t(start) * kEnlarged * layout.text_rows - smooth.width;
    const std::int64_t first = twice_over <= 0 ? 0 : (twice_over + 2 * smooth.width - 1) / (2 * smooth.width);
    layout.letter_rows.push_back(layout.text_row + int(first));
  }

  banner.dots = CardPicture{columns, rows, std::vector<std::uint8_t>(std::size_t(columns) * std::size_t(rows), 0)};
  PutTurned(banner.dots, smooth, layout, layout.text_row, layout.text_rows);
  if (options.end_picture) {
    const CardPicture picture = Smoothed2x(Smoothed2x(*options.end_picture));
    PutTurned(banner.dots, picture, layout, lead, picture_rows);
    PutTurned(banner.dots, picture, layout, rows - lead - picture_rows, picture_rows);
  }
  for (int r = 0; r < rows && frame > 0; ++r) {
    std::uint8_t* row = &banner.dots.ink[std::size_t(r) * std::size_t(columns)];
    std::fill(row, row + frame, 1);
    std::fill(row + columns - frame, row + columns, 1);
  }
  return banner;
}

void PrintBanner(const Banner& banner) {
  PrintPicture(banner.dots, PictureLayout{banner.layout.grid, banner.dots.width, banner.dots.height, true}, "",
               platform::PrinterPaper::Fanfold);
}

}  // namespace printing
