// Drawing on a BitBlock in memory.
#include "screen/raster.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

constexpr int kHeaderBytes = 4;

// Rows follow the four header bytes without gaps, each a whole number of bytes. Row y is not
// checked here.
std::uint8_t* Row(Raster& r, int y) { return r.data() + kHeaderBytes + std::size_t(y) * BlockRowBytes(RasterWidth(r)); }

// Sets the pixels x1..x2 of row y, already clipped, a byte at a time.
void Span(Raster& r, int y, int x1, int x2, int colour) {
  std::uint8_t* row = Row(r, y);
  for (int b = x1 / 8; b <= x2 / 8; ++b) {
    // from and to are the first and last pixel within byte b, counted from its high bit. For x1 =
    // 3 and x2 = 12, byte 0 gets the mask 0x1F (pixels 3 to 7) and byte 1 gets 0xF8 (pixels 8 to
    // 12).
    const int from = std::max(x1, 8 * b) - 8 * b, to = std::min(x2, 8 * b + 7) - 8 * b;
    const std::uint8_t mask = std::uint8_t((0xFF >> from) & (0xFF << (7 - to)));
    if (colour != 0) {
      row[b] |= mask;
    } else {
      row[b] &= std::uint8_t(~mask);
    }
  }
}

// Pixel x of a row, x inside it.
int RowPixel(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Cuts the span to the raster before Span, which checks nothing. A span wholly to one side ends
// with x1 > x2 and draws nothing.
void ClippedSpan(Raster& r, int y, int x1, int x2, int colour) {
  if (y < 0 || y >= RasterHeight(r)) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, RasterWidth(r) - 1);
  if (x1 <= x2) Span(r, y, x1, x2, colour);
}

// The points of the ellipse's first quadrant, (0, ry) first, (rx, 0) last,
// each given to plot as offsets from the centre. Integer midpoint steps,
// with every decision value taken four times to keep the halves whole.
template <class Plot>
void ForQuadrant(int rx, int ry, Plot&& plot) {
  // The squares and their products are held in 64 bits, since four times a product of two squares
  // soon outgrows 32.
  const std::int64_t a2 = std::int64_t(rx) * rx, b2 = std::int64_t(ry) * ry;
  std::int64_t x = 0, y = ry;
  std::int64_t dx = 0, dy = 2 * a2 * y;
  // 4 * (b2 - a2 * ry + a2 / 4)
  std::int64_t d = 4 * b2 - 4 * a2 * ry + a2;
  // The flat part of the arc: x grows at each step while dx = 2 * b2 * x is below dy = 2 * a2 * y,
  // that is, until the slope reaches 45 degrees.
  while (dx < dy) {
    plot(int(x), int(y));
    ++x;
    dx += 2 * b2;
    // A negative d puts the midpoint inside the ellipse, so the row is kept; otherwise the curve
    // has fallen below it and y goes down by one.
    if (d < 0) {
      d += 4 * (dx + b2);
    } else {
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
    }
  }
  // 4 * (b2 * (x + 1/2)^2 + a2 * (y - 1)^2 - a2 * b2)
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  // Holds the x of the point plotted last, because x itself may already have moved on when the
  // loop ends.
  std::int64_t last_x = x;
  // The steep part: y falls at each step, and x grows only when the midpoint is not outside the
  // ellipse. With rx = 10 and ry = 1 it plots just (9, 0), and the loop after it adds (10, 0).
  while (y >= 0) {
    plot(int(x), int(y));
    last_x = x;
    --y;
    dy -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - dy);
    } else {
      ++x;
      dx += 2 * b2;
      d += 4 * (dx - dy + a2);
    }
  }
  // A flat ellipse leaves the steps before its tip: the row of the long
  // axis is drawn on to its end.
  for (std::int64_t tip = last_x + 1; tip <= rx; ++tip) plot(int(tip), 0);
}

}  // namespace

