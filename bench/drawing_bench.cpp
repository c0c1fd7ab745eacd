// Speed of the drawing tools on the card: each must finish well within a
// frame (16 ms), since a key press draws at once.
#include <benchmark/benchmark.h>

#include "screen/raster.hpp"
#include "screen/screen_page.hpp"

namespace {

// A fill of the whole empty card: every one of its 96,320 pixels.
void BM_FillWholeCard(benchmark::State& state) {
  const screen::Raster empty = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
  for (auto _ : state) {
    screen::Raster card = empty;
    screen::RasterFill(card, {140, 172}, 1);
    benchmark::DoNotOptimize(card.data());
  }
}
BENCHMARK(BM_FillWholeCard)->Unit(benchmark::kMicrosecond);

// An ellipse as large as the card, outlined and filled.
void BM_EllipseOfTheCard(benchmark::State& state) {
  const bool filled = state.range(0) != 0;
  screen::Raster card = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
  for (auto _ : state) {
    screen::RasterEllipse(card, {139, 171}, 139, 171, 1, filled);
    benchmark::DoNotOptimize(card.data());
  }
}
BENCHMARK(BM_EllipseOfTheCard)->Arg(0)->Arg(1)->ArgName("filled")->Unit(benchmark::kMicrosecond);

}  // namespace
