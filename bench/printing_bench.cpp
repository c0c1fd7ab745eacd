// Speed of a whole print run: building every graphics line from the page
// and handing each piece to the printer channel. "Double" is the channel's
// stand-in printer that takes the bytes and drops them (the layout's own
// work); "device" and "file" write to /dev/null through the real targets
// (device: with the status request after every piece).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/printer_channel.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "shell/shell.hpp"

namespace {

enum Target { kDouble, kDevice, kFile };

// A card of random ink; the run goes to the target given.
void SetUp(Target target) {
  platform::UseFrontend(platform::HeadlessFrontend(false));
  platform::InstallErrorHandler(shell::ErrorHandler);
  std::mt19937 rng(5);
  for (auto& b : platform::Page()) b = std::uint8_t(rng());
  platform::HostSetup setup;
  setup.printer = target == kDevice ? "device:/dev/null" : "file:/dev/null";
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

}  // namespace
