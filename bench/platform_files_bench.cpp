// Speed of the file operations every function uses: finding a DOS name in
// a folder (each component is looked for among all the folder's names, so
// that case twins always mean the same file), saving a card-sized file
// (which first clears the folder of stale temporary files) and writing a
// listing, in folders of the size a card disk has and far beyond.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/platform.hpp"
#include "screen/ui.hpp"

namespace {

namespace fs = std::filesystem;

// A workspace whose a:\bilder holds `count` picture files.
struct BenchFolder {
  explicit BenchFolder(int count) {
    std::string pattern = (fs::temp_directory_path() / "zimbelo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    fs::create_directories(root / "a" / "bilder");
    for (int i = 0; i < count; ++i) std::ofstream(root / "a" / "bilder" / ("bild" + std::to_string(i) + ".shp")) << "x";
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::HostSetup setup;
    setup.workdir = root;
    platform::UseHostSetup(setup);
    platform::InstallErrorHandler(screen::ErrorHandler);
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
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
