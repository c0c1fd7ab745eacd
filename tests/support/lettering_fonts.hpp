// SPDX-License-Identifier: GPL-3.0-or-later
// Small fonts made by the tests: glyph records, widths and a sample, the
// three files of a font, written into a font folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "escp/text_font.hpp"
#include "support/run_zimbelo.hpp"

namespace testing_support {

struct TestFont {
  std::string base;  // eight characters: "tst-14x1"
  int height = 0;
  int row_bytes = 0;
  std::vector<std::uint8_t> glyphs;        // 256 records of height x row_bytes bytes
  std::array<std::uint8_t, 256> widths{};  // the width file: w(c) + 1
  int sample_width = 280, sample_height = 52;
  std::uint8_t sample_fill = 0xAA;  // every byte of the sample's rows

  std::uint8_t& Glyph(int code, int row, int byte) {
    return glyphs[std::size_t((code * height + row) * row_bytes + byte)];
  }
};

// A font whose records all come from row_of(code, row, byte).
inline TestFont MakeFont(const std::string& base, int height, int row_bytes,
                         const std::function<std::uint8_t(int, int, int)>& row_of, int width_byte) {
  TestFont f;
  f.base = base;
  f.height = height;
  f.row_bytes = row_bytes;
  f.glyphs.assign(std::size_t(256 * height * row_bytes), 0);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < height; ++r) {
      for (int k = 0; k < row_bytes; ++k) f.Glyph(c, r, k) = row_of(c, r, k);
    }
    f.widths[std::size_t(c)] = std::uint8_t(c < 32 ? 0 : width_byte);
  }
  return f;
}

// The text grid's own 8 x 14 glyphs, every printable code 8 pixels wide.
inline TestFont TextGridFont(const std::string& base) {
  return MakeFont(
      base, 14, 1, [](int c, int r, int) { return escp::kTextFont[std::size_t(c)][std::size_t(r)]; }, 9);
}

// A shape file: marker, segment, offset, n, the block and its filler, 0x1A.
inline std::string ShapeFileBytes(int width, int height, std::uint8_t fill, int filler = 0) {
  const int row_bytes = (width + 7) / 8;
  std::string data;
  data += char(width & 0xFF);
  data += char(width >> 8);
  data += char(height & 0xFF);
  data += char(height >> 8);
  for (int r = 0; r < height; ++r) {
    for (int k = 0; k < row_bytes; ++k) {
      std::uint8_t b = fill;
      if (k == row_bytes - 1 && width % 8 != 0) b &= std::uint8_t(0xFF << (8 - width % 8));
      data += char(b);
    }
  }
  data.append(std::size_t(filler), '\0');
  const std::size_t n = data.size();
  std::string file;
  file += char(0xFD);
  file += std::string("\0\xB8\0\0", 4);
  file += char(n & 0xFF);
  file += char(n >> 8);
  return file + data + char(0x1A);
}

inline void WriteFont(const std::filesystem::path& folder, const TestFont& f) {
  WriteFile(folder / (f.base + ".fon"), std::string(f.glyphs.begin(), f.glyphs.end()));
  WriteFile(folder / (f.base + ".brt"), std::string(f.widths.begin(), f.widths.end()));
  WriteFile(folder / (f.base + ".hbs"), ShapeFileBytes(f.sample_width, f.sample_height, f.sample_fill));
}

// A workspace of our own: config.zmb with every path on drive A:, and the
// font folder a:\schrift\ with its marker file "font".
inline std::filesystem::path MakeFontWorkspace(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "a" / "schrift");
  for (const char* folder : {"bilder", "rand", "karten"}) std::filesystem::create_directories(dir / "a" / folder);
  WriteFile(dir / "a" / "schrift" / "font", "");
  WriteFile(dir / "config.zmb",
            "Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
            "Karten\r\na:\\karten\\\r\n\r\nFX\r\n");
  return dir / "a" / "schrift";
}

}  // namespace testing_support