Raster MakeRaster(int width, int height) {
  Raster r(std::size_t(BlockSize(width, height)), 0);
  // Width and height are stored low byte first, as BlockWidth and BlockHeight read them back.
  r[0] = std::uint8_t(width & 0xFF);
  r[1] = std::uint8_t(width >> 8);
  r[2] = std::uint8_t(height & 0xFF);
  r[3] = std::uint8_t(height >> 8);
  return r;
}

int RasterWidth(const Raster& r) { return BlockWidth(r); }
int RasterHeight(const Raster& r) { return BlockHeight(r); }

bool InRaster(const Raster& r, Point p) {
  return p.x >= 0 && p.y >= 0 && p.x < RasterWidth(r) && p.y < RasterHeight(r);
}

int RasterPixel(const Raster& r, Point p) {
  if (!InRaster(r, p)) return -1;
  const std::uint8_t byte = r[kHeaderBytes + std::size_t(p.y) * BlockRowBytes(RasterWidth(r)) + std::size_t(p.x / 8)];
  return (byte >> (7 - p.x % 8)) & 1;
}

void SetRasterPixel(Raster& r, Point p, int colour) {
  if (InRaster(r, p)) Span(r, p.y, p.x, p.x, colour);
}

// Clips point by point: the whole line is walked, so the part inside the raster keeps the same
// pixels wherever the ends lie.
void RasterLine(Raster& r, Point a, Point b, int colour) {
  ForLinePoints(a, b, [&](Point p) { SetRasterPixel(r, p, colour); });
}

void RasterBox(Raster& r, Point a, Point b, int colour, bool filled) {
  const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  for (int y = y1; y <= y2; ++y) {
    if (filled || y == y1 || y == y2) {
      ClippedSpan(r, y, x1, x2, colour);
    } else {
      SetRasterPixel(r, {x1, y}, colour);
      SetRasterPixel(r, {x2, y}, colour);
    }
  }
}

void RasterEllipse(Raster& r, Point c, int rx, int ry, int colour, bool filled) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (ry == 0) {  // the steps above would stop at the first point
    ClippedSpan(r, c.y, c.x - rx, c.x + rx, colour);
    return;
  }
  ForQuadrant(rx, ry, [&](int x, int y) {
    // Each quadrant point gives a span above and one below the centre. Rows of the flat part are
    // painted several times, ever wider, which does no harm since setting a pixel twice changes
    // nothing.
    if (filled) {
      ClippedSpan(r, c.y - y, c.x - x, c.x + x, colour);
      ClippedSpan(r, c.y + y, c.x - x, c.x + x, colour);
      return;
    }
    SetRasterPixel(r, {c.x + x, c.y + y}, colour);
    SetRasterPixel(r, {c.x - x, c.y + y}, colour);
    SetRasterPixel(r, {c.x + x, c.y - y}, colour);
    SetRasterPixel(r, {c.x - x, c.y - y}, colour);
  });
}

void RasterFill(Raster& r, Point seed, int colour) {
  const int old = RasterPixel(r, seed);
  // Brought to 0 or 1 so that it can be compared with old. Filling with the colour already there
  // must stop here: painted pixels would still match old and the search would not end.
  colour &= 1;
  if (old < 0 || old == colour) return;
  const int w = RasterWidth(r), h = RasterHeight(r);
  // Scan lines: each span of the old colour is set whole, and the rows
  // above and below are searched along it for the spans that touch it.
  std::vector<Point> todo{seed};
  while (!todo.empty()) {
    const Point p = todo.back();
    todo.pop_back();
    const std::uint8_t* row = Row(r, p.y);
    // A span can be queued from more than one neighbour; by now another entry may have painted it.
    if (RowPixel(row, p.x) != old) continue;
    int x1 = p.x, x2 = p.x;
    while (x1 > 0 && RowPixel(row, x1 - 1) == old) --x1;
    while (x2 < w - 1 && RowPixel(row, x2 + 1) == old) ++x2;
    Span(r, p.y, x1, x2, colour);
    for (const int y : {p.y - 1, p.y + 1}) {
      if (y < 0 || y >= h) continue;
      const std::uint8_t* next = Row(r, y);
      // Queues one seed for each run of the old colour under the span, at the run's first pixel in
      // reach. A run that goes on past x1 or x2 is followed to its ends when its seed is taken up.
      bool inside = false;
      for (int x = x1; x <= x2; ++x) {
        const bool same = RowPixel(next, x) == old;
        if (same && !inside) todo.push_back({x, y});
        inside = same;
      }
    }
  }
}

