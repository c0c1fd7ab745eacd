// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the file operations every function uses: finding a DOS name in
// a folder (each component is looked for among all the folder's names, so
// that case twins always mean the same file), saving a card-sized file
// (which first clears the folder of stale temporary files) and writing a
// listing, in folders of the size a card disk has and far beyond.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_workspace.hpp"
#include "platform/platform.hpp"

namespace {

namespace fs = std::filesystem;

// A workspace whose a:\bilder holds `count` picture files.
struct BenchFolder : bench::BenchWorkspace {
  explicit BenchFolder(int count) {
    for (int i = 0; i < count; ++i) std::ofstream(Pictures() / ("bild" + std::to_string(i) + ".shp")) << "x";
  }
};

void BM_OpenAndClose(benchmark::State& state) {
  BenchFolder folder(int(state.range(0)));
  for (auto _ : state) {
    platform::OpenFile("a:\\bilder\\BILD7.SHP", platform::FileMode::Binary);
    platform::CloseFile();
  }
}
BENCHMARK(BM_OpenAndClose)->Arg(35)->Arg(1000);

void BM_SaveCardSizedFile(benchmark::State& state) {
  BenchFolder folder(int(state.range(0)));
  const std::vector<std::uint8_t> bytes(12392, 0x55);
  for (auto _ : state) {
    platform::OpenFile("a:\\bilder\\karte.eps", platform::FileMode::Output);
    platform::WriteBytes(bytes);
    platform::CloseFile();
  }
}
BENCHMARK(BM_SaveCardSizedFile)->Arg(35)->Arg(1000);

void BM_WriteListing(benchmark::State& state) {
  BenchFolder folder(int(state.range(0)));
  for (auto _ : state) platform::WriteListing("a:\\bilder\\", "*.shp", "bild.dir");
}
BENCHMARK(BM_WriteListing)->Arg(35)->Arg(1000);

}  // namespace
