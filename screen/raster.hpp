// Drawing on a BitBlock in memory: the card's or a picture's pixels as the
// drawing tools change them, before they go onto the page with PutBlock.
// Every shape is clipped to the raster: points outside it are not drawn.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace screen {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};

// A BitBlock (width word, height word, rows) that PutBlock takes as it is.
using Raster = std::vector<std::uint8_t>;

Raster MakeRaster(int width, int height);  // all paper (0)
int RasterWidth(const Raster& r);
int RasterHeight(const Raster& r);
bool InRaster(const Raster& r, Point p);
int RasterPixel(const Raster& r, Point p);  // 0 or 1; -1 outside
void SetRasterPixel(Raster& r, Point p, int colour);

// The points of the line from a to b (Bresenham), a first, b last.
template <class Plot>
void ForLinePoints(Point a, Point b, Plot&& plot) {
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(a);
    if (a == b) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      a.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      a.y += sy;
    }
  }
}

void RasterLine(Raster& r, Point a, Point b, int colour);
// The rectangle with corners a and b (in any order), its outline or whole.
void RasterBox(Raster& r, Point a, Point b, int colour, bool filled);
// The ellipse around centre with half axes rx and ry (midpoint algorithm):
// its outline, or the outline with everything inside it.
void RasterEllipse(Raster& r, Point centre, int rx, int ry, int colour, bool filled);
// The 4-connected area of the seed's colour around it, set to colour.
void RasterFill(Raster& r, Point seed, int colour);
// A size x size square with its top-left pixel at p (the eraser).
void RasterSquare(Raster& r, Point p, int size, int colour);

// ---------------------------------------------------------------- parts

// The rectangle with corners a and b as a raster of its own.
Raster CutRaster(const Raster& r, Point a, Point b);
// Puts part with its top-left pixel at p: replacing what is under it, or
// adding its ink (OR).
void PasteRaster(Raster& r, const Raster& part, Point p, bool add);
void MirrorLeftRight(Raster& r);
void MirrorUpDown(Raster& r);
void HalfTurn(Raster& r);
void NegateRaster(Raster& r);
// Moves every pixel by (dx, dy); what leaves one edge comes in at the other.
void ShiftRaster(Raster& r, int dx, int dy);

}  // namespace screen
