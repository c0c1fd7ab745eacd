// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the 8 x 14 code page 437 table of the text grid from two console
// fonts: a code page 865 font in DOS order (256 glyphs) and a larger font
// with a Unicode table. Code page 865 differs from 437 only at 155, 157 and
// 175; those three glyphs are taken from the second font by their Unicode
// code points. Writes a C++ source with the table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/common/console_font.hpp"

namespace {

using console_font::ConsoleFont;

std::vector<std::uint8_t> ReadGzip(const char* path) {
  std::vector<std::uint8_t> out;
  gzFile f = gzopen(path, "rb");
  if (f == nullptr) return out;
  std::uint8_t chunk[65536];
  int n = 0;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  gzclose(f);
  return out;
}

bool Parse(const std::vector<std::uint8_t>& bytes, ConsoleFont& font) {
  std::string error;
  return console_font::IsConsoleFont(bytes) && console_font::ParseConsoleFont(bytes, font, error) &&
         font.width == 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_textfont CP865-8x14.psf.gz UNICODE-8x14.psf.gz OUT.cpp\n");
    return 2;
  }
  ConsoleFont dos, uni;
  if (!Parse(ReadGzip(argv[1]), dos) || dos.height != 14 || dos.count < 256) {
    std::fprintf(stderr, "make_textfont: %s is not an 8 x 14 console font of 256 glyphs\n", argv[1]);
    return 1;
  }
  if (!Parse(ReadGzip(argv[2]), uni) || uni.height != 14) {
    std::fprintf(stderr, "make_textfont: %s is not an 8 x 14 console font\n", argv[2]);
    return 1;
  }
  std::vector<std::uint8_t> table(dos.glyphs.begin(), dos.glyphs.begin() + 256 * 14);
  // The three places where code page 437 differs: cent, yen, right guillemet.
  const std::pair<int, std::uint32_t> differences[] = {{155, 0x00A2}, {157, 0x00A5}, {175, 0x00BB}};
  for (const auto& [code, unicode] : differences) {
    const auto it = uni.by_unicode.find(unicode);
    if (it == uni.by_unicode.end()) {
      std::fprintf(stderr, "make_textfont: %s has no glyph for U+%04X\n", argv[2], unicode);
      return 1;
    }
    for (int row = 0; row < 14; ++row) table[code * 14 + row] = uni.glyphs[it->second * 14 + row];
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(out, "// Made by make_textfont from the console fonts; do not edit.\n");
  std::fprintf(out, "#include \"escp/text_font.hpp\"\n\nnamespace escp {\n\n");
  std::fprintf(out, "const std::array<std::array<std::uint8_t, kGlyphRows>, 256> kTextFont = {{\n");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "  {{");
    for (int row = 0; row < 14; ++row) std::fprintf(out, "%s0x%02X", row ? ", " : "", table[code * 14 + row]);
    std::fprintf(out, "}},  // %d\n", code);
  }
  std::fprintf(out, "}};\n\n}  // namespace escp\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
