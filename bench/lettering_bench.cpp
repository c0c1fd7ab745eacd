// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of glyph output: one glyph from its font file into the staging
// cell, and a whole line of 35 characters composed in the preview.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_workspace.hpp"
#include "config/config.hpp"
#include "lettering/font_file.hpp"
#include "lettering/text_line.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "escp/text_font.hpp"
#include "screen/ui.hpp"

namespace {

// A workspace whose font folder holds "sys-14x1": the text grid's glyphs,
// 8 pixels each.
struct FontFolder : bench::BenchWorkspace {
  FontFolder() {
    if (root.empty()) return;
    const std::filesystem::path fonts = root / "a" / "schrift";
    std::filesystem::create_directories(fonts);
    std::ofstream fon(fonts / "sys-14x1.fon", std::ios::binary);
    for (const auto& glyph : escp::kTextFont) fon.write(reinterpret_cast<const char*>(glyph.data()), 14);
    std::ofstream brt(fonts / "sys-14x1.brt", std::ios::binary);
    brt << std::string(256, char(9));
    fon.close();
    brt.close();
    screen::CreateSharedArrays();
    screen::ConfigEntry(screen::kFontPath) = "a:\\schrift\\";
  }
};

lettering::Font SystemFont() {
  lettering::Font font;
  font.file = {"a:\\schrift\\sys-14x1.fon", 14, 1};
  lettering::LoadWidths("a:\\schrift\\sys-14x1.brt", font.widths);
  return font;
}

void BM_DrawGlyph(benchmark::State& state) {
  FontFolder folder;
  const lettering::Font font = SystemFont();
  for (auto _ : state) {
    lettering::DrawGlyph(font.file, 'A', lettering::kStagingX, lettering::kStagingY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawGlyph);

// 35 characters of 8 pixels: the longest line, 280 pixels.
void BM_ComposeLine35(benchmark::State& state) {
  FontFolder folder;
  const lettering::Font font = SystemFont();
  const std::string text = "Herzliche Gruesse vom Bodensee 1993";
  for (auto _ : state) {
    lettering::LineWidth() = 0;
    int p = 1;
    for (char c : text) lettering::AddCharacter(font, p, static_cast<unsigned char>(c));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ComposeLine35);

}  // namespace
