// Builds the narrow address font: the code page 437 characters of a 6-pixel
// wide bitmap font (the misc-fixed 6 x 13 of xfonts-base, public domain),
// set into cells of the system font's 14 rows with the same baseline, so
// that a narrow line stands on the line a system-font line stands on.
// Writes a C++ source with the table; a code the font has no glyph for
// stays blank and is named.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/key_script.hpp"

namespace {

constexpr int kRows = 14;
constexpr int kColumns = 6;
// The system font's baseline: the row below the foot of its capitals.
constexpr int kBaselineRow = 12;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_narrowfont FONT-6xN.pcf.gz OUT.cpp\n");
    return 2;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    std::fprintf(stderr, "make_narrowfont: %s is not a bitmap font FreeType can read\n", argv[1]);
    return 1;
  }
  std::array<std::array<std::uint8_t, kRows>, 256> table{};
  std::string missing;
  for (int code = 33; code < 256; ++code) {
    if (code == 127) continue;
    const char32_t unicode = platform::Cp437ToUnicode(static_cast<unsigned char>(code));
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(unicode));
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      missing += " " + std::to_string(code);
      continue;
    }
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (g->advance.x >> 6 != kColumns) {
      std::fprintf(stderr, "make_narrowfont: %s is not %d pixels wide (code %d)\n", argv[1], kColumns, code);
      return 1;
    }
    for (unsigned r = 0; r < b.rows; ++r) {
      const int row = kBaselineRow - g->bitmap_top + int(r);
      for (unsigned c = 0; c < b.width; ++c) {
        const int column = g->bitmap_left + int(c);
        const bool ink = (b.buffer[r * unsigned(b.pitch) + c / 8] >> (7 - c % 8)) & 1;
        if (!ink) continue;
        if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
          std::fprintf(stderr, "make_narrowfont: code %d reaches outside the %d x %d cell\n", code, kColumns, kRows);
          return 1;
        }
        table[std::size_t(code)][std::size_t(row)] |= std::uint8_t(0x80 >> column);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!missing.empty()) std::fprintf(stderr, "make_narrowfont: no glyph in %s for codes%s\n", argv[1], missing.c_str());

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Made by make_narrowfont from %s; do not edit.\n", argv[1]);
  std::fprintf(out, "#include \"cards/narrow_font.hpp\"\n\nnamespace cards {\n\n");
  std::fprintf(out, "const std::array<std::array<std::uint8_t, kSystemGlyphRows>, 256> kNarrowFont = {{\n");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "  {{");
    for (int row = 0; row < kRows; ++row) {
      std::fprintf(out, "%s0x%02X", row ? ", " : "", table[std::size_t(code)][std::size_t(row)]);
    }
    std::fprintf(out, "}},  // %d\n", code);
  }
  std::fprintf(out, "}};\n\n}  // namespace cards\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
