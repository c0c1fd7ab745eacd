// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts: any bytes as the glyph records (".fon") and the width table
// (".brt") of a font whose size the first bytes choose. F3 takes the font
// from the list, a line is typed in it (control codes take characters
// back), moved over the card and fixed there.
#include <cstdio>

#include "fuzz_support.hpp"
#include "lettering/font_file.hpp"
#include "lettering/lettering.hpp"

namespace {

constexpr const char* kMoveKeys[] = {"UP", "DOWN", "LEFT", "RIGHT", "IDLE"};

// A sample of 280 x 52 pixels, as the capture writes them.
std::vector<std::uint8_t> Sample() {
  std::vector<std::uint8_t> file = {0xFD, 0, 0, 0, 0, 0xD0, 0x07};  // n = 2000
  std::vector<std::uint8_t> data(2000, 0x55);
  data[0] = 280 & 0xFF, data[1] = 280 >> 8, data[2] = 52, data[3] = 0;
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(0x1A);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  const int height = 1 + in.Byte() % 99;
  const int row_bytes = 1 + in.Byte() % 9;
  std::string any_name;
  for (int i = 0; i < 8; ++i) any_name.push_back(char(in.Byte()));
  std::string keys = "CR ";
  for (int i = in.Byte() % 40; i > 0; --i) {
    const std::uint8_t c = in.Byte();
    keys += c < 32 ? "BS " : "ALT+" + std::to_string(c) + " ";
  }
  keys += "CR ";
  for (int i = in.Byte() % 24; i > 0; --i) keys += std::string(kMoveKeys[in.Byte() % std::size(kMoveKeys)]) + " ";
  keys += "CR ESC ESC";
  std::size_t glyph_bytes = std::size_t(in.Byte()) << 8;
  glyph_bytes |= in.Byte();
  const auto glyphs = in.Take(glyph_bytes * 4);  // up to 262,140 bytes: 256 records of 99 x 9 fit
  const auto widths = in.bytes;

  // Any eight characters as a base name: a size only from digits.
  if (const auto any = lettering::GlyphSizeOf(any_name)) {
    Check(any->height >= 1 && any->height <= 99 && any->row_bytes >= 1 && any->row_bytes <= 9,
          "a glyph size out of its range");
  }

  Workspace& ws = Fresh();
  for (const auto& old : fs::directory_iterator(ws.schrift)) {
    if (old.path().filename() != "font") fs::remove(old.path());
  }
  char base[16];
  std::snprintf(base, sizeof base, "fzz-%02dx%d", height, row_bytes);
  Workspace::Write(ws.schrift / (std::string(base) + ".fon"), glyphs);
  Workspace::Write(ws.schrift / (std::string(base) + ".brt"), widths);
  Workspace::Write(ws.schrift / (std::string(base) + ".hbs"), Sample());
  const auto cell = lettering::GlyphSizeOf(base);
  Check(cell && cell->height == height && cell->row_bytes == row_bytes, "the size a base name carries");

  PatternPage();
  screen::DrawCardFrame();
  const auto frame = CardFramePixels();
  UseKeys(keys);
  Run([] { lettering::Lettering(); });
  // The line stays inside the card: the frame around it is as it was.
  Check(CardFramePixels() == frame, "lettering reached the card frame");
  return 0;
}
