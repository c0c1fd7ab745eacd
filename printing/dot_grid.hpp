// Laying the card on a printer's dot grid: the layouts that print the card
// at a size of their own choosing, upright or turned, each card pixel
// covering the dots whose centres fall inside it.
//
// A grid is the printer's column density across and a row pitch down that
// is a fraction of the pin pitch: a band of pins is struck several times,
// each strike one row lower, so that the strikes fill in the rows between
// the pins. Where the column density is one at which the head cannot fire
// a pin in two neighbouring columns, every strike is sent as two passes
// over the same line, even columns first, then odd columns after a CR.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace printing {

// The card area as a layout prints it, pixel (u, v) at ink[v * width + u].
struct CardPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> ink;  // 1 for ink

  bool At(int u, int v) const { return ink[std::size_t(v) * std::size_t(width) + std::size_t(u)] != 0; }
};

enum class Turn {
  // As on the screen: 280 pixels across, 344 down.
  Upright,
  // The page turned a quarter turn clockwise, so that the address lettering
  // reads left to right: 344 pixels across, 280 down. The bottom row of the
  // card is the left column of the picture, the card's left column its top
  // row.
  QuarterTurn,
};

// Reads the card area with ReadPixel, each pixel once.
CardPicture ReadCard(Turn turn);

// Each pixel as a block of 2 x 2 (Scale2x): a corner of the block takes the
// colour of the two neighbours it touches when these agree and the other
// two differ, so that staircases of diagonal edges become smooth lines.
// Beyond the edges the picture continues its border pixels.
CardPicture Smoothed2x(const CardPicture& picture);

struct DotGrid {
  platform::PrinterPins pins;
  // Columns per inch: 120 or 240 on 9 pins; 180 or 360 on 24 pins (240
  // and 360 in two passes, no pin fired in neighbouring columns).
  int column_dpi;
  // Rows per inch: 216 on 9 pins (a third of the pin pitch); 180 or 360 on
  // 24 pins (the pin pitch or half of it).
  int row_dpi;
  // Strikes of a band, each one row lower than the one before: as many as
  // the pin pitch has rows to fill every row, fewer to leave rows out.
  int strikes;
};

struct PictureLayout {
  DotGrid grid;
  int columns;     // the printed picture, in dots of the grid
  int rows;
  bool form_feed;  // the sheet is ejected after the picture
};

// A rectangle on the sheet, in millimetres.
struct MmBox {
  double x = 0, y = 0, width = 0, height = 0;
};
// The card area at the pixel shape of the lettering (kPixelAspect), as
// large as the box allows less a border of paper on every side, centred;
// turned, the card's height runs across the sheet.
MmBox CardInBox(const MmBox& box, bool turned, double border);

// The whole number of dots at dpi closest to a length of mm millimetres.
constexpr int DotsFor(int mm, int dpi) { return (mm * dpi * 10 + 127) / 254; }

// Lettering and pictures are drawn for pixels this many times as tall as
// wide; the layouts that choose their own size print them at this shape.
constexpr double kPixelAspect = 1.25;

// For dot `dot` of a line of `dots`, the pixel of a line of `pixels` under
// the dot's centre.
constexpr int PixelUnder(int dot, int dots, int pixels) {
  return int(std::int64_t(2 * dot + 1) * pixels / (std::int64_t(2) * dots));
}

// The whole run: ESC "O", then band by band, each strike with its line
// spacing, and for each pass the margin and the graphics line; the form
// feed at the end when the layout asks for it. The dot in column c, row r
// shows the picture's pixel under the dot's centre.
// On fanfold paper the run goes on across the perforations.
void PrintPicture(const CardPicture& picture, const PictureLayout& layout, const std::string& margin,
                  platform::PrinterPaper paper = platform::PrinterPaper::Sheets);
// The same for a picture of width x height pixels drawn as it is printed:
// rows(first, count) gives its rows first .. first + count - 1 (1 for ink,
// width bytes each), valid until the next call; the rows asked for go down
// the picture band by band.
using PictureRows = std::function<const std::uint8_t*(int first, int count)>;
void PrintPicture(int width, int height, const PictureRows& rows, const PictureLayout& layout,
                  const std::string& margin, platform::PrinterPaper paper);

}  // namespace printing
