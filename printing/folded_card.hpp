// SPDX-License-Identifier: GPL-3.0-or-later
// Folded greeting cards ("Klappkarte"): a front card and an inside card on
// one A4 sheet, placed so that folding the sheet gives a card with the
// front outside and the inside message inside, both the right way up.
//
//   A6, folded twice (quarter fold), one side of the sheet:
//     +---------+---------+   1. fold along the middle line across, printed
//     | inside  |         |      side out, the top half behind the bottom
//     | (turned |         |   2. fold along the middle line down, the left
//     |  half)  |         |      half behind the right one
//     +---------+---------+   The front is the bottom right quarter, upright;
//     |         |  front  |   the inside is the top left quarter, turned by
//     |  (back) |         |   half a turn, because the first fold turns the
//     |         |         |   top half upside down.
//     +---------+---------+
//
//   A5, folded once, both sides of the sheet (two runs): the outside with
//   the front in the top half, its top towards the left edge; then the
//   sheet turned over, the same edge first into the printer, and the inside
//   in the bottom half, its top towards the right edge. Held landscape and
//   folded along the middle line, the front is outside and the inside
//   message on the right when the card is opened.
//
// Each card is printed at the pixel shape of the lettering and pictures
// (1.25 times as tall as wide), as large as its panel allows less a border,
// centred in its panel. Thin fold marks at the sheet edges show where to
// fold.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "printing/dot_grid.hpp"

namespace printing {

enum class Fold {
  A5,  // folded once: an A5 card, printed on both sides of the sheet
  A6,  // folded twice: an A6 card, printed on one side
};

// How a card lies on the sheet as the printer sees it.
enum class PanelTurn {
  Upright,
  QuarterLeft,   // a quarter turn anticlockwise: the card's top at the sheet's left
  HalfTurn,      // upside down
  QuarterRight,  // a quarter turn clockwise: the card's top at the sheet's right
};

// A rectangle of dots of the layout's grid.
struct DotRect {
  int column = 0;
  int row = 0;
  int columns = 0;
  int rows = 0;
};

struct CardPlacement {
  int side;  // 0: the side printed first; 1: the other side (A5 only)
  bool inside;
  DotRect dots;
  PanelTurn turn;
};

struct FoldMark {
  int side;
  DotRect dots;
};

struct FoldedCardLayout {
  Fold fold;
  DotGrid grid;
  int sides;    // runs, one a side of the sheet
  int columns;  // of each side's picture: the printable width
  int rows;     // down to the last dot of either side
  CardPlacement front;
  CardPlacement inside;
  std::vector<FoldMark> marks;
};

FoldedCardLayout FoldedCard(Fold fold, platform::PrinterPins pins, bool fold_marks);

// The card area of a stored card: its image rows (36 bytes each, the
// leftmost pixel in bit 7), of which the bytes present are taken and the
// rest is paper. Columns 3 to 282 of the 288.
CardPicture CardAreaOfImage(std::span<const std::uint8_t> rows);

// One side of the sheet as dots of the layout's grid.
CardPicture FoldedSide(const FoldedCardLayout& layout, int side, const CardPicture& front,
                       const CardPicture& inside);

// Prints every side as a run of its own, each ended by a form feed. Before
// the second side, turn_sheet is asked; false gives the card up there.
void PrintFoldedCard(const FoldedCardLayout& layout, const CardPicture& front, const CardPicture& inside,
                     const std::string& margin, const std::function<bool()>& turn_sheet);

}  // namespace printing
