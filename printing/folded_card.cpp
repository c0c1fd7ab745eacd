// Folded greeting cards: where the panels of a folded A4 sheet lie, the
// cards placed and turned into them, and the runs that print the sides.
#include "printing/folded_card.hpp"

#include <algorithm>
#include <cmath>

#include "printing/printing.hpp"
#include "screen/formats.hpp"

namespace printing {

namespace {

using platform::PrinterPins;

// The sheet as it goes through the printer, in millimetres.
constexpr double kSheetWidth = 210.0;
constexpr double kSheetHeight = 297.0;
constexpr double kMmPerInch = 25.4;
// The head reaches 8 inches across.
constexpr double kPrintableWidth = 8 * kMmPerInch;
// Paper left around a card in its panel.
constexpr double kBorder = 8.0;
using screen::kCardHeight;  // the card area
using screen::kCardWidth;
// Fold marks: this long from the sheet edge inwards, and this far in from
// the bottom edge, where a single sheet leaves the platen.
constexpr double kMarkLength = 6.0;
constexpr double kBottomClearance = 2.0;

// 9 pins as "Karte hoch": 120 columns, two strikes 1/216 inch apart; 24
// pins as the 24-pin poster: 180 columns, rows of 1/360 inch.
constexpr DotGrid kGridPins9{PrinterPins::Nine, 120, 216, 2};
constexpr DotGrid kGridPins24{PrinterPins::TwentyFour, 180, 360, 2};


int Dots(double mm, int dpi) { return int(std::lround(mm * dpi / kMmPerInch)); }

DotRect ToDots(const MmBox& r, const DotGrid& grid) {
  const int left = Dots(r.x, grid.column_dpi), top = Dots(r.y, grid.row_dpi);
  return DotRect{left, top, Dots(r.x + r.width, grid.column_dpi) - left, Dots(r.y + r.height, grid.row_dpi) - top};
}

bool Turned(PanelTurn turn) { return turn == PanelTurn::QuarterLeft || turn == PanelTurn::QuarterRight; }

CardPlacement Place(int side, bool inside, const MmBox& panel, PanelTurn turn, const DotGrid& grid) {
  return CardPlacement{side, inside, ToDots(CardInBox(panel, Turned(turn), kBorder), grid), turn};
}

// Marks of a fold across the sheet at y (at both side edges, within the
// head's reach) or down the sheet at x (at the top and bottom edges).
void MarkFoldAcross(std::vector<FoldMark>& marks, int side, double y, const DotGrid& grid) {
  // Two rows, so that one of them is struck whatever rows the strikes fill.
  const int row = Dots(y, grid.row_dpi) - 1, length = Dots(kMarkLength, grid.column_dpi);
  const int printable = Dots(kPrintableWidth, grid.column_dpi);
  marks.push_back({side, {0, row, length, 2}});
  marks.push_back({side, {printable - length, row, length, 2}});
}

void MarkFoldDown(std::vector<FoldMark>& marks, int side, double x, const DotGrid& grid) {
  const int column = Dots(x, grid.column_dpi) - 1, length = Dots(kMarkLength, grid.row_dpi);
  marks.push_back({side, {column, 0, 2, length}});
  marks.push_back({side, {column, Dots(kSheetHeight - kBottomClearance, grid.row_dpi) - length, 2, length}});
}

int Bottom(const DotRect& r) { return r.row + r.rows; }

// ORs the card into the picture, turned as the placement says.
void PutCard(CardPicture& sheet, const CardPicture& card, const CardPlacement& place) {
  const DotRect& r = place.dots;
  for (int row = 0; row < r.rows; ++row) {
    const int y = r.row + row;
    if (y < 0 || y >= sheet.height) continue;
    for (int column = 0; column < r.columns; ++column) {
      const int x = r.column + column;
      if (x < 0 || x >= sheet.width) continue;
      int u = 0, v = 0;
      switch (place.turn) {
        case PanelTurn::Upright:
          u = PixelUnder(column, r.columns, card.width);
          v = PixelUnder(row, r.rows, card.height);
          break;
        case PanelTurn::HalfTurn:
          u = card.width - 1 - PixelUnder(column, r.columns, card.width);
          v = card.height - 1 - PixelUnder(row, r.rows, card.height);
          break;
        case PanelTurn::QuarterLeft:  // top row at the left, left column at the bottom
          v = PixelUnder(column, r.columns, card.height);
          u = card.width - 1 - PixelUnder(row, r.rows, card.width);
          break;
        case PanelTurn::QuarterRight:  // top row at the right, left column at the top
          v = card.height - 1 - PixelUnder(column, r.columns, card.height);
          u = PixelUnder(row, r.rows, card.width);
          break;
      }
      if (card.At(u, v)) sheet.ink[std::size_t(y) * std::size_t(sheet.width) + std::size_t(x)] = 1;
    }
  }
}

void PutRect(CardPicture& sheet, const DotRect& r) {
  for (int y = std::max(r.row, 0); y < std::min(r.row + r.rows, sheet.height); ++y) {
    for (int x = std::max(r.column, 0); x < std::min(r.column + r.columns, sheet.width); ++x) {
      sheet.ink[std::size_t(y) * std::size_t(sheet.width) + std::size_t(x)] = 1;
    }
  }
}

}  // namespace

FoldedCardLayout FoldedCard(Fold fold, PrinterPins pins, bool fold_marks) {
  const DotGrid grid = pins == PrinterPins::TwentyFour ? kGridPins24 : kGridPins9;
  const double half_width = kSheetWidth / 2, half_height = kSheetHeight / 2;
  FoldedCardLayout layout{fold, grid, 1, Dots(kPrintableWidth, grid.column_dpi), 0, {}, {}, {}};
  if (fold == Fold::A6) {
    layout.front = Place(0, false, {half_width, half_height, half_width, half_height}, PanelTurn::Upright, grid);
    layout.inside = Place(0, true, {0, 0, half_width, half_height}, PanelTurn::HalfTurn, grid);
    if (fold_marks) {
      MarkFoldAcross(layout.marks, 0, half_height, grid);
      MarkFoldDown(layout.marks, 0, half_width, grid);
    }
  } else {
    layout.sides = 2;
    layout.front = Place(0, false, {0, 0, kSheetWidth, half_height}, PanelTurn::QuarterLeft, grid);
    layout.inside = Place(1, true, {0, half_height, kSheetWidth, half_height}, PanelTurn::QuarterRight, grid);
    if (fold_marks) MarkFoldAcross(layout.marks, 0, half_height, grid);
  }
  layout.rows = std::max(Bottom(layout.front.dots), Bottom(layout.inside.dots));
  for (const FoldMark& mark : layout.marks) layout.rows = std::max(layout.rows, Bottom(mark.dots));
  return layout;
}

CardPicture CardAreaOfImage(std::span<const std::uint8_t> rows) {
  CardPicture card{kCardWidth, kCardHeight, std::vector<std::uint8_t>(std::size_t(kCardWidth) * kCardHeight, 0)};
  for (int v = 0; v < kCardHeight; ++v) {
    for (int u = 0; u < kCardWidth; ++u) {
      const std::size_t bit = std::size_t(v) * screen::kCardRowBytes * 8 + std::size_t(screen::kCardInkLeft + u);
      if (bit / 8 < rows.size() && (rows[bit / 8] & (0x80 >> (bit % 8))) != 0) {
        card.ink[std::size_t(v) * kCardWidth + std::size_t(u)] = 1;
      }
    }
  }
  return card;
}

CardPicture FoldedSide(const FoldedCardLayout& layout, int side, const CardPicture& front,
                       const CardPicture& inside) {
  // Down to the side's last dot: the paper is ejected from there.
  int rows = 0;
  if (layout.front.side == side) rows = std::max(rows, Bottom(layout.front.dots));
  if (layout.inside.side == side) rows = std::max(rows, Bottom(layout.inside.dots));
  for (const FoldMark& mark : layout.marks) {
    if (mark.side == side) rows = std::max(rows, Bottom(mark.dots));
  }
  CardPicture sheet{layout.columns, rows, std::vector<std::uint8_t>(std::size_t(layout.columns) * std::size_t(rows), 0)};
  if (layout.front.side == side) PutCard(sheet, front, layout.front);
  if (layout.inside.side == side) PutCard(sheet, inside, layout.inside);
  for (const FoldMark& mark : layout.marks) {
    if (mark.side == side) PutRect(sheet, mark.dots);
  }
  return sheet;
}

void PrintFoldedCard(const FoldedCardLayout& layout, const CardPicture& front, const CardPicture& inside,
                     const std::string& margin, const std::function<bool()>& turn_sheet) {
  for (int side = 0; side < layout.sides; ++side) {
    if (side > 0 && !turn_sheet()) return;
    const CardPicture sheet = FoldedSide(layout, side, front, inside);
    PrintPicture(sheet, PictureLayout{layout.grid, sheet.width, sheet.height, true}, margin);
  }
}

}  // namespace printing
