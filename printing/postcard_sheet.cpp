// Postcards on A4 sheets: where the cells and cards lie, the cut lines, and
// the sheets drawn as pictures or as a dot-matrix printer's dots.
#include "printing/postcard_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "printing/printing.hpp"
#include "screen/formats.hpp"

namespace printing {

namespace {

constexpr double kSheetWidth = 210.0;
constexpr double kSheetHeight = 297.0;
constexpr double kMmPerInch = 25.4;
constexpr double kHeadReach = 8 * kMmPerInch;
// Where a single sheet leaves the platen, the head cannot print.
constexpr double kBottomClearance = 2.0;
// Paper around a card in its cell.
constexpr double kBorder = 5.0;
// An A6 postcard, landscape.
constexpr double kCardLong = 148.0;
constexpr double kCardShort = 105.0;
// The cut lines: thin, dashed (dash and gap).
constexpr double kCutLineWidth = 0.15;
constexpr double kDash = 2.0;
constexpr double kGap = 1.0;
constexpr int kPreviewDpi = 360;

// Moves a card into [low, high] along one axis, never out of its cell
// [cell_low, cell_high]; false when it cannot get there.
bool MoveInto(double& at, double length, double low, double high, double cell_low, double cell_high) {
  if (at < low) at = std::min(low, cell_high - length);
  if (at + length > high) at = std::max(high - length, cell_low);
  return at >= low - 1e-9 && at + length <= high + 1e-9;
}

// A cut line along the edge of a cell, in dashes, cut to the printable
// area and to the paper between the cards.
void AddCut(SheetPlan& plan, bool down, double at, double from, double to, const platform::SheetMargins& m) {
  const double low = down ? m.top : m.left;
  const double high = down ? kSheetHeight - m.bottom : kSheetWidth - m.right;
  const double side_low = down ? m.left : m.top;
  const double side_high = down ? kSheetWidth - m.right : kSheetHeight - m.bottom;
  if (at <= side_low || at >= side_high) return;  // at the sheet's edge or out of reach: nothing to cut
  for (double d = std::max(from, low); d < std::min(to, high); d += kDash + kGap) {
    const double end = std::min({d + kDash, to, high});
    MmBox dash = down ? MmBox{at - kCutLineWidth / 2, d, kCutLineWidth, end - d}
                      : MmBox{d, at - kCutLineWidth / 2, end - d, kCutLineWidth};
    const bool on_card = std::any_of(plan.cards.begin(), plan.cards.end(), [&](const MmBox& c) {
      return dash.x < c.x + c.width && c.x < dash.x + dash.width && dash.y < c.y + c.height &&
             c.y < dash.y + dash.height;
    });
    if (!on_card) plan.cut_lines.push_back(dash);
  }
}

int Dots(double mm, int dpi) { return int(std::lround(mm * dpi / kMmPerInch)); }

// Draws the plan with set(column, row) on a grid of columns x rows.
void Draw(const SheetPlan& plan, std::span<const CardPicture> cards, int x_dpi, int y_dpi, int columns, int rows,
          const std::function<void(int, int)>& set) {
  for (std::size_t i = 0; i < plan.cards.size() && i < cards.size(); ++i) {
    const MmBox& box = plan.cards[i];
    const CardPicture& card = cards[i];
    const int left = Dots(box.x, x_dpi), top = Dots(box.y, y_dpi);
    const int across = Dots(box.x + box.width, x_dpi) - left, down = Dots(box.y + box.height, y_dpi) - top;
    for (int r = std::max(0, -top); r < down && top + r < rows; ++r) {
      for (int c = std::max(0, -left); c < across && left + c < columns; ++c) {
        int u = 0, v = 0;
        if (plan.turned) {  // the card's bottom row at the left, its left column at the top
          u = PixelUnder(r, down, card.width);
          v = card.height - 1 - PixelUnder(c, across, card.height);
        } else {
          u = PixelUnder(c, across, card.width);
          v = PixelUnder(r, down, card.height);
        }
        if (card.At(u, v)) set(left + c, top + r);
      }
    }
  }
  for (const MmBox& line : plan.cut_lines) {
    const int left = Dots(line.x, x_dpi), top = Dots(line.y, y_dpi);
    // At least one dot thick whatever the grid.
    const int right = std::max(left + 1, Dots(line.x + line.width, x_dpi));
    const int bottom = std::max(top + 1, Dots(line.y + line.height, y_dpi));
    for (int y = std::max(top, 0); y < std::min(bottom, rows); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, columns); ++x) set(x, y);
    }
  }
}

}  // namespace

platform::SheetMargins DotMatrixMargins() { return {0, 0, kSheetWidth - kHeadReach, kBottomClearance}; }

