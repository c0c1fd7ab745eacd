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

// Where the text lies as one line at the font's size, cut to the rows that
// hold ink: plan.line_top, line_height, line_width and the starts of its
// characters. False when no character has ink.
bool MeasureLine(BannerPlan& plan) {
  const BannerFont& font = plan.font;
  int width = 0, top = font.height, bottom = -1;
  for (const char c : plan.text) {
    const int code = static_cast<unsigned char>(c);
    plan.starts.push_back(width);
    for (int row = 0; row < font.height; ++row) {
      for (int column = 0; column < font.widths[std::size_t(code)]; ++column) {
        if (Ink(font, code, row, column)) top = std::min(top, row), bottom = std::max(bottom, row);
      }
    }
    width += std::max(font.widths[std::size_t(code)], 0);
  }
  plan.line_top = top;
  plan.line_height = bottom - top + 1;
  plan.line_width = width;
  return bottom >= 0 && width > 0;
}

// Columns x0 .. x1 - 1 of the line.
CardPicture LinePart(const BannerPlan& plan, int x0, int x1) {
  CardPicture part{x1 - x0, plan.line_height,
                   std::vector<std::uint8_t>(std::size_t(x1 - x0) * std::size_t(plan.line_height), 0)};
  // The character under column x0: the last that begins at or before it.
  std::size_t k = std::size_t(std::upper_bound(plan.starts.begin(), plan.starts.end(), x0) - plan.starts.begin()) - 1;
  for (int x = x0; x < x1; ++x) {
    while (k + 1 < plan.starts.size() && plan.starts[k + 1] <= x) ++k;
    const int code = static_cast<unsigned char>(plan.text[k]);
    const int column = x - plan.starts[k];
    if (column >= plan.font.widths[std::size_t(code)]) continue;
    for (int row = 0; row < plan.line_height; ++row) {
      if (Ink(plan.font, code, plan.line_top + row, column)) part.ink[std::size_t(row) * std::size_t(part.width) + std::size_t(x - x0)] = 1;
    }
  }
  return part;
}

// The rows a picture of so many pixels takes down the paper when its
// height fills `across` columns.
int RowsDown(int width, int height, int across, const DotGrid& grid) {
  const double inches_a_pixel = double(across) / grid.column_dpi / height / kPixelAspect;
  return int(std::lround(width * inches_a_pixel * grid.row_dpi));
}

// Rows from..to - 1 of the strip (out holding rows from `first` on, `columns`
// bytes each) from a picture turned a quarter turn anticlockwise (its top
// at the right), its height across the letter columns, filling the
// `rows` rows from `row` on. The picture is `width` pixels wide; part holds
// its columns u0 and on.
void PutTurned(std::vector<std::uint8_t>& out, int first, int from, int to, int columns, const BannerLayout& layout,
               int row, int rows, const CardPicture& part, int u0, int width) {
  std::vector<int> v_of_column(std::size_t(layout.letters_across));
  for (int c = 0; c < layout.letters_across; ++c) {
    v_of_column[std::size_t(c)] = part.height - 1 - PixelUnder(c, layout.letters_across, part.height);
  }
  for (int r = std::max(from, row); r < std::min(to, row + rows); ++r) {
    const int u = PixelUnder(r - row, rows, width) - u0;
    std::uint8_t* line = &out[std::size_t(r - first) * std::size_t(columns) + std::size_t(layout.first_column)];
    for (int c = 0; c < layout.letters_across; ++c) {
      line[c] = part.ink[std::size_t(v_of_column[std::size_t(c)]) * std::size_t(part.width) + std::size_t(u)];
    }
  }
}

}  // namespace

