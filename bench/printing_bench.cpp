// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of a whole print run: building every graphics line from the page
// and handing each piece to the printer channel. "Double" is the channel's
// stand-in printer that takes the bytes and drops them (the layout's own
// work); "device" and "file" write to /dev/null through the real targets
// (device: with the status request after every piece). "Preview" is the
// default target: the run read by the printer model, rendered at 360 dpi
// and written as .prn, .pdf and .png.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/printer_channel.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace {

enum Target { kDouble, kDevice, kFile, kPreview };

std::filesystem::path PreviewFolder() { return std::filesystem::temp_directory_path() / "zimbelo_bench_druck"; }

// A card of random ink; the run goes to the target given.
void SetUp(Target target) {
  platform::UseFrontend(platform::HeadlessFrontend(false));
  platform::InstallErrorHandler(screen::ErrorHandler);
  std::mt19937 rng(5);
  for (auto& b : platform::Page()) b = std::uint8_t(rng());
  platform::HostSetup setup;
  setup.printer = target == kDevice    ? "device:/dev/null"
                  : target == kPreview ? "preview:" + PreviewFolder().string()
                                       : "file:/dev/null";
  platform::UseHostSetup(setup);
  std::size_t bytes = 0;
  if (target == kDouble) {
    platform::UsePrinterDouble([bytes](std::span<const std::uint8_t> piece) mutable {
      bytes += piece.size();
      benchmark::DoNotOptimize(bytes);
      return platform::ErrorCode::None;
    });
  } else {
    platform::UsePrinterDouble({});
  }
}

void BM_PosterA4(benchmark::State& state) {
  SetUp(Target(state.range(0)));
  const std::string margin(std::size_t(state.range(1)), ' ');
  for (auto _ : state) printing::PrintPosterA4(margin);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * (2 + 86 * 2 * (3 + state.range(1) + 906) + 3));
  platform::UsePrinterDouble({});
}
BENCHMARK(BM_PosterA4)->ArgNames({"target", "margin"})->Args({kDouble, 0})->Args({kDevice, 0})->Args({kFile, 0})->Args({kDevice, 99});

void BM_MidiCard(benchmark::State& state) {
  SetUp(Target(state.range(0)));
  const std::string margin(std::size_t(state.range(1)), ' ');
  for (auto _ : state) printing::PrintMidiCard(margin);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * (2 + 29 * (3 + state.range(1) + 2527)));
  platform::UsePrinterDouble({});
}
BENCHMARK(BM_MidiCard)->ArgNames({"target", "margin"})->Args({kDouble, 0})->Args({kDevice, 0})->Args({kFile, 0});

// The other layouts, each the whole run to the stand-in printer, or to the
// preview folder (emptied after the benchmark).
struct Layout {
  const char* name;
  void (*print)(const std::string& margin);
};
constexpr Layout kLayouts[] = {
    {"9 pins Poster DIN A4", printing::PrintPosterA4},
    {"24 pins Midi Karte", printing::PrintMidiCard},
    {"9 pins Karte hoch", printing::PrintTallCardPins9},
    {"9 pins Postkarte 4-fach", printing::PrintPostcardPins9},
    {"24 pins Poster DIN A4", printing::PrintPosterA4Pins24},
    {"24 pins Postkarte quer", printing::PrintPostcardAcrossPins24},
    {"24 pins Karte hoch", printing::PrintTallCardPins24},
    {"24 pins Mini Karte", printing::PrintMiniCardPins24},
};

void BM_Layout(benchmark::State& state) {
  const Layout& layout = kLayouts[state.range(0)];
  state.SetLabel(layout.name);
  SetUp(Target(state.range(1)));
  for (auto _ : state) layout.print("");
  platform::UsePrinterDouble({});
  std::error_code ec;
  std::filesystem::remove_all(PreviewFolder(), ec);
}
BENCHMARK(BM_Layout)
    ->ArgNames({"layout", "target"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {kDouble, kPreview}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
