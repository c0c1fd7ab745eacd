// The drawing tools shared by drawing on the card and the picture editor:
// pen, line, rectangle, ellipse, fill and eraser on a raster, driven by
// keys (and the pointer, which gives the same points). A tool works on its
// own copy of the pixels; the caller puts them on the page and keeps the
// undo steps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "screen/raster.hpp"

namespace pictures {

enum class Tool { Pen, Line, Box, Ellipse, Fill, Eraser };

struct Drawing {
  screen::Raster pixels;  // what is drawn, nothing pending in it
  screen::Point cursor;
  Tool tool = Tool::Pen;
  bool filled = false;  // rectangle and ellipse
  int colour = 1;       // 1 ink, 0 paper
  int eraser = 1;       // 1, 2 or 4 pixels
  // The first point of a shape, or where a pen or eraser stroke began.
  std::optional<screen::Point> anchor;
  screen::Raster stroke_start;  // the pixels before the stroke
};

enum class Reaction {
  None,      // the key means nothing here
  Redraw,    // the cursor or what is pending changed
  StepDone,  // a stroke or shape is fixed in the pixels
  Leave,     // ESC with nothing pending
};

// What a key does to a plain character key: its letter in capitals, or 0.
char KeyLetter(const platform::KeyPress& key);
bool IsPointKey(const platform::KeyPress& key);  // Space or CR

// Cursor keys move a point by one pixel; Home, End, PgUp and PgDn by 8
// (left, right, up, down). The point stays inside width x height. False
// for any other key.
bool MovePoint(screen::Point& p, int code, int width, int height);

// One key: a tool letter, a move, a point, ESC.
Reaction DrawingKey(Drawing& d, const platform::KeyPress& key);
// The cursor to p; a pen or eraser set down draws on the way.
void MoveCursor(Drawing& d, screen::Point p);
// The pointer over the raster, p the raster point under it (kept inside
// the raster) and on whether it lies on the raster at all: a move takes
// the cursor there (a move off the raster is ignored, a drag is held at its
// edge), a left press is Space there and its release Space again when a
// shape or stroke is pending (so a drag draws a line, a box, an ellipse or
// a stroke), the right button is ESC. `moved` tells the caller to show the
// new cursor.
std::vector<platform::KeyPress> DrawingPointer(Drawing& d, const platform::PointerEvent& event, screen::Point p,
                                               bool on, bool& moved);
// Ends a stroke or drops the first point of a shape; StepDone when a
// stroke was fixed.
Reaction EndPending(Drawing& d);
// The pixels with what is pending drawn in: the line, rectangle or ellipse
// from the first point to the cursor.
screen::Raster DrawingPreview(const Drawing& d);

// "Stift", "Linie", "Rechteck voll", "Radierer 2" ...
std::string ToolName(const Drawing& d);
const char* ColourName(const Drawing& d);  // "Tinte" or "Papier"

}  // namespace pictures
