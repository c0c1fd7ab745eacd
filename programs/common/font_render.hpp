// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap fonts and pictures made from the fonts FreeType reads (TrueType,
// OpenType, Type 1, PCF, BDF) and from console fonts (PSF).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "programs/common/bitmap.hpp"
#include "programs/common/font_cells.hpp"
#include "programs/common/formats.hpp"

namespace content {

struct FontRequest {
  std::filesystem::path file;
  int height = 0;                // H, the rows of the glyph cell
  int row_bytes = 0;             // W; 0 takes the smallest that holds the widest glyph
  double aspect = kPixelAspect;  // outline fonts are widened by this factor
  bool smooth = false;           // outline fonts: anti-aliased and thresholded rather than hinted one-bit
  int spacing = 0;               // columns added to every advance width (may be negative to close gaps)
  int weight = 0;                // outlines made heavier by this many 1/64 pixels, so that hairlines stay
  int ink_level = 128;           // smooth drawing: coverage (0 to 255) from which a pixel is ink
  bool joined = false;           // scripts: glyphs at their pen position and advance, strokes meeting
};

// The lettering font of the request, mapped to code page 437. False, with
// a reason, when the file is not a font, the height cannot be met, or the
// font has not one of the characters asked for.
bool MakeBitmapFont(const FontRequest& request, BitmapFont& font, FontReport& report, std::string& error);

// The codes of `missing` as a short text: "127, 176-223".
std::string CodeRanges(const std::vector<int>& codes);

// An open outline font for drawing signs.
struct SignFont;
struct SignFontDeleter {
  void operator()(SignFont* font) const;
};
using SignFontHandle = std::unique_ptr<SignFont, SignFontDeleter>;
SignFontHandle OpenSignFont(const std::filesystem::path& file, std::string& error);
bool HasSign(SignFont& font, char32_t sign);

// A sign as a picture: drawn large, widened for the page's pixels, scaled
// to fit width x height less the margin on every side, made one-bit and
// centred. False when the font has no such sign.
struct SignStyle {
  int margin = 3;
  double aspect = kPixelAspect;  // widening across, for the page's pixel shape
  ToneChoice tones{Tones::Threshold, 150};
};
bool SignPicture(SignFont& font, char32_t sign, int width, int height, const SignStyle& style, Bitmap& picture);
// The sign drawn large (384 rows) and smooth on square pixels, as grey on
// white; false when the font has no such sign.
bool SignImage(SignFont& font, char32_t sign, Grey& image);

}  // namespace content
