// SPDX-License-Identifier: GPL-3.0-or-later
// make_icon: draws the program's icon, a postcard with a heart of
// dot-matrix dots, a stamp and address lines, from one list of shapes: as
// a scalable SVG and, through cairo, as PNGs of the desktop's icon sizes.
//
//   make_icon OUT_DIR   writes OUT_DIR/hicolor/NxN/apps/zimbelo.png for
//                       N = 16 ... 256 and OUT_DIR/hicolor/scalable/apps/zimbelo.svg
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shapes live on a canvas of 256 x 256.
constexpr double kCanvas = 256;
constexpr std::array<int, 8> kSizes = {16, 22, 24, 32, 48, 64, 128, 256};

struct Colour {
  int r, g, b;
};
constexpr Colour kInk{0x20, 0x20, 0x20};
constexpr Colour kPaper{0xF4, 0xF1, 0xE8};
constexpr Colour kAmber{0xFF, 0xB0, 0x00};

enum class Kind { Box, Dot, Line };

struct Shape {
  Kind kind;
  double x0, y0, x1, y1;  // a box's corners, a line's ends; a dot's centre in x0, y0
  double size;            // a box's corner radius, a dot's radius, a line's width
  Colour fill;
  double outline = 0;     // a box's outline width (in ink); 0 for none
};

// The heart, as a 9-pin printer would strike it: 9 columns by 8 rows.
constexpr std::array<const char*, 8> kHeart = {
    ".XX...XX.", "XXXX.XXXX", "XXXXXXXXX", "XXXXXXXXX", ".XXXXXXX.", "..XXXXX..", "...XXX...", "....X....",
};

// small: for 24 pixels and less, bolder, so that the card still reads.
std::vector<Shape> Icon(bool small) {
  const double dot = small ? 7.4 : 6.2, outline = small ? 14 : 8, line = small ? 12 : 6;
  std::vector<Shape> shapes;
  // The card, upright postcard proportions turned landscape, with a shadow.
  shapes.push_back({Kind::Box, 22, 60, 244, 212, 12, {0x9A, 0x94, 0x86}});
  shapes.push_back({Kind::Box, 12, 48, 234, 200, 12, kPaper, outline});
  // The heart of dots.
  for (std::size_t row = 0; row < kHeart.size(); ++row) {
    for (std::size_t col = 0; kHeart[row][col] != '\0'; ++col) {
      if (kHeart[row][col] != 'X') continue;
      shapes.push_back({Kind::Dot, 34 + 12.5 * double(col), 84 + 12.5 * double(row), 0, 0, dot, kInk});
    }
  }
  // The line between message and address.
  shapes.push_back({Kind::Line, 154, 70, 154, 180, small ? 8.0 : 4.0, kInk});
  // The stamp and the address lines.
  shapes.push_back({Kind::Box, 176, 64, 220, 112, 3, kAmber, 5});
  if (!small) shapes.push_back({Kind::Dot, 198, 88, 0, 0, 9, kInk});
  const std::vector<double> rows = small ? std::vector<double>{140, 170} : std::vector<double>{136, 156, 176};
  for (const double y : rows) shapes.push_back({Kind::Line, 166, y, 222, y, line, kInk});
  return shapes;
}

std::string Hex(const Colour& c) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02x%02x%02x", c.r, c.g, c.b);
  return text.data();
}

std::string Svg(const std::vector<Shape>& shapes) {
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Kind::Box:
        svg << "  <rect x=\"" << s.x0 << "\" y=\"" << s.y0 << "\" width=\"" << s.x1 - s.x0 << "\" height=\""
            << s.y1 - s.y0 << "\" rx=\"" << s.size << "\" fill=\"" << Hex(s.fill) << "\"";
        if (s.outline > 0) svg << " stroke=\"" << Hex(kInk) << "\" stroke-width=\"" << s.outline << "\"";
        svg << "/>\n";
        break;
      case Kind::Dot:
        svg << "  <circle cx=\"" << s.x0 << "\" cy=\"" << s.y0 << "\" r=\"" << s.size << "\" fill=\"" << Hex(s.fill)
            << "\"/>\n";
        break;
      case Kind::Line:
        svg << "  <line x1=\"" << s.x0 << "\" y1=\"" << s.y0 << "\" x2=\"" << s.x1 << "\" y2=\"" << s.y1
            << "\" stroke=\"" << Hex(s.fill) << "\" stroke-width=\"" << s.size << "\" stroke-linecap=\"round\"/>\n";
        break;
    }
  }
  svg << "</svg>\n";
  return svg.str();
}

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void RoundedBox(cairo_t* cr, const Shape& s) {
  const double r = s.size;
  cairo_new_sub_path(cr);
  cairo_arc(cr, s.x1 - r, s.y0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr, s.x1 - r, s.y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, s.x0 + r, s.y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, s.x0 + r, s.y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool WritePng(const std::vector<Shape>& shapes, int size, const fs::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / kCanvas, size / kCanvas);
  for (const Shape& s : shapes) {
    switch (s.kind) {
      case Kind::Box:
        RoundedBox(cr, s);
        SetColour(cr, s.fill);
        if (s.outline > 0) {
          cairo_fill_preserve(cr);
          SetColour(cr, kInk);
          cairo_set_line_width(cr, s.outline);
          cairo_stroke(cr);
        } else {
          cairo_fill(cr);
        }
        break;
      case Kind::Dot:
        cairo_arc(cr, s.x0, s.y0, s.size, 0, 2 * M_PI);
        SetColour(cr, s.fill);
        cairo_fill(cr);
        break;
      case Kind::Line:
        cairo_move_to(cr, s.x0, s.y0);
        cairo_line_to(cr, s.x1, s.y1);
        cairo_set_line_width(cr, s.size);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetColour(cr, s.fill);
        cairo_stroke(cr);
        break;
    }
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon OUT_DIR\n";
    return 2;
  }
  const fs::path out = fs::path(argv[1]) / "hicolor";
  std::error_code ec;
  for (const int size : kSizes) {
    const std::vector<Shape> shapes = Icon(size <= 24);
    const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(dir, ec);
    if (ec || !WritePng(shapes, size, dir / "zimbelo.png")) {
      std::cerr << "make_icon: cannot write " << (dir / "zimbelo.png").string() << "\n";
      return 1;
    }
  }
  const fs::path scalable = out / "scalable" / "apps";
  fs::create_directories(scalable, ec);
  std::ofstream svg(scalable / "zimbelo.svg", std::ios::binary);
  svg << Svg(Icon(false));
  if (ec || !svg.flush()) {
    std::cerr << "make_icon: cannot write " << (scalable / "zimbelo.svg").string() << "\n";
    return 1;
  }
  return 0;
}
