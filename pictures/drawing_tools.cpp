// The drawing tools: what each key does to a Drawing.
#include "pictures/drawing_tools.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "screen/ui.hpp"

namespace pictures {

namespace {

namespace key = screen::key;
using screen::Point;

constexpr int kLongMove = 8;

// Strokes change the pixels as the cursor moves, while a shape exists only as its anchor until the
// second point. Most of the pending logic below turns on this difference.
bool IsStroke(Tool tool) { return tool == Tool::Pen || tool == Tool::Eraser; }

// The eraser clears a square with its top-left pixel at the point.
void StrokePoint(Drawing& d, Point p) {
  if (d.tool == Tool::Eraser) {
    screen::RasterSquare(d.pixels, p, d.eraser, 0);
  } else {
    screen::SetRasterPixel(d.pixels, p, d.colour);
  }
}

// Used both for the preview and for fixing, so what is fixed matches what was shown. For an
// ellipse, a is the centre and the differences to b are the radii, which can be negative: centre
// (100, 50) and cursor (90, 70) give -10 and 20.
void DrawShape(screen::Raster& r, const Drawing& d, Point a, Point b) {
  switch (d.tool) {
    case Tool::Line: screen::RasterLine(r, a, b, d.colour); break;
    case Tool::Box: screen::RasterBox(r, a, b, d.colour, d.filled); break;
    case Tool::Ellipse: screen::RasterEllipse(r, a, b.x - a.x, b.y - a.y, d.colour, d.filled); break;
    default: break;
  }
}

Reaction ChooseTool(Drawing& d, Tool tool) {
  // This must run before d.tool changes, because EndPending looks at the old tool to tell a stroke
  // from a shape.
  const Reaction ended = EndPending(d);
  if (tool == Tool::Eraser && d.tool == Tool::Eraser) {
    // The size steps 1, 2, 4 and back to 1 only when the eraser is chosen again; coming from
    // another tool keeps the last size.
    d.eraser = d.eraser == 4 ? 1 : d.eraser * 2;
  }
  d.tool = tool;
  // StepDone has to reach the caller, or the stroke just ended would get no undo step.
  return ended == Reaction::StepDone ? ended : Reaction::Redraw;
}

// Fill needs a single point and is done at once. The other tools take two calls: the first sets
// the anchor, the second fixes the work and clears it.
Reaction SetPoint(Drawing& d) {
  if (d.tool == Tool::Fill) {
    screen::RasterFill(d.pixels, d.cursor, d.colour);
    return Reaction::StepDone;
  }
  if (d.anchor) {
    if (!IsStroke(d.tool)) DrawShape(d.pixels, d, *d.anchor, d.cursor);
    d.anchor.reset();
    return Reaction::StepDone;
  }
  d.anchor = d.cursor;
  if (IsStroke(d.tool)) {
    // The copy is taken before the first dot is drawn, so that ESC can remove the whole stroke
    // including its start.
    d.stroke_start = d.pixels;
    StrokePoint(d, d.cursor);
  }
  return Reaction::Redraw;
}

}  // namespace

char KeyLetter(const platform::KeyPress& key) {
  if (key.size() != 1) return 0;
  const unsigned char c = static_cast<unsigned char>(key[0]);
  // The unsigned value keeps isalpha defined for bytes above 127, and the limit of 128 rejects
  // letters a locale might add there.
  return std::isalpha(c) != 0 && c < 128 ? char(std::toupper(c)) : char(0);
}

bool IsPointKey(const platform::KeyPress& key) { return key == " " || screen::KeyCodeOf(key) == key::Enter; }

bool MovePoint(Point& p, int code, int width, int height) {
  switch (code) {
    case key::Up: --p.y; break;
    case key::Down: ++p.y; break;
    case key::Left: --p.x; break;
    case key::Right: ++p.x; break;
    case key::PageUp: p.y -= kLongMove; break;
    case key::PageDown: p.y += kLongMove; break;
    case key::Home: p.x -= kLongMove; break;
    case key::End: p.x += kLongMove; break;
    default: return false;
  }
  // Clamping comes after the step, so Home from x = 5 goes to -3 and then 0. A key that cannot
  // move the point further still returns true.
  p.x = std::clamp(p.x, 0, width - 1);
  p.y = std::clamp(p.y, 0, height - 1);
  return true;
}

// A stroke is already in the pixels and so counts as done; a shape was only previewed and
// disappears with its anchor.
Reaction EndPending(Drawing& d) {
  if (!d.anchor) return Reaction::None;
  d.anchor.reset();
  return IsStroke(d.tool) ? Reaction::StepDone : Reaction::Redraw;
}

Reaction DrawingKey(Drawing& d, const platform::KeyPress& key) {
  const int code = screen::KeyCodeOf(key);
  if (code == key::Esc) {
    if (!d.anchor) return Reaction::Leave;
    // Unlike a change of tool, which keeps the stroke, ESC puts back the pixels from before it.
    if (IsStroke(d.tool)) d.pixels = d.stroke_start;
    d.anchor.reset();
    return Reaction::Redraw;
  }
  if (IsPointKey(key)) return SetPoint(d);
  // The move is made on a copy, because MoveCursor needs the old cursor as the start of the stroke
  // segment.
  Point to = d.cursor;
  if (MovePoint(to, code, screen::RasterWidth(d.pixels), screen::RasterHeight(d.pixels))) {
    MoveCursor(d, to);
    return Reaction::Redraw;
  }
  switch (KeyLetter(key)) {
    case 'S': return ChooseTool(d, Tool::Pen);
    case 'L': return ChooseTool(d, Tool::Line);
    case 'R': return ChooseTool(d, Tool::Box);
    case 'E': return ChooseTool(d, Tool::Ellipse);
    case 'F': return ChooseTool(d, Tool::Fill);
    case 'G': return ChooseTool(d, Tool::Eraser);
    case 'V': d.filled = !d.filled; return Reaction::Redraw;
    case 'T': d.colour = 1 - d.colour; return Reaction::Redraw;
    default: return Reaction::None;
  }
}

void MoveCursor(Drawing& d, Point p) {
  // Drawing every point between the old and new cursor leaves no gaps when a key moves 8 pixels or
  // the pointer jumps. The cursor may be updated only afterwards.
  if (d.anchor && IsStroke(d.tool)) screen::ForLinePoints(d.cursor, p, [&](Point q) { StrokePoint(d, q); });
  d.cursor = p;
}

std::vector<platform::KeyPress> DrawingPointer(Drawing& d, const platform::PointerEvent& event, Point p, bool on,
                                               bool& moved) {
  using platform::PointerAction;
  using platform::PointerButton;
  if (event.action == PointerAction::Press && event.button == PointerButton::Right) return {"\x1b"};
  const bool drag = event.action == PointerAction::Move && event.button == PointerButton::Left;
  const bool left = event.button == PointerButton::Left;
  if (event.action == PointerAction::Move && !on && !drag) return {};
  // With an anchor set, a left release off the raster still counts, so a drag that ends outside is
  // fixed at the edge point p.
  if ((event.action == PointerAction::Press || event.action == PointerAction::Release) && (!left || (!on && !d.anchor))) {
    return {};
  }
  if (event.action != PointerAction::Move && event.action != PointerAction::Press &&
      event.action != PointerAction::Release) {
    return {};
  }
  MoveCursor(d, p);
  moved = true;
  if (event.action == PointerAction::Press) return {" "};
  // A press that closes a shape clears the anchor, and Fill never sets one, so in both cases the
  // release adds no second Space.
  if (event.action == PointerAction::Release && d.anchor) return {" "};
  return {};
}

screen::Raster DrawingPreview(const Drawing& d) {
  // Shapes are drawn into a copy, which keeps d.pixels free of anything pending. A stroke needs
  // nothing added here.
  screen::Raster shown = d.pixels;
  if (d.anchor && !IsStroke(d.tool)) DrawShape(shown, d, *d.anchor, d.cursor);
  return shown;
}

std::string ToolName(const Drawing& d) {
  const char* fill = d.filled ? " voll" : " leer";
  switch (d.tool) {
    case Tool::Pen: return "Stift";
    case Tool::Line: return "Linie";
    case Tool::Box: return std::string("Rechteck") + fill;
    case Tool::Ellipse: return std::string("Ellipse") + fill;
    case Tool::Fill: return "Fuellen";
    case Tool::Eraser: return "Radierer " + std::to_string(d.eraser);
  }
  return "";
}

const char* ColourName(const Drawing& d) { return d.colour != 0 ? "Tinte" : "Papier"; }

}  // namespace pictures
