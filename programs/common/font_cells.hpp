// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of a lettering font from glyphs a rasteriser drew: FreeType in
// zimbelo-convert font-import (font_render.cpp), the browser's own in the
// web page. No rasteriser is needed here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "programs/common/formats.hpp"

namespace content {

constexpr int kFirstFontCode = 32;  // codes below are control characters, never typed

// The character drawn for a code when the font lacks the one code page
// 437 shows (many fonts lack the bullet operator, but have the middle
// dot), or 0.
char32_t FontStandIn(char32_t c);
// Codes whose glyphs set the size of an outline font: the printable ASCII
// set and the German letters. Others reaching further are cut.
bool SetsTheFontSize(int code);
// The lines of a font's sample strip (the .hbs file), the first given.
std::vector<std::string> FontSampleLines(const std::string& first);

// One glyph placed in its cell, before the width of the cell is known.
struct PlacedGlyph {
  bool present = false;
  int width = 0;      // advance width in pixels
  int ink_right = 0;  // first column right of the ink
  std::vector<std::pair<int, int>> ink;  // (column, row) in the cell
};

struct FontReport {
  std::vector<int> missing;  // codes 32 to 255 without a glyph: blank records, width 0
  int clipped = 0;           // glyphs cut at the edges of the cell
  int source_rows = 0;       // bitmap fonts: the rows of the size taken
  std::string family;
};

// The font of height rows from the glyphs placed for codes 0 to 255 (those
// below 32 are not used): cells of row_bytes bytes, or with 0 the fewest
// that hold the widest glyph; codes without a glyph blank with width 0, in
// report.missing; ink past the cell cut (report.clipped). False when none
// of the characters but the blank has a glyph.
bool BuildFont(const std::vector<PlacedGlyph>& placed, int height, int row_bytes, BitmapFont& font,
               FontReport& report, std::string& error);

}  // namespace content
