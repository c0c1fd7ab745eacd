// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of F2's work: loading a page of fifteen pictures from a file, and
// one move of a picture over the card (restore, take, put), which must
// cost far less than the tenth of a second each move pauses.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_workspace.hpp"
#include "pictures/picture_file.hpp"
#include "pictures/picture_placement.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace {

namespace fs = std::filesystem;

// A workspace with one picture file of `count` pictures.
struct BenchFolder : bench::BenchWorkspace {
  explicit BenchFolder(int count) {
    std::string bytes(4, '\0');
    for (int i = 0; i < count * 577; ++i) bytes.push_back(char(i * 37 + 11));
    std::ofstream(Pictures() / "tiere.shp", std::ios::binary) << bytes;
  }
};

void BM_LoadPictureFilePage(benchmark::State& state) {
  BenchFolder folder(30);
  pictures::WriteSlotTable();
  std::int32_t first = 0;
  for (auto _ : state) {
    pictures::LoadPage("a:\\bilder\\tiere.shp", first, 29);
    first = 15 - first;  // both pages in turn
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadPictureFilePage)->Unit(benchmark::kMicrosecond);

// One move as the placement loop makes it, across the whole card and at
// every bit offset.
void BM_PlacementMove(benchmark::State& state) {
  auto& page = platform::Page();
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::uint8_t(i * 53 + 7);
  pictures::WriteSlotTable();
  auto& picture = screen::Shared().BlockBuffer;
  auto& background = screen::Shared().BackgroundBuffer;
  screen::GetBlock(328, 20, 328 + 87, 20 + 51, picture);
  pictures::Placement at;
  screen::GetBlock(at.x, at.y, at.x + 87, at.y + 51, background);
  screen::PutBlock(at.x, at.y, picture, screen::Action::Or);
  int code = screen::key::Right;
  for (auto _ : state) {
    screen::PutBlock(at.x, at.y, background, screen::Action::Pset);
    if (at.x >= pictures::kPlacementRight) code = screen::key::Left;
    if (at.x <= pictures::kPlacementLeft) code = screen::key::Right;
    at.step = 0;
    pictures::MovePlacement(at, code);
    screen::GetBlock(at.x, at.y, at.x + 87, at.y + 51, background);
    screen::PutBlock(at.x, at.y, picture, screen::Action::Or);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlacementMove)->Unit(benchmark::kMicrosecond);

}  // namespace
