// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/frame/starter_frames.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "programs/common/files.hpp"
#include "programs/common/image_io.hpp"

namespace frames {

namespace {

namespace fs = std::filesystem;

// Tiles are drawn in units of the width of a pixel in both directions and
// painted onto the page's pixels, which are this much taller than wide, so
// that a dot stays round and a heart keeps its shape.
constexpr double kAspect = content::kPixelAspect;
constexpr double kPi = std::numbers::pi;

// Every starter frame stands this far inside the card's edge.
constexpr int kInsetX = 4;
constexpr int kInsetY = 3;

// A shape: true where it has ink. x runs right and y down, from the
// shape's own origin.
using Shape = std::function<bool(double x, double y)>;

// The shape on a tile of w x h pixels with its origin at (ox, oy) from the
// tile's top-left corner. A pixel takes ink when at least half of its 4 x 4
// sample points lie inside.
Bitmap Paint(int w, int h, const Shape& shape, double ox, double oy) {
  constexpr int kSub = 4;
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const double px = x + (sx + 0.5) / kSub - ox;
          const double py = (y + (sy + 0.5) / kSub) * kAspect - oy;
          inside += shape(px, py) ? 1 : 0;
        }
      }
      out.Set(x, y, 2 * inside >= kSub * kSub);
    }
  }
  return out;
}

int Rows(double length) { return std::max(1, int(std::lround(length / kAspect))); }
int Columns(double length) { return std::max(1, int(std::lround(length))); }

// ---------------------------------------------------------------- shapes

Shape Moved(Shape s, double dx, double dy) {
  return [s = std::move(s), dx, dy](double x, double y) { return s(x - dx, y - dy); };
}

// Turned clockwise (as seen on the page) by the angle in degrees.
Shape Turned(Shape s, double degrees) {
  const double c = std::cos(degrees * kPi / 180), n = std::sin(degrees * kPi / 180);
  return [s = std::move(s), c, n](double x, double y) { return s(c * x + n * y, -n * x + c * y); };
}

Shape Any(std::vector<Shape> shapes) {
  return [shapes = std::move(shapes)](double x, double y) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s(x, y); });
  };
}

Shape Without(Shape s, Shape hole) {
  return [s = std::move(s), hole = std::move(hole)](double x, double y) { return s(x, y) && !hole(x, y); };
}

Shape Disc(double r) {
  return [r](double x, double y) { return x * x + y * y <= r * r; };
}

Shape Ring(double r, double thickness) {
  return [r, thickness](double x, double y) { return std::abs(std::hypot(x, y) - r) <= thickness / 2; };
}

// A heart of about 2 * size across, its point down.
Shape Heart(double size) {
  return [size](double x, double y) {
    const double hx = x / size, hy = -y / size + 0.1;
    const double q = hx * hx + hy * hy - 1;
    return q * q * q - hx * hx * hy * hy * hy <= 0;
  };
}