SheetPlan PostcardSheet(int per_sheet, const platform::SheetMargins& m, bool cut_marks) {
  SheetPlan plan;
  plan.per_sheet = per_sheet;
  plan.turned = per_sheet != 4;
  if (per_sheet == 4) {
    for (int k = 0; k < 4; ++k) {
      plan.cells.push_back({(k % 2) * kSheetWidth / 2, (k / 2) * kSheetHeight / 2, kSheetWidth / 2, kSheetHeight / 2});
    }
  } else {
    const double x = (kSheetWidth - kCardLong) / 2;
    const double top = (kSheetHeight - per_sheet * kCardShort) / 2;
    for (int k = 0; k < per_sheet; ++k) plan.cells.push_back({x, top + k * kCardShort, kCardLong, kCardShort});
  }
  for (const MmBox& cell : plan.cells) {
    MmBox card = CardInBox(cell, plan.turned, kBorder);
    const bool across = MoveInto(card.x, card.width, m.left, kSheetWidth - m.right, cell.x, cell.x + cell.width);
    const bool down = MoveInto(card.y, card.height, m.top, kSheetHeight - m.bottom, cell.y, cell.y + cell.height);
    plan.margins_kept = plan.margins_kept && across && down;
    plan.cards.push_back(card);
  }
  if (cut_marks) {
    for (const MmBox& cell : plan.cells) {
      // Each edge across the whole sheet, so that the cut can be made with a
      // ruler from edge to edge; shared edges come out once.
      for (const double x : {cell.x, cell.x + cell.width}) {
        if (std::none_of(plan.cut_lines.begin(), plan.cut_lines.end(),
                         [&](const MmBox& l) { return l.height > l.width && std::fabs(l.x + l.width / 2 - x) < 1e-6; })) {
          AddCut(plan, true, x, 0, kSheetHeight, m);
        }
      }
      for (const double y : {cell.y, cell.y + cell.height}) {
        if (std::none_of(plan.cut_lines.begin(), plan.cut_lines.end(),
                         [&](const MmBox& l) { return l.width > l.height && std::fabs(l.y + l.height / 2 - y) < 1e-6; })) {
          AddCut(plan, false, y, 0, kSheetWidth, m);
        }
      }
    }
  }
  return plan;
}

escp::Raster DrawSheet(const SheetPlan& plan, std::span<const CardPicture> cards, int dpi) {
  escp::Raster sheet = escp::BlankRaster(Dots(kSheetWidth, dpi), Dots(kSheetHeight, dpi));
  Draw(plan, cards, dpi, dpi, sheet.width, sheet.height, [&](int x, int y) { sheet.Set(x, y); });
  return sheet;
}

CardPicture DotSheet(const SheetPlan& plan, std::span<const CardPicture> cards, const DotGrid& grid) {
  const int columns = Dots(kHeadReach, grid.column_dpi);
  int rows = 0;
  for (const MmBox& card : plan.cards) rows = std::max(rows, Dots(card.y + card.height, grid.row_dpi));
  for (const MmBox& line : plan.cut_lines) rows = std::max(rows, Dots(line.y + line.height, grid.row_dpi) + 1);
  CardPicture sheet{columns, rows, std::vector<std::uint8_t>(std::size_t(columns) * std::size_t(rows), 0)};
  Draw(plan, cards, grid.column_dpi, grid.row_dpi, columns, rows,
       [&](int x, int y) { sheet.ink[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = 1; });
  return sheet;
}

SheetRun PrintPostcardSheets(std::span<const CardPicture> cards, int per_sheet, platform::PrinterPins pins,
                             const std::string& margin, bool cut_marks) {
  SheetRun run;
  run.drawn = platform::TargetTakesDrawnSheets();
  run.per_sheet = run.drawn ? per_sheet : std::min(per_sheet, kMostOnDotMatrix);
  const SheetPlan plan =
      PostcardSheet(run.per_sheet, run.drawn ? platform::TargetSheetMargins() : DotMatrixMargins(), cut_marks);
  run.margins_kept = plan.margins_kept;
  const std::size_t per = std::size_t(run.per_sheet);
  if (run.drawn) {
    std::vector<escp::Raster> sheets;
    for (std::size_t at = 0; at < cards.size(); at += per) {
      sheets.push_back(DrawSheet(plan, cards.subspan(at, std::min(per, cards.size() - at)), kPreviewDpi));
    }
    platform::PrintDrawnSheets(sheets, kPreviewDpi);
    run.sheets = int(sheets.size());
    return run;
  }
  // 9 pins as "Karte hoch", 24 pins as the 24-pin poster, as the folded card.
  const DotGrid grid = pins == platform::PrinterPins::TwentyFour ? DotGrid{pins, 180, 360, 2} : DotGrid{pins, 120, 216, 2};
  BeginSeries(pins);
  for (std::size_t at = 0; at < cards.size(); at += per) {
    const CardPicture sheet = DotSheet(plan, cards.subspan(at, std::min(per, cards.size() - at)), grid);
    PrintPicture(sheet, PictureLayout{grid, sheet.width, sheet.height, true}, margin);
    ++run.sheets;
  }
  EndSeries();
  return run;
}

}  // namespace printing
