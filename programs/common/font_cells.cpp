// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/font_cells.hpp"

#include <algorithm>

#include "programs/common/bitmap.hpp"

namespace content {

char32_t FontStandIn(char32_t c) {
  switch (c) {
    case 0x2219: return 0x00B7;  // bullet operator: middle dot
    case 0x00B5: return 0x03BC;  // micro sign: Greek mu
    case 0x00A0: return 0x0020;  // no-break space: space
    case 0x03A9: return 0x2126;  // Omega: ohm sign
    default: return 0;
  }
}

bool SetsTheFontSize(int code) {
  return (code >= 33 && code <= 126) || code == 132 || code == 148 || code == 129 || code == 142 || code == 153 ||
         code == 154 || code == 225;
}

std::vector<std::string> FontSampleLines(const std::string& first) {
  return {first, "ÄÖÜ äöü ß 1234", "Frohe Feiertage!"};
}

bool BuildFont(const std::vector<PlacedGlyph>& placed, int height, int row_bytes, BitmapFont& font,
               FontReport& report, std::string& error) {
  int widest = 0, present = 0;
  for (int c = kFirstFontCode; c < 256; ++c) {
    const PlacedGlyph& p = placed[std::size_t(c)];
    if (!p.present) {
      report.missing.push_back(c);
      continue;
    }
    // The blank does not count: a font with nothing but a space still fails below.
    if (c != 32) ++present;
    widest = std::max({widest, p.width, p.ink_right});
  }
  if (present == 0) {
    error = "the font has none of the characters of code page 437";
    return false;
  }
  // Rounds up to whole bytes: a widest glyph of 17 columns gives (17 + 7) / 8 = 3 bytes, a cell of
  // 24 columns.
  const int bytes = row_bytes > 0 ? row_bytes : std::clamp((widest + 7) / 8, 1, kMaxRowBytes);
  const int cell = 8 * bytes;
  font = BitmapFont(height, bytes);
  for (int c = kFirstFontCode; c < 256; ++c) {
    const PlacedGlyph& p = placed[std::size_t(c)];
    if (!p.present) continue;
    Bitmap glyph(cell, height);
    bool cut = false;
    for (const auto& [x, y] : p.ink) {
      if (x >= cell) cut = true;
      glyph.Set(x, y);
    }
    if (cut || p.width > cell) ++report.clipped;
    font.SetGlyph(c, glyph);
    font.widths[std::size_t(c)] = std::min(p.width, cell);
  }
  return true;
}

}  // namespace content