// A star of `points` points, one straight up; r is the inner radius.
Shape Star(double outer, double inner, int points = 5) {
  std::vector<std::pair<double, double>> corners;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = -kPi / 2 + k * kPi / points;
    const double r = k % 2 == 0 ? outer : inner;
    corners.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return [corners](double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const auto [xi, yi] = corners[i];
      const auto [xj, yj] = corners[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}

// Five round petals around an open ring and a dot in the middle.
Shape Flower(double r) {
  std::vector<Shape> parts;
  for (int k = 0; k < 5; ++k) {
    const double a = -kPi / 2 + k * 2 * kPi / 5;
    parts.push_back(Moved(Disc(0.4 * r), 0.6 * r * std::cos(a), 0.6 * r * std::sin(a)));
  }
  parts.push_back(Disc(0.45 * r));
  return Any({Without(Any(std::move(parts)), Ring(0.3 * r, 0.12 * r + 1.1)), Disc(0.14 * r + 0.5)});
}

// A leaf along the x axis, pointed at both ends.
Shape Leaf(double length, double width) {
  return [length, width](double x, double y) {
    const double u = 2 * x / length;
    if (std::abs(u) >= 1) return false;
    return std::abs(y) <= width / 2 * (1 - u * u);
  };
}

// A holly leaf along the x axis: three spines a side and a light midrib.
Shape HollyLeaf(double length, double width) {
  return [length, width](double x, double y) {
    const double u = 2 * x / length;
    if (std::abs(u) >= 1) return false;
    const double body = width / 2 * std::pow(1 - u * u, 0.5);
    const double bays = 1 - 0.4 * std::abs(std::sin(kPi * 3.0 * (u + 1) / 2));
    if (std::abs(y) > body * bays) return false;
    return !(std::abs(y) < 0.55 && std::abs(u) < 0.8);
  };
}

// A berry with a highlight.
Shape Berry(double r) { return Without(Disc(r), Moved(Disc(0.3 * r), -0.35 * r, -0.35 * r)); }

// A sprig of holly: two leaves spread to either side, their tips a little
// outward, and three berries between their stalks.
Shape HollySprig(double length, double width, double berry) {
  const double reach = length / 2 + berry * 0.8;
  return Any({Moved(Turned(HollyLeaf(length, width), 18), -reach, -width * 0.2),
              Moved(Turned(HollyLeaf(length, width), -18), reach, -width * 0.2),
              Moved(Berry(berry), -berry * 1.05, width * 0.22), Moved(Berry(berry), berry * 1.05, width * 0.22),
              Moved(Berry(berry), 0, width * 0.22 - berry * 1.75)});
}

// ---------------------------------------------------------------- line frames

// A line of a line frame: its middle `offset` in from the outer edge.
struct Band {
  double offset;
  double thickness;
};

bool OnBand(const std::vector<Band>& bands, double depth) {
  return std::any_of(bands.begin(), bands.end(),
                     [depth](const Band& b) { return std::abs(depth - b.offset) <= b.thickness / 2; });
}

// Lines parallel to the card's edges; with a radius the outer edge turns
// the corners on a quarter circle and every line follows it.
FrameTiles LineTiles(const std::vector<Band>& bands, double radius) {
  double reach = 0;
  for (const Band& b : bands) reach = std::max(reach, b.offset + b.thickness / 2);
  const double corner = std::max(reach, radius) + 1;
  FrameTiles t;
  t.inset_x = kInsetX;
  t.inset_y = kInsetY;
  t.corner = Paint(Columns(corner), Rows(corner),
                   [&](double x, double y) {
                     const double depth =
                         x < radius && y < radius ? radius - std::hypot(radius - x, radius - y) : std::min(x, y);
                     return OnBand(bands, depth);
                   },
                   0, 0);
  t.edge = Paint(8, Rows(reach + 1), [&](double, double y) { return OnBand(bands, y); }, 0, 0);
  t.side = Paint(Columns(reach + 1), 8, [&](double x, double) { return OnBand(bands, x); }, 0, 0);
  return t;
}

// ---------------------------------------------------------------- motif frames

// The middle of a tile of w x h pixels, on the middle of a pixel so that
// round motifs come out the same on every edge.
double MiddleX(int w) { return w / 2 + 0.5; }
double MiddleY(int h) { return (h / 2 + 0.5) * kAspect; }

// Motifs along the edges and one of their own in the corners. The edge
// motif is drawn for the top edge (outside up), the side motif for the
// left edge (outside left), both around the middle of their tile. The
// corner motif is drawn around the point where the middle lines of the
// top and the left band cross, moved `shift` further in on both axes.
// `length` is the distance from one motif to the next, `depth` the band's
// width across, `corner` the corner tile's size, all in pixel widths.
struct Motifs {
  Shape edge, side, corner;
  double length, depth, corner_size, shift = 0;
};

FrameTiles MotifTiles(const Motifs& m) {
  FrameTiles t;
  t.inset_x = kInsetX;
  t.inset_y = kInsetY;
  const int ew = Columns(m.length), eh = Rows(m.depth);
  t.edge = Paint(ew, eh, m.edge, MiddleX(ew), MiddleY(eh));
  const int sw = Columns(m.depth), sh = Rows(m.length);
  t.side = Paint(sw, sh, m.side, MiddleX(sw), MiddleY(sh));
  t.corner = Paint(Columns(m.corner_size), Rows(m.corner_size), m.corner, MiddleX(sw) + m.shift,
                   MiddleY(eh) + m.shift);
  return t;
}

// A top-edge motif turned for the left edge.
Shape ForSide(const Shape& top) { return Turned(top, -90); }

FrameTiles Dots() {
  const Shape dot = Disc(2.7);
  return MotifTiles({dot, dot, Any({Disc(3.8), Ring(7.5, 1.9)}), 11, 13, 20, 2.5});
}

FrameTiles Hearts() {
  // Upright hearts with small dots between them; the mirror turns the
  // bottom row over, so that every point faces into the card.
  const Shape edge = Any({Heart(6.4), Moved(Disc(1.4), 11, -0.5)});
  const Shape side = Any({Heart(6.4), Moved(Disc(1.4), 0, 11)});
  return MotifTiles({edge, side, Heart(9.5), 22, 17, 30, 3});
}

FrameTiles Stars() {
  // Stars stand upright on every edge but the bottom, where the mirror
  // turns them over.
  const Shape edge = Any({Moved(Star(7.5, 3.2), -7.5, 0), Moved(Star(4.6, 2.0), 7.5, 0)});
  const Shape side = Any({Moved(Star(7.5, 3.2), 0, -7.5), Moved(Star(4.6, 2.0), 0, 7.5)});
  const Shape corner = Turned(Any({Star(11.5, 4.8), Ring(14.5, 1.5)}), -36);
  return MotifTiles({edge, side, corner, 30, 18, 36, 6});
}

FrameTiles Holly() {
  // In the corner a leaf runs along each edge, with the berries where
  // they meet.
  constexpr double kLeaf = 21, kWidth = 13, kBerry = 3.5;
  const Shape edge = HollySprig(kLeaf, kWidth, kBerry);
  const Shape corner = Any({Moved(Turned(HollyLeaf(kLeaf, kWidth), 8), kLeaf / 2 + 4, 0),
                            Moved(Turned(HollyLeaf(kLeaf, kWidth), 82), 0, kLeaf / 2 + 4),
                            Moved(Berry(kBerry), -0.5, -0.5), Moved(Berry(kBerry), 6, 1.5),
                            Moved(Berry(kBerry), 1.5, 6)});
  return MotifTiles({edge, ForSide(edge), corner, 52, 26, 40});
}

FrameTiles Flowers() {
  // A thin stem runs along the middle of the band, through every flower,
  // and on through the corner.
  const Shape stem = [](double, double y) { return std::abs(y) <= 0.7; };
  const Shape leaves = Any({Moved(Turned(Leaf(12, 5.5), -45), 19, -4), Moved(Turned(Leaf(12, 5.5), 45), 19, 4)});
  const Shape edge = Any({Flower(9), leaves, stem});
  const Shape right = [](double x, double y) { return x >= 0 && std::abs(y) <= 0.7; };
  const Shape corner = Any({Flower(10), right, Turned(right, 90), Moved(Turned(Leaf(12, 5.5), 45), 12, 12)});
  return MotifTiles({edge, Any({Flower(9), ForSide(Any({leaves, stem}))}), corner, 38, 21, 34});
}

// Waves need pieces that join exactly: a corner of 24 columns and 19 rows
// leaves 224 columns (7 waves of 32) and 300 rows (12 waves of 25).
FrameTiles Waves() {
  constexpr int kCornerW = 24, kCornerH = 19;
  constexpr int kTopWave = 32, kSideWave = 25;
  constexpr double kDepth = 16, kSwing = 3.8, kLine = 1.9;
  const double mid = kDepth / 2 + 1.5;  // the wave's middle, in from the outer edge
  auto wave = [=](double along, double across, double period) {
    const double k = 2 * kPi / period;
    const double centre = mid + kSwing * std::cos(k * along);
    const double slope = kSwing * k * std::sin(k * along);
    return std::abs(across - centre) <= kLine / 2 * std::sqrt(1 + slope * slope);
  };
  const Shape outer_line = [](double, double across) { return std::abs(across - 1) <= 0.9; };
  FrameTiles t;
  t.inset_x = kInsetX;
  t.inset_y = kInsetY;
  t.edge = Paint(kTopWave, Rows(kDepth + 3),
                 [&](double x, double y) { return outer_line(x, y) || wave(x, y, kTopWave); }, 0, 0);
  t.side = Paint(Columns(kDepth + 3), kSideWave,
                 [&](double x, double y) { return outer_line(y, x) || wave(y, x, kSideWave * kAspect); }, 0, 0);
  // In the corner the waves, which start at their inner crest, meet on a
  // quarter circle around the corner tile's inner corner; a dot sits in
  // the bend.
  const double cx = kCornerW, cy = kCornerH * kAspect;
  const double r = (cx + cy) / 2 - (mid + kSwing);
  t.corner = Paint(kCornerW, kCornerH,
                   [&](double x, double y) {
                     const bool line = std::abs(std::min(x, y) - 1) <= 0.9;
                     const bool arc = x <= cx && y <= cy && std::abs(std::hypot(cx - x, cy - y) - r) <= kLine / 2;
                     const bool dot = std::hypot(x - 7.5, y - 7.5) <= 2.6;
                     return line || arc || dot;
                   },
                   0, 0);
  return t;
}

struct Design {
  const char* name;
  const char* title;
  std::function<FrameTiles()> tiles;
};

std::vector<Design> Designs() {
  return {
      {"einfach", "einfache Linie", [] { return LineTiles({{2, 2.6}}, 0); }},
      {"doppelt", "Doppellinie", [] { return LineTiles({{2, 3.6}, {8, 1.6}}, 0); }},
      {"rund", "Doppellinie mit runden Ecken", [] { return LineTiles({{1.6, 2.4}, {6.5, 1.6}}, 24); }},
      {"punkte", "Punkte", Dots},
      {"herzen", "Herzen", Hearts},
      {"sterne", "Sterne", Stars},
      {"stechpal", "Stechpalme", Holly},
      {"blumen", "Blumen", Flowers},
      {"wellen", "Wellen", Waves},
  };
}

}  // namespace

std::vector<StarterFrame> StarterFrames() {
  std::vector<StarterFrame> out;
  for (const Design& d : Designs()) {
    StarterFrame f;
    f.name = d.name;
    f.title = d.title;
    f.tiles = d.tiles();
    std::string error;
    if (FrameFromTiles(f.tiles, f.frame, error)) out.push_back(std::move(f));
  }
  return out;
}

bool WriteStarterFrames(const fs::path& out, const fs::path& previews, std::vector<std::string>& files,
                        std::string& sources, std::string& error) {
  std::error_code ec;
  fs::create_directories(out / "a" / "rand", ec);
  if (ec) {
    error = "cannot create " + (out / "a" / "rand").string() + ": " + ec.message();
    return false;
  }
  const std::vector<StarterFrame> frames = StarterFrames();
  if (frames.size() != Designs().size()) {
    error = "a starter frame does not fit the card";
    return false;
  }
  sources += "\nRaender (a/rand): drawn by ZIMBELO's frame tool (programs/frame) from corner and edge tiles:\n";
  std::vector<std::pair<std::string, Bitmap>> sheet;
  for (const StarterFrame& f : frames) {
    const std::string relative = "a/rand/" + f.name + ".rnd";
    if (!content::WriteFileAtomic(out / relative, FrameFileBytes(f.frame), error)) return false;
    files.push_back(relative);
    sources += "  " + f.name + ".rnd: " + f.title + "\n";
    sheet.emplace_back(f.name, f.frame);
  }
  if (!previews.empty() && !content::WriteBitmapPng(previews / "rand.png", FrameSheet(sheet), 1, 1, error)) {
    return false;
  }
  return true;
}

}  // namespace frames
