// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the page operations that run on every move and every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/frontend.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"

namespace {

void FillPattern() {
  auto& page = platform::Page();
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::uint8_t(i * 37 + 11);
}

// A full-card block (280 x 344) put at the card's place, x = 3 (bit offset 3).
void BM_PutBlockFullCard(benchmark::State& state) {
  FillPattern();
  auto& buffer = screen::Shared().BlockBuffer;
  screen::GetBlock(3, 2, 282, 345, buffer);
  const auto action = static_cast<screen::Action>(state.range(0));
  for (auto _ : state) {
    screen::PutBlock(3, 2, buffer, action);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PutBlockFullCard)->DenseRange(0, 4)->ArgName("action");

void BM_GetBlockFullCard(benchmark::State& state) {
  FillPattern();
  auto& buffer = screen::Shared().BlockBuffer;
  for (auto _ : state) {
    screen::GetBlock(3, 2, 282, 345, buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GetBlockFullCard);

void BM_PageToTexture(benchmark::State& state) {
  FillPattern();
  std::vector<std::uint32_t> pixels(std::size_t(platform::kPageWidth) * platform::kPageHeight);
  const platform::Palette palette = platform::PaletteFor(platform::Tint::Amber);
  for (auto _ : state) {
    platform::PageToPixels(platform::Page(), palette, pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageToTexture);

}  // namespace
