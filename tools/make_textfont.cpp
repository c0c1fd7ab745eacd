// Builds the 8 x 14 code page 437 table of the text grid from two console
// fonts: a code page 865 font in DOS order (256 glyphs) and a larger font
// with a Unicode table. Code page 865 differs from 437 only at 155, 157 and
// 175; those three glyphs are taken from the second font by their Unicode
// code points. Writes a C++ source with the table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct ConsoleFont {
  int glyph_count = 0;
  int height = 0;
  std::vector<std::uint8_t> glyphs;        // glyph_count * height bytes
  std::map<std::uint32_t, int> by_unicode;  // code point -> glyph
};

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

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table.
std::uint32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  std::uint32_t c = b[at++];
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (more > 0) c &= (0x3F >> more);
  while (more-- > 0 && at < b.size()) c = (c << 6) | (b[at++] & 0x3F);
  return c;
}

bool Parse(const std::vector<std::uint8_t>& b, ConsoleFont& font) {
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const int mode = b[2];
    font.height = b[3];
    font.glyph_count = (mode & 1) ? 512 : 256;
    const std::size_t size = std::size_t(font.glyph_count) * font.height;
    if (b.size() < 4 + size) return false;
    font.glyphs.assign(b.begin() + 4, b.begin() + 4 + long(size));
    if (mode & 6) {
      std::size_t at = 4 + size;
      for (int g = 0; g < font.glyph_count && at + 1 < b.size(); ++g) {
        while (at + 1 < b.size()) {
          const std::uint32_t u = b[at] | (b[at + 1] << 8);
          at += 2;
          if (u == 0xFFFF) break;
          if (u != 0xFFFE) font.by_unicode.emplace(u, g);
        }
      }
    }
    return true;
  }
  if (b.size() >= 32 && Le32(b, 0) == 0x864ab572u) {
    const std::uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
    const std::uint32_t bytes = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    if (width != 8 || bytes != height) return false;
    font.glyph_count = int(count);
    font.height = int(height);
    const std::size_t size = std::size_t(count) * bytes;
    if (b.size() < header + size) return false;
    font.glyphs.assign(b.begin() + header, b.begin() + long(header + size));
    if (flags & 1) {
      std::size_t at = header + size;
      for (std::uint32_t g = 0; g < count && at < b.size(); ++g) {
        while (at < b.size() && b[at] != 0xFF) {
          if (b[at] == 0xFE) { ++at; continue; }
          font.by_unicode.emplace(NextUtf8(b, at), int(g));
        }
        ++at;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_textfont CP865-8x14.psf.gz UNICODE-8x14.psf.gz OUT.cpp\n");
    return 2;
  }
  ConsoleFont dos, uni;
  if (!Parse(ReadGzip(argv[1]), dos) || dos.height != 14 || dos.glyph_count < 256) {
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
  std::fprintf(out, "#include \"screen/text_font.hpp\"\n\nnamespace screen {\n\n");
  std::fprintf(out, "const std::array<std::array<std::uint8_t, kGlyphRows>, 256> kTextFont = {{\n");
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "  {{");
    for (int row = 0; row < 14; ++row) std::fprintf(out, "%s0x%02X", row ? ", " : "", table[code * 14 + row]);
    std::fprintf(out, "}},  // %d\n", code);
  }
  std::fprintf(out, "}};\n\n}  // namespace screen\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
