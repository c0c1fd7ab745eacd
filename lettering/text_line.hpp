// SPDX-License-Identifier: GPL-3.0-or-later
// The line of lettering being typed: its characters and width live in
// column 0 of the SlotTable, its glyphs in the preview line of the work
// area, where each glyph arrives through the staging cell.
#pragma once

#include <cstdint>

#include "lettering/font_file.hpp"
#include "screen/formats.hpp"

namespace lettering {

constexpr int kMaxCharacters = 35;
constexpr int kMaxLineWidth = screen::kCardWidth;  // the width of the card
constexpr int kPreviewX = 304;
constexpr int kPreviewY = 60;

// The chosen font: its glyph file with the cell size, and its widths.
struct Font {
  FontFile file;
  WidthTable widths;
};

// L, the width of the line in pixels (entry 0), and the codes (1 to 35).
std::int16_t& LineWidth();
std::int16_t& LineEntry(int p);

// Adds code c as entry p (the next free one) when the line has room for
// it: at most 280 pixels and 35 characters. Otherwise shows "Zeile zu
// lang !" for a second; the staged glyph stays visible either way.
void AddCharacter(const Font& font, int& p, int code);
// Takes back the last character (p > 1), drawing the space glyph's
// columns over it.
void DeleteCharacter(const Font& font, int& p);

}  // namespace lettering
