// Postcards on A4 sheets for home printers ("Bogen"): one, two or four A6
// postcards a sheet with thin cut lines between them. Ordinary printers
// (pdf:, the preview, a print queue that is no dot-matrix printer's) get
// the sheets as pictures and as many cards as asked; a dot-matrix printer
// gets as many as its 8-inch head reaches (two, one under the other).
//
//   1 a sheet: one card turned (landscape), in the middle of the sheet
//   2 a sheet: two cards turned, one under the other
//   4 a sheet: four cards upright, the sheet cut into its quarters
//
// Every card is printed at the pixel shape of the lettering and pictures
// (1.25 times as tall as wide), as large as its A6 cell allows less a
// border of 5 mm, centred in the cell. Where the printer cannot print at
// the sheet's edges, a card moves into the printable area, within its
// cell, and is never scaled; a card that cannot move far enough keeps its
// cell's edge, and the printer may cut off its ink there.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "escp/render.hpp"
#include "platform/platform.hpp"
#include "printing/dot_grid.hpp"

namespace printing {

struct SheetPlan {
  int per_sheet = 1;
  bool turned = true;              // cards a quarter turn, as postcards print
  std::vector<MmBox> cells;        // the A6 cells, cut along their edges
  std::vector<MmBox> cards;        // the printed card in each cell
  std::vector<MmBox> cut_lines;    // thin boxes along the cuts, in the printable area
  bool margins_kept = true;        // every card inside the printable area
};

constexpr int kPerSheetChoices[] = {1, 2, 4};
// The most cards a dot-matrix printer's head reaches across one sheet.
constexpr int kMostOnDotMatrix = 2;
// What the 8-inch head of a dot-matrix printer leaves unprinted of an A4
// sheet: the strip right of 8 inches, and a little at the bottom edge.
platform::SheetMargins DotMatrixMargins();

SheetPlan PostcardSheet(int per_sheet, const platform::SheetMargins& margins, bool cut_marks);

// One sheet with the cards (upright card areas, 280 x 344) in its cells,
// in order, as a picture at dpi (A4) or as dots of a printer's grid (the
// head's 8 inches across, down to the last dot).
escp::Raster DrawSheet(const SheetPlan& plan, std::span<const CardPicture> cards, int dpi);
CardPicture DotSheet(const SheetPlan& plan, std::span<const CardPicture> cards, const DotGrid& grid);

struct SheetRun {
  int sheets = 0;
  int per_sheet = 0;        // as printed: fewer than asked on a dot-matrix printer
  bool drawn = false;       // printed as pictures (a PDF), not as dot-matrix bytes
  bool margins_kept = true;
};
// Prints the cards, per_sheet on each sheet, as one print run to the
// printer target. On a dot-matrix printer each sheet ends with a form
// feed; margin is the blanks in front of each of its lines.
SheetRun PrintPostcardSheets(std::span<const CardPicture> cards, int per_sheet, platform::PrinterPins pins,
                             const std::string& margin, bool cut_marks);

}  // namespace printing
