// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/font_style.hpp"

#include <algorithm>
#include <vector>

namespace content {

namespace {

// A glyph on its way through the styles: its ink and its advance width.
struct Shape {
  Bitmap ink;
  int width = 0;
};

Bitmap Scaled(const Bitmap& src, int s) {
  Bitmap out(src.width * s, src.height * s);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.Set(x, y, src.At(x / s, y / s));
  }
  return out;
}

// src on a canvas grown by (grow_x, grow_y), placed at (dx, dy).
Bitmap Moved(const Bitmap& src, int grow_x, int grow_y, int dx, int dy) {
  Bitmap out(src.width + grow_x, src.height + grow_y);
  OrInto(out, src, dx, dy);
  return out;
}

// Every pixel with ink in itself or one of its eight neighbours.
Bitmap Dilated(const Bitmap& src) {
  Bitmap out(src.width, src.height);
  for (int y = 0; y < src.height; ++y) {
    for (int x = 0; x < src.width; ++x) {
      bool any = false;
      for (int dy = -1; dy <= 1 && !any; ++dy) {
        for (int dx = -1; dx <= 1 && !any; ++dx) any = src.At(x + dx, y + dy);
      }
      out.Set(x, y, any);
    }
  }
  return out;
}

// ink without the pixels of mask (both of one size).
void Remove(Bitmap& ink, const Bitmap& mask) {
  for (std::size_t i = 0; i < ink.ink.size(); ++i) {
    if (mask.ink[i]) ink.ink[i] = 0;
  }
}

Shape Styled(Shape g, const FontStyle& style) {
  if (style.scale > 1) {
    g.ink = Scaled(g.ink, style.scale);
    g.width *= style.scale;
  }
  if (style.bold) {
    Bitmap bold = Moved(g.ink, 1, 0, 0, 0);
    OrInto(bold, g.ink, 1, 0);
    g.ink = bold;
    g.width += 1;
  }
  Bitmap solid = g.ink;  // the area the letter covers, hollow or not
  if (style.outline) {
    const Bitmap letter = Moved(g.ink, 2, 2, 1, 1);
    solid = Dilated(letter);
    g.ink = solid;
    Remove(g.ink, letter);
    g.width += 2;
  }
  if (style.shadow > 0) {
    const int d = style.shadow;
    Bitmap shadow(solid.width + d, solid.height + d);
    if (style.solid_shadow) {
      for (int k = 1; k <= d; ++k) OrInto(shadow, solid, k, k);
      Remove(shadow, Moved(solid, d, d, 0, 0));
    } else {
      // A line of paper between the letter and its shadow keeps both readable.
      OrInto(shadow, solid, d, d);
      Remove(shadow, Dilated(Moved(solid, d, d, 0, 0)));
    }
    g.ink = Moved(g.ink, d, d, 0, 0);
    OrInto(g.ink, shadow, 0, 0);
    g.width += d;
  }
  g.width += style.spacing;
  return g;
}

int InkRight(const Bitmap& b) {
  int right = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = b.width - 1; x >= right; --x) {
      if (b.At(x, y)) {
        right = x + 1;
        break;
      }
    }
  }
  return right;
}

}  // namespace

int ShadowOffset(int height, bool depth) {
  const int offset = std::max(2, (height + 8) / 16);
  return depth ? 2 * offset : offset;
}

bool StyleFont(const BitmapFont& font, const FontStyle& style, BitmapFont& styled, std::string& error) {
  if (style.scale < 1 || style.spacing < 0 || style.shadow < 0) {
    error = "the scale must be at least 1, the spacing and the shadow not negative";
    return false;
  }
  const int cell = 8 * font.row_bytes;
  std::vector<Shape> shapes(256);
  int height = 0, widest = 0;
  for (int c = 0; c < 256; ++c) {
    Shape g;
    const int w = std::min(font.widths[std::size_t(c)], cell);
    // Columns at or past the width are never drawn: they stay behind.
    g.ink = Bitmap(cell, font.height);
    const Bitmap glyph = font.Glyph(c);
    for (int y = 0; y < font.height; ++y) {
      for (int x = 0; x < w; ++x) g.ink.Set(x, y, glyph.At(x, y));
    }
    g.width = w;
    g = Styled(std::move(g), style);
    if (w == 0) g.width = 0;  // a character the font lacks: blank, and no spacing either
    height = g.ink.height;
    widest = std::max({widest, g.width, InkRight(g.ink)});
    shapes[std::size_t(c)] = std::move(g);
  }
  const int row_bytes = std::max(1, (widest + 7) / 8);
  if (height > kMaxFontHeight || row_bytes > kMaxRowBytes) {
    error = "the styled font would be " + std::to_string(height) + " rows high and " + std::to_string(widest) +
            " pixels wide, more than a font name can carry (" + std::to_string(kMaxFontHeight) + " rows, " +
            std::to_string(8 * kMaxRowBytes) + " pixels); choose a smaller font or scale";
    return false;
  }
  styled = BitmapFont(height, row_bytes);
  for (int c = 0; c < 256; ++c) {
    const Shape& g = shapes[std::size_t(c)];
    Bitmap cellbits(8 * row_bytes, height);
    OrInto(cellbits, g.ink, 0, 0);
    styled.SetGlyph(c, cellbits);
    styled.widths[std::size_t(c)] = std::min(g.width, 8 * row_bytes);
  }
  return true;
}

}  // namespace content
