// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of banners: a banner of 20 letters set, its ESC/P run built and
// sent to the print preview, which reads it with the printer model and
// writes the 12-inch sheets of fanfold paper as PNGs and one PDF.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/frontend.hpp"
#include "platform/platform.hpp"
#include "printing/banner.hpp"

namespace {

namespace fs = std::filesystem;

// A bold face of 36 rows: every glyph 20 columns of stems and bars, which
// of them drawn by the bits of its code, about as much ink as real letters.
printing::BannerFont BoldFont() {
  printing::BannerFont font;
  font.height = 36;
  font.row_bytes = 3;
  font.records.assign(256 * 36 * 3, 0);
  for (int c = 33; c < 256; ++c) {
    font.widths[std::size_t(c)] = 22;
    for (int row = 0; row < 36; ++row) {
      for (int column = 0; column < 20; ++column) {
        const bool stem = (column < 5 && (c & 1)) || (column >= 15 && (c & 2)) || (column >= 8 && column < 12 && (c & 4));
        const bool bar = (row < 5 && (c & 8)) || (row >= 16 && row < 21 && (c & 16)) || (row >= 31 && (c & 32));
        if (stem || bar) {
          font.records[(std::size_t(c) * 36 + std::size_t(row)) * 3 + std::size_t(column / 8)] |=
              std::uint8_t(0x80 >> (column % 8));
        }
      }
    }
  }
  font.widths[' '] = 12;
  return font;
}

void BM_Banner20LettersToPreview(benchmark::State& state) {
  const printing::BannerFont font = BoldFont();
  const fs::path dir = fs::temp_directory_path() / ("zimbelo-banner-bench-" + std::to_string(::getpid()));
  platform::HostSetup setup;
  setup.printer = "preview:" + dir.string();
  platform::UseHostSetup(setup);
  printing::BannerOptions options;
  options.pins = state.range(0) == 24 ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine;
  for (auto _ : state) {
    const auto banner = printing::ComposeBanner("Frohe Weihnachten 26", font, options);
    printing::PrintBanner(*banner);
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  platform::UseHostSetup({});
}
BENCHMARK(BM_Banner20LettersToPreview)->Arg(9)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