void RasterSquare(Raster& r, Point p, int size, int colour) {
  for (int y = p.y; y < p.y + size; ++y) ClippedSpan(r, y, p.x, p.x + size - 1, colour);
}

Raster CutRaster(const Raster& r, Point a, Point b) {
  const int x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
  const int w = std::abs(b.x - a.x) + 1, h = std::abs(b.y - a.y) + 1;
  Raster part = MakeRaster(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Pixels outside r read as -1, so the part of the rectangle beyond the raster stays paper.
      if (RasterPixel(r, {x1 + x, y1 + y}) == 1) Span(part, y, x, x, 1);
    }
  }
  return part;
}

void PasteRaster(Raster& r, const Raster& part, Point p, bool add) {
  const int w = RasterWidth(part), h = RasterHeight(part);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int ink = RasterPixel(part, {x, y});
      // With add, only ink is written and paper lets the picture below show; without it the 0
      // pixels are written too. SetRasterPixel drops what falls outside r.
      if (ink == 1 || !add) SetRasterPixel(r, {p.x + x, p.y + y}, ink);
    }
  }
}

void MirrorLeftRight(Raster& r) {
  const int w = RasterWidth(r), h = RasterHeight(r);
  for (int y = 0; y < h; ++y) {
    // Half the width is enough, as each step swaps a pair: with w = 5, columns 0 and 1 change
    // places with 4 and 3, and column 2 stays. Both pixels are read before either is written.
    for (int x = 0; x < w / 2; ++x) {
      const int left = RasterPixel(r, {x, y}), right = RasterPixel(r, {w - 1 - x, y});
      Span(r, y, x, x, right);
      Span(r, y, w - 1 - x, w - 1 - x, left);
    }
  }
}

void MirrorUpDown(Raster& r) {
  const int h = RasterHeight(r);
  const std::size_t row = std::size_t(BlockRowBytes(RasterWidth(r)));
  // Whole rows trade places, so the bits within a byte need no care; the middle row of an odd
  // height stays.
  for (int y = 0; y < h / 2; ++y) std::swap_ranges(Row(r, y), Row(r, y) + row, Row(r, h - 1 - y));
}

void HalfTurn(Raster& r) {
  MirrorLeftRight(r);
  MirrorUpDown(r);
}

void NegateRaster(Raster& r) {
  const int w = RasterWidth(r), h = RasterHeight(r);
  for (int y = 0; y < h; ++y) {
    // Goes pixel by pixel rather than inverting bytes, so the unused bits after the last column of
    // a row keep their value.
    for (int x = 0; x < w; ++x) Span(r, y, x, x, 1 - RasterPixel(r, {x, y}));
  }
}

void ShiftRaster(Raster& r, int dx, int dy) {
  // Reads come from a copy, because pixels already moved would otherwise be moved again.
  const Raster old = r;
  const int w = RasterWidth(r), h = RasterHeight(r);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // In C++ the remainder of a negative number is negative, hence the w added and the second
      // remainder: with w = 10, dx = 3 and x = 1, -2 becomes 8. Shifts longer than the raster wrap
      // as well.
      const Point from{((x - dx) % w + w) % w, ((y - dy) % h + h) % h};
      Span(r, y, x, x, RasterPixel(old, from));
    }
  }
}

}  // namespace screen
