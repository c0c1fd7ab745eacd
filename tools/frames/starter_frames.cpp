#include "tools/frames/starter_frames.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/content/files.hpp"
#include "tools/content/image_io.hpp"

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
  const Shape petals = [r](double x, double y) {
    const double a = std::atan2(x, -y);
    const double reach = r * (0.42 + 0.58 * std::pow(std::abs(std::cos(2.5 * a)), 0.7));
    return std::hypot(x, y) <= reach;
  };
  return Any({Without(petals, Ring(0.3 * r, 0.12 * r + 1.2)), Disc(0.16 * r + 0.4)});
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
    const double body = width / 2 * std::pow(1 - u * u, 0.6);
    const double bays = 1 - 0.42 * std::abs(std::sin(kPi * 3.0 * (u + 1) / 2));
    if (std::abs(y) > body * bays) return false;
    return !(std::abs(y) < 0.55 && std::abs(u) < 0.8);
  };
}

// A berry with a highlight.
Shape Berry(double r) { return Without(Disc(r), Moved(Disc(0.3 * r), -0.35 * r, -0.35 * r)); }

// A sprig of holly: two leaves spread to either side and three berries.
Shape HollySprig(double length, double width, double berry) {
  return Any({Moved(Turned(HollyLeaf(length, width), -12), -length * 0.47, -width * 0.1),
              Moved(Turned(HollyLeaf(length, width), 12), length * 0.47, -width * 0.1),
              Moved(Berry(berry), -berry * 1.05, width * 0.2), Moved(Berry(berry), berry * 1.05, width * 0.2),
              Moved(Berry(berry), 0, width * 0.2 - berry * 1.7)});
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

// A motif repeated along the edges, drawn for the top edge with its
// outside up, and a motif of its own for the top-left corner. `length` is
// the distance from one motif to the next, `depth` the band's width
// across, `corner` the corner tile's size, all in pixel widths.
FrameTiles MotifTiles(const Shape& edge, const Shape& corner, double length, double depth, double corner_size) {
  FrameTiles t;
  t.inset_x = kInsetX;
  t.inset_y = kInsetY;
  const int cw = Columns(corner_size), ch = Rows(corner_size);
  t.corner = Paint(cw, ch, corner, cw / 2.0, ch * kAspect / 2);
  const int ew = Columns(length), eh = Rows(depth);
  t.edge = Paint(ew, eh, edge, ew / 2.0, eh * kAspect / 2);
  const int sw = Columns(depth), sh = Rows(length);
  t.side = Paint(sw, sh, Turned(edge, -90), sw / 2.0, sh * kAspect / 2);
  return t;
}

FrameTiles Dots() {
  const Shape edge = Disc(2.4);
  const Shape corner = Any({Disc(3.6), Ring(7, 1.8)});
  return MotifTiles(edge, corner, 11, 12, 18);
}

FrameTiles Hearts() {
  const Shape edge = Any({Heart(6.4), Moved(Disc(1.3), 11, -1)});
  const Shape corner = Turned(Heart(10.5), -45);
  return MotifTiles(edge, corner, 22, 18, 28);
}

FrameTiles Stars() {
  const Shape edge = Any({Moved(Star(7.5, 3.1), -7.5, 0), Moved(Star(4, 1.7), 7.5, 0)});
  const Shape corner = Turned(Any({Star(12, 5), Ring(14.5, 1.4)}), -45);
  return MotifTiles(edge, corner, 30, 18, 32);
}

FrameTiles Holly() {
  const Shape edge = HollySprig(20, 9, 2.6);
  const Shape corner = Turned(Any({HollySprig(22, 10, 3), Moved(Turned(HollyLeaf(22, 10), 90), 0, 14)}), -45);
  return MotifTiles(edge, corner, 48, 24, 40);
}

FrameTiles Flowers() {
  // A thin stem runs along the middle of the band, through every flower.
  const Shape stem = [](double, double y) { return std::abs(y) <= 0.7; };
  const Shape edge = Any({Flower(7.5), Moved(Turned(Leaf(9, 4.2), -30), 13, -2.8),
                          Moved(Turned(Leaf(9, 4.2), 30), 13, 2.8), Moved(stem, 0, 0)});
  const Shape corner = Any({Flower(11.5), Moved(Turned(Leaf(11, 5), 45), 11, 11),
                            Moved(Turned(Leaf(11, 5), -45), -11, 11), Moved(Turned(Leaf(11, 5), 45), -11, -11),
                            Moved(Turned(Leaf(11, 5), -45), 11, -11)});
  FrameTiles t = MotifTiles(edge, corner, 34, 19, 32);
  return t;
}

// Waves need pieces that join exactly: a corner of 24 columns and 19 rows
// leaves 224 columns (7 waves of 32) and 300 rows (12 waves of 25).
FrameTiles Waves() {
  constexpr int kCornerW = 24, kCornerH = 19;
  constexpr int kTopWave = 32, kSideWave = 25;
  constexpr double kDepth = 16, kSwing = 3.2, kLine = 1.8;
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
                     if (std::min(x, y * 0 + y) < 0) return false;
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
  sources += "\nRaender (a/rand): drawn by ZIMBELO's frame tool (tools/frames) from corner and edge tiles:\n";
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
