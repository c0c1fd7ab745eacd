// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts: a base name of eight characters that carries the glyph size, and
// three files on the font path with that base name: the glyph records
// (".fon"), the advance widths (".brt") and a sample picture (".hbs").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/ui.hpp"

namespace lettering {

constexpr int kCodeCount = 256;
constexpr std::size_t kBaseNameLength = 8;
constexpr const char* kFontExtension = ".fon";
constexpr const char* kWidthExtension = ".brt";
constexpr const char* kSampleExtension = ".hbs";

// Hints shown by the error handler after a failed file step.
using screen::kFontFileHint;
constexpr const char* kGlyphHint = "Schrift Font fehlt";

// Where DrawGlyph stages every glyph before it is copied into the line.
constexpr int kStagingX = 304;
constexpr int kStagingY = 18;
// Where the sample of the highlighted font is put in the font list.
constexpr int kSampleX = 362;
constexpr int kSampleY = 294;

// The glyph cell a base name carries: H rows in characters 5 and 6, W
// bytes a row in character 8, all decimal digits.
struct GlyphSize {
  int height = 0;     // H, 1 to 99
  int row_bytes = 0;  // W, 1 to 9
};
// Nothing unless the name has its eight characters, the size characters
// are digits, and neither H nor W is 0.
std::optional<GlyphSize> GlyphSizeOf(std::string_view base_name);

// A font's glyph file, by its DOS name, and the size of its cells.
struct FontFile {
  std::string name;
  int height = 0;
  int row_bytes = 0;
};

// Byte position of the record of a code; 32-bit, as 255 x 99 x 9 needs.
constexpr std::int32_t RecordOffset(int code, int height, int row_bytes) {
  return std::int32_t{code} * std::int32_t{height} * std::int32_t{row_bytes};
}

// Writes the glyph record of code into the page memory, whole bytes, so
// that the cell's top-left pixel is (x, y); x is a multiple of 8 and the
// cell lies on the page. Opens, reads and closes the glyph file. A record
// cut short by the end of the file stores the bytes that are there and
// then fails.
void DrawGlyph(const FontFile& font, int code, int x, int y);

// The advance widths: byte c holds w(c) + 1. A short width file keeps
// only the bytes it has; looking up a code past them fails.
struct WidthTable {
  std::array<std::uint8_t, kCodeCount> bytes{};
  int stored = 0;
};
// Reads the first 256 bytes of a width file (fewer when it is shorter).
void LoadWidths(const std::string& dos_name, WidthTable& table);
// w(c): byte c minus 1, and 0 for the bytes 0 and 1.
int AdvanceWidth(const WidthTable& table, int code);

// File names on the font path: path + base name + extension.
std::string FontFileName(const std::string& base_name, const char* extension);

}  // namespace lettering
