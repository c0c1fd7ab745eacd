// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the printer preview: a print run read by the printer model and
// its sheet laid onto a raster, then written as a PNG, at 360 dpi.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "platform/preview_files.hpp"
#include "escp/render.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kCardWidth = 280, kCardHeight = 344;

// A busy card: a ring, a diagonal, a checkerboard, a solid block, stripes.
bool CardInk(int x, int y) {
  const double r = std::hypot(x - 140, y - 172);
  if (r > 100 && r < 112) return true;
  if (std::abs(x - y) < 2) return true;
  if (x < 40 && y < 40) return true;
  if (y > 200 && y < 260 && x > 30 && x < 110 && ((x / 8) + (y / 8)) % 2 == 0) return true;
  return y > 300 && x % 4 == 0;
}

void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (const int b : bytes) out.push_back(std::uint8_t(b));
}

// The 9-pin poster: 86 bands of 4 card rows, each pixel 3 columns of ESC L
// at 120 dpi and 2 pins, every band struck twice 1/216 inch apart.
Bytes PosterStream() {
  Bytes out;
  Append(out, {27, 'O'});
  for (int y = 0; y < kCardHeight; y += 4) {
    Bytes line(60, 0);
    for (int x = 0; x < kCardWidth; ++x) {
      int b = 0;
      for (int k = 0; k < 4; ++k) {
        if (y + k < kCardHeight && CardInk(x, y + k)) b |= 0xC0 >> (2 * k);
      }
      line.insert(line.end(), 3, std::uint8_t(b));
    }
    for (const int spacing : {1, 23}) {
      Append(out, {27, '3', spacing, 27, 'L', 132, 3});
      out.insert(out.end(), line.begin(), line.end());
      Append(out, {13, 10});
    }
  }
  Append(out, {12, 13, 10});
  return out;
}

// A 24-pin page of bands of 12 card rows, each pixel 2 pins high: with
// mode 40 each pixel is 3 columns at 360 dpi (the Midi card), with mode 39
// the card is enlarged to fill a sheet, 6 columns at 180 dpi and 8 pins.
Bytes TwentyFourPinStream(int mode) {
  const int columns_per_pixel = mode == 40 ? 3 : 6, pins_per_pixel = mode == 40 ? 2 : 8;
  const int rows_per_band = 24 / pins_per_pixel;
  Bytes out;
  Append(out, {27, 'O'});
  for (int y = 0; y < kCardHeight; y += rows_per_band) {
    Bytes line;
    for (int x = 0; x < kCardWidth; ++x) {
      std::uint32_t pins = 0;
      for (int k = 0; k < rows_per_band; ++k) {
        if (y + k < kCardHeight && CardInk(x, y + k)) pins |= ((1u << pins_per_pixel) - 1) << (24 - pins_per_pixel * (k + 1));
      }
      for (int c = 0; c < columns_per_pixel; ++c) {
        line.push_back(std::uint8_t(pins >> 16));
        line.push_back(std::uint8_t(pins >> 8));
        line.push_back(std::uint8_t(pins));
      }
    }
    const int n = kCardWidth * columns_per_pixel;
    Append(out, {27, '3', 24, 27, '*', mode, n & 0xFF, n >> 8});
    out.insert(out.end(), line.begin(), line.end());
    Append(out, {13, 10});
  }
  return out;
}

Bytes StreamFor(int which) {
  if (which == 0) return PosterStream();
  return TwentyFourPinStream(which == 1 ? 40 : 39);
}

escp::Model ModelFor(int which) { return which == 0 ? escp::Model::Pins9 : escp::Model::Pins24; }

const char* NameOf(int which) { return which == 0 ? "9-pin poster" : which == 1 ? "24-pin Midi, ESC * 40" : "24-pin sheet, ESC * 39"; }

void BM_StreamToRaster(benchmark::State& state) {
  const int which = int(state.range(0));
  const Bytes stream = StreamFor(which);
  const escp::Setup setup = escp::DefaultSetup(ModelFor(which));
  std::int64_t dots = 0;
  for (auto _ : state) {
    const escp::Printout out = escp::Interpret(stream, setup);
    const escp::Raster raster = escp::RenderPage(out, out.pages[0], {360, 360});
    benchmark::DoNotOptimize(raster.bits.data());
    dots = std::int64_t(out.pages[0].dots.size());
  }
  state.SetLabel(std::string(NameOf(which)) + ", " + std::to_string(dots) + " dots");
}
BENCHMARK(BM_StreamToRaster)->DenseRange(0, 2)->ArgName("page")->Unit(benchmark::kMillisecond);

void BM_StreamToPng(benchmark::State& state) {
  const int which = int(state.range(0));
  const Bytes stream = StreamFor(which);
  const escp::Setup setup = escp::DefaultSetup(ModelFor(which));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zimbelo-escp-bench.png";
  std::string error;
  for (auto _ : state) {
    const escp::Printout out = escp::Interpret(stream, setup);
    const escp::Raster raster = escp::RenderPage(out, out.pages[0], {360, 360});
    if (!platform::WriteSheetPng(raster, 360, 360, file, error)) state.SkipWithError(error.c_str());
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  state.SetLabel(NameOf(which));
}
BENCHMARK(BM_StreamToPng)->DenseRange(0, 2)->ArgName("page")->Unit(benchmark::kMillisecond);

void BM_ReduceForScreen(benchmark::State& state) {
  const Bytes stream = PosterStream();
  const escp::Printout out = escp::Interpret(stream, escp::DefaultSetup(escp::Model::Pins9));
  const escp::Raster raster = escp::RenderPage(out, out.pages[0], {360, 360});
  for (auto _ : state) {
    const escp::Raster small = escp::ReduceForScreen(raster, 360, 360);
    benchmark::DoNotOptimize(small.bits.data());
  }
}
BENCHMARK(BM_ReduceForScreen)->Unit(benchmark::kMillisecond);

}  // namespace
