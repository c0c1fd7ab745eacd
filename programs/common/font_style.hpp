// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering styles made into fonts of their own: a font enlarged, made
// bold, hollow (outlined), shadowed or given depth, or set wider apart.
// The result is an ordinary bitmap font whose cell has grown to hold it.
#pragma once

#include <string>

#include "programs/common/formats.hpp"

namespace content {

struct FontStyle {
  int scale = 1;         // each pixel becomes scale x scale pixels
  bool bold = false;     // every ink pixel doubled one column to the right
  bool outline = false;  // hollow: one pixel of ink around the glyph's shape, its inside paper
  int shadow = 0;        // a drop shadow this many pixels down and right (0 none)
  bool solid_shadow = false;  // the shadow fills the whole way back to the glyph (depth)
  int spacing = 0;       // blank columns added to every advance width
};

// The shadow offset the styles --shadow and --3d take for a font of
// `height` rows (after scaling).
int ShadowOffset(int height, bool depth);

// The styled font. Steps in this order: scale, bold, outline, shadow,
// spacing; a glyph of width 0 (a character the font lacks) stays blank
// with width 0. False, with a reason, when the styled cell no longer fits
// a font name (more than 99 rows or 9 bytes a row).
bool StyleFont(const BitmapFont& font, const FontStyle& style, BitmapFont& styled, std::string& error);

}  // namespace content
