// SPDX-License-Identifier: GPL-3.0-or-later
// Console fonts (PSF1 and PSF2, each with an optional table of the Unicode
// characters per glyph), read from their unpacked bytes. Used by the text
// grid's font generator and by the font import of the converters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace console_font {

struct ConsoleFont {
  int count = 0, width = 0, height = 0, row_bytes = 0;
  std::vector<std::uint8_t> glyphs;
  std::map<char32_t, int> by_unicode;
  bool has_table = false;
};

inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

inline char32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  char32_t c = b[at++];
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more > 0) c &= (0x3F >> more);
  while (more-- > 0 && at < b.size()) c = (c << 6) | (b[at++] & 0x3F);
  return c;
}

inline bool IsConsoleFont(const std::vector<std::uint8_t>& b) {
  return (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) || (b.size() >= 32 && Le32(b, 0) == 0x864ab572u);
}

// The console font formats: PSF1 (8 pixels wide, 256 or 512 glyphs) and
// PSF2, each with an optional table of the Unicode characters per glyph.
inline bool ParseConsoleFont(const std::vector<std::uint8_t>& b, ConsoleFont& font, std::string& error) {
  std::size_t at = 0;
  if (b[0] == 0x36) {
    const int mode = b[2];
    font.height = b[3];
    font.width = 8;
    font.row_bytes = 1;
    font.count = (mode & 1) ? 512 : 256;
    font.has_table = (mode & 6) != 0;
    at = 4;
  } else {
    const std::uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16), bytes = Le32(b, 20);
    const std::uint32_t height = Le32(b, 24), width = Le32(b, 28);
    if (count == 0 || count > 65536 || height == 0 || height > 256 || width == 0 || width > 256 ||
        bytes != height * ((width + 7) / 8) || header < 32 || header > b.size()) {
      error = "the console font's header is damaged";
      return false;
    }
    font.count = int(count);
    font.height = int(height);
    font.width = int(width);
    font.row_bytes = int((width + 7) / 8);
    font.has_table = (flags & 1) != 0;
    at = header;
  }
  const std::size_t size = std::size_t(font.count) * std::size_t(font.height) * std::size_t(font.row_bytes);
  if (font.height == 0 || b.size() < at + size) {
    error = "the console font is cut short";
    return false;
  }
  font.glyphs.assign(b.begin() + long(at), b.begin() + long(at + size));
  at += size;
  if (!font.has_table) return true;
  for (int g = 0; g < font.count && at < b.size(); ++g) {
    bool sequence = false;  // after the sequence mark, characters combine: not one glyph each
    if (b[0] == 0x36) {
      while (at + 1 < b.size()) {
        const std::uint32_t u = b[at] | (b[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) sequence = true;
        if (!sequence) font.by_unicode.emplace(u, g);
      }
    } else {
      while (at < b.size() && b[at] != 0xFF) {
        if (b[at] == 0xFE) {
          sequence = true;
          ++at;
          continue;
        }
        const char32_t u = NextUtf8(b, at);
        if (!sequence) font.by_unicode.emplace(u, g);
      }
      ++at;
    }
  }
  return true;
}

}  // namespace console_font