std::optional<BannerPlan> PlanBanner(std::string_view text, const BannerFont& font, const BannerOptions& options) {
  if (text.size() > kMaxBannerCharacters) return std::nullopt;
  BannerPlan plan;
  plan.text = std::string(text);
  plan.font = font;
  if (!MeasureLine(plan)) return std::nullopt;
  // The line is enlarged four times (smoothed twice).
  constexpr int kEnlarged = 4;
  const int smooth_width = kEnlarged * plan.line_width, smooth_height = kEnlarged * plan.line_height;

  BannerLayout& layout = plan.layout;
  layout.grid = options.pins == PrinterPins::TwentyFour ? kGridPins24 : kGridPins9;
  const DotGrid& grid = layout.grid;
  plan.columns = kPrintableInches * grid.column_dpi;
  plan.frame = options.frame ? Hundredths(kFrameLine, grid.column_dpi) : 0;
  const int inset = options.frame ? plan.frame + Hundredths(kFrameGap, grid.column_dpi) : 0;
  layout.first_column = inset;
  layout.letters_across = plan.columns - 2 * inset;
  layout.text_rows = RowsDown(smooth_width, smooth_height, layout.letters_across, grid);
  if (options.end_picture) {
    plan.end_picture = Smoothed2x(Smoothed2x(*options.end_picture));
    plan.picture_rows = RowsDown(options.end_picture->width, options.end_picture->height, layout.letters_across, grid);
  }
  const int picture_part = options.end_picture ? plan.picture_rows + Hundredths(kPictureGap, grid.row_dpi) : 0;
  plan.lead = Hundredths(kLead, grid.row_dpi);
  layout.text_row = plan.lead + picture_part;
  plan.rows = layout.text_row + layout.text_rows + picture_part + plan.lead;
  // A character begins at the first row that shows its first column.
  for (const int start : plan.starts) {
    const std::int64_t twice_over = 2 * std::int64_t(start) * kEnlarged * layout.text_rows - smooth_width;
    const std::int64_t first = twice_over <= 0 ? 0 : (twice_over + 2 * smooth_width - 1) / (2 * smooth_width);
    layout.letter_rows.push_back(layout.text_row + int(first));
  }
  return plan;
}

void DrawBannerRows(const BannerPlan& plan, int first, int count, std::vector<std::uint8_t>& out) {
  const BannerLayout& layout = plan.layout;
  const int end = std::min(first + count, plan.rows);
  out.assign(std::size_t(count) * std::size_t(plan.columns), 0);
  // The text: the columns of the line under these rows, and two more on
  // either side, smoothed as the whole line would be (each pass of the
  // smoothing looks one pixel to each side).
  const int from = std::max(first, layout.text_row), to = std::min(end, layout.text_row + layout.text_rows);
  if (from < to) {
    const int width = 4 * plan.line_width;
    const int u_first = PixelUnder(from - layout.text_row, layout.text_rows, width);
    const int u_last = PixelUnder(to - 1 - layout.text_row, layout.text_rows, width);
    const int x0 = std::max(0, u_first / 4 - 2), x1 = std::min(plan.line_width, u_last / 4 + 3);
    const CardPicture part = Smoothed2x(Smoothed2x(LinePart(plan, x0, x1)));
    PutTurned(out, first, from, to, plan.columns, layout, layout.text_row, layout.text_rows, part, 4 * x0, width);
  }
  if (plan.end_picture) {
    const CardPicture& picture = *plan.end_picture;
    for (const int row : {plan.lead, plan.rows - plan.lead - plan.picture_rows}) {
      PutTurned(out, first, first, end, plan.columns, layout, row, plan.picture_rows, picture, 0, picture.width);
    }
  }
  for (int r = first; r < end && plan.frame > 0; ++r) {
    std::uint8_t* row = &out[std::size_t(r - first) * std::size_t(plan.columns)];
    std::fill(row, row + plan.frame, 1);
    std::fill(row + plan.columns - plan.frame, row + plan.columns, 1);
  }
}

std::optional<Banner> ComposeBanner(std::string_view text, const BannerFont& font, const BannerOptions& options) {
  const std::optional<BannerPlan> plan = PlanBanner(text, font, options);
  if (!plan) return std::nullopt;
  Banner banner{plan->layout, CardPicture{plan->columns, plan->rows, {}}};
  DrawBannerRows(*plan, 0, plan->rows, banner.dots.ink);
  return banner;
}

void PrintBanner(const Banner& banner) {
  PrintPicture(banner.dots, PictureLayout{banner.layout.grid, banner.dots.width, banner.dots.height, true}, "",
               platform::PrinterPaper::Fanfold);
}

void PrintBanner(const BannerPlan& plan) {
  std::vector<std::uint8_t> band;
  PrintPicture(
      plan.columns, plan.rows,
      [&](int first, int count) {
        DrawBannerRows(plan, first, count, band);
        return band.data();
      },
      PictureLayout{plan.layout.grid, plan.columns, plan.rows, true}, "", platform::PrinterPaper::Fanfold);
}

}  // namespace printing
