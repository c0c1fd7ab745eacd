// Composing with the designer's own material: lettering set from bitmap
// fonts as the designer sets it, font samples, contact sheets of picture
// files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programs/common/bitmap.hpp"
#include "programs/common/formats.hpp"

namespace content {

// The 8 x 14 system font of the text grid, all 256 codes, width 8 each
// for codes 32 to 255 and 0 below.
BitmapFont SystemFont();

// Width of code page 437 text: the sum of the advance widths.
int TextWidth(const BitmapFont& font, std::string_view text);
// Sets text as the lettering does: of each glyph the first w(c) columns
// of its cell are ORed in, then the pen moves on by w(c). Returns the width.
int DrawText(Bitmap& canvas, const BitmapFont& font, int x, int y, std::string_view text);
// The text alone, TextWidth x H pixels (at least 1 x H).
Bitmap TextImage(const BitmapFont& font, std::string_view text);

// A font sample strip of 280 x 52: the lines (UTF-8) that fit, each
// centred, set in the font.
Bitmap SampleStrip(const BitmapFont& font, const std::vector<std::string>& lines);

// A contact sheet of pictures as F2 pages them: pages of 15 in 3 columns
// and 5 rows, side by side, each picture framed and numbered from 1, each
// page headed by its number. Shows at most `pages` pages from page
// `first_page` (counted from 1) on. With names (one a picture, in order,
// UTF-8), each picture's name stands under its number.
constexpr int kPicturesPerPage = 15;
Bitmap ContactSheet(const std::vector<Bitmap>& pictures, std::string_view title, int first_page = 1,
                    int pages = 1000, const std::vector<std::string>& names = {});

// Font samples one under another, each with its name.
Bitmap SampleSheet(const std::vector<std::pair<std::string, Bitmap>>& samples);

}  // namespace content
