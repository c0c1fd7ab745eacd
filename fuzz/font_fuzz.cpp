// Fonts: any bytes as the glyph records (".fon") and the width table
// (".brt") of a font whose size the first bytes choose; a line is typed in
// it, characters are taken back, and the line is moved over the card.
#include <cstdio>

#include "fuzz_support.hpp"
#include "lettering/font_file.hpp"
#include "lettering/text_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  const int height = 1 + in.Byte() % 99;
  const int row_bytes = 1 + in.Byte() % 9;
  const std::uint8_t name_bytes[8] = {in.Byte(), in.Byte(), in.Byte(), in.Byte(),
                                      in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  std::size_t glyph_bytes = std::size_t(in.Byte()) << 8;
  glyph_bytes |= in.Byte();
  std::vector<std::uint8_t> codes(in.Byte() % 48);
  for (auto& c : codes) c = in.Byte();
  const auto glyphs = in.Take(glyph_bytes * 8);  // up to the 229,376 bytes of 256 records of 99 x 9
  const auto widths = in.bytes;

  // Any eight characters as a base name: a size only from digits.
  const std::string any_name(reinterpret_cast<const char*>(name_bytes), 8);
  if (const auto any = lettering::GlyphSizeOf(any_name)) {
    Check(any->height >= 1 && any->height <= 99 && any->row_bytes >= 1 && any->row_bytes <= 9,
          "a glyph size out of its range");
  }

  Workspace& ws = Fresh();
  char base[9];
  std::snprintf(base, sizeof base, "fzz-%02dx%d", height, row_bytes);
  Workspace::Write(ws.schrift / (std::string(base) + ".fon"), glyphs);
  Workspace::Write(ws.schrift / (std::string(base) + ".brt"), widths);
  const auto cell = lettering::GlyphSizeOf(base);
  Check(cell && cell->height == height && cell->row_bytes == row_bytes, "the size a base name carries");

  lettering::Font font;
  font.file = {lettering::FontFileName(base, lettering::kFontExtension), height, row_bytes};
  if (Run([&] { lettering::LoadWidths(lettering::FontFileName(base, lettering::kWidthExtension), font.widths); }) !=
      End::Done) {
    return 0;
  }
  Check(font.widths.stored == int(std::min<std::size_t>(widths.size(), 256)), "the width table holds a wrong count");

  PatternPage();
  const auto card = PageOutside(0, 0, 287, screen::kPageHeight - 1);
  // Typing: a code below 32 takes the last character back.
  int p = 1;
  lettering::LineWidth() = 0;
  for (const std::uint8_t c : codes) {
    const End end = Run([&] {
      if (c < 32) {
        if (p > 1) lettering::DeleteCharacter(font, p);
      } else {
        lettering::AddCharacter(font, p, c);
      }
    });
    if (end != End::Done) return 0;
    Check(p >= 1 && p <= lettering::kMaxCharacters + 1, "more characters in the line than it holds");
    Check(lettering::LineWidth() >= 0 && lettering::LineWidth() <= lettering::kMaxLineWidth,
          "a line wider than the card");
  }
  // Nothing of the typing reaches the card.
  Check(PageOutside(0, 0, 287, screen::kPageHeight - 1) == card, "typing changed the card");
  return 0;
}
