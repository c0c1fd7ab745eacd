// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-convert's font import in the page: an uploaded TrueType or
// OpenType font is drawn by the browser (the web build has no FreeType) at
// the height asked for, each glyph thresholded into its cell and placed on
// a baseline as font-import places FreeType's; the cells, the widths and
// the three files come from the same code as font-import's.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/key_script.hpp"
#include "programs/common/compose.hpp"
#include "programs/common/files.hpp"
#include "programs/common/font_render.hpp"

namespace {

std::string g_answer;

// Columns of each glyph's ink the page hands over: the widest cell and a
// byte more, so that ink past the cell is seen and cut.
constexpr int kInkColumns = 8 * content::kMaxRowBytes + 8;

}  // namespace

// What the page's drawing needs to know: the widening across for the page's
// pixel shape, the coverage from which a pixel is ink (font-import's for
// smooth drawing), the columns it hands over, the characters to draw for a code
// (choice 0, or the stand-in, choice 1; 0 when there is none), and whether
// the code's glyph sets the size.
extern "C" EMSCRIPTEN_KEEPALIVE double zimbelo_font_aspect() { return content::kPixelAspect; }
extern "C" EMSCRIPTEN_KEEPALIVE int zimbelo_font_ink_level() { return content::FontRequest().ink_level; }
extern "C" EMSCRIPTEN_KEEPALIVE int zimbelo_font_ink_columns() { return kInkColumns; }
extern "C" EMSCRIPTEN_KEEPALIVE int zimbelo_font_sets_size(int code) { return content::SetsTheFontSize(code); }
extern "C" EMSCRIPTEN_KEEPALIVE int zimbelo_font_character(int code, int choice) {
  const char32_t shown = platform::Cp437ToUnicode(static_cast<unsigned char>(code));
  return int(choice == 0 ? shown : content::FontStandIn(shown));
}

// ink: 256 glyphs of height rows of kInkColumns bytes (1: ink), each in its
// cell; widths: each code's advance width, -1 for a code the font lacks;
// clipped: glyphs the page cut at the cell's top or bottom. The font goes
// into folder as STEMHHxW (the stem's last character changed while that
// name is taken). Returns "ok NAME.fon MISSING CLIPPED", or the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zimbelo_import_font(const std::uint8_t* ink, int size, const int* widths,
                                                                int height, int clipped, const char* folder,
                                                                const char* stem, const char* sample) {
  g_answer.clear();
  std::string error;
  if (height < 1 || height > content::kMaxFontHeight ||
      size != 256 * height * kInkColumns || !content::ValidFontStem(stem, error)) {
    g_answer = error.empty() ? "die Höhe muss 1 bis " + std::to_string(content::kMaxFontHeight) + " Zeilen sein"
                             : error;
    return g_answer.c_str();
  }
  const std::filesystem::path dir = folder;
  if (content::CountListedFiles(dir, ".fon") >= content::kMaxListedFiles) {
    g_answer = "a:\\schrift\\ hat schon " + std::to_string(content::kMaxListedFiles) + " Schriften";
    return g_answer.c_str();
  }
  std::vector<content::PlacedGlyph> placed(256);
  for (int c = content::kFirstFontCode; c < 256; ++c) {
    if (widths[c] < 0) continue;
    content::PlacedGlyph& p = placed[std::size_t(c)];
    p.present = true;
    p.width = widths[c];
    const std::uint8_t* cell = ink + std::size_t(c) * std::size_t(height) * kInkColumns;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kInkColumns; ++x) {
        if (cell[y * kInkColumns + x] == 0) continue;
        p.ink.emplace_back(x, y);
        p.ink_right = std::max(p.ink_right, x + 1);
      }
    }
  }
  content::BitmapFont font;
  content::FontReport report;
  if (!content::BuildFont(placed, height, 0, font, report, error)) {
    g_answer = error;
    return g_answer.c_str();
  }
  std::string name = stem, base;
  bool free = false;
  std::error_code ec;
  for (const char last : std::string(1, name.back()) + "123456789") {
    name.back() = last;
    base = content::FontBaseName(name, font.height, font.row_bytes);
    free = !std::filesystem::exists(dir / (base + ".fon"), ec);
    if (free) break;
  }
  if (!free) {
    g_answer = "die Namen " + std::string(stem, 3) + "1 bis " + std::string(stem, 3) + "9 sind vergeben";
    return g_answer.c_str();
  }
  const content::Bitmap strip = content::SampleStrip(font, content::FontSampleLines(sample));
  if (!content::WriteFileAtomic(dir / (base + ".fon"), font.records, error) ||
      !content::WriteFileAtomic(dir / (base + ".brt"), content::WidthFileBytes(font), error) ||
      !content::WriteFileAtomic(dir / (base + ".hbs"), content::SampleFileBytes(strip), error)) {
    g_answer = error;
    return g_answer.c_str();
  }
  g_answer = "ok " + base + ".fon " + std::to_string(report.missing.size()) + " " +
             std::to_string(report.clipped + clipped);
  return g_answer.c_str();
}
