// What the card's undo history costs: the card taken and compared where a
// step ends, a step back and forward, the memory it keeps, and keeping it
// in the workspace after a change.
#include <benchmark/benchmark.h>

#include "bench/bench_workspace.hpp"
#include "platform/frontend.hpp"
#include "platform/platform.hpp"
#include "screen/card_history.hpp"
#include "screen/screen_page.hpp"

namespace {

void FillCard() {
  auto& page = platform::Page();
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::uint8_t(i * 37 + 11);
}

void FlipPixel(int x, int y) { screen::SetPixel(3 + x % 280, y, 1 - screen::ReadPixel(3 + x % 280, y)); }

// A function that changed one pixel: the main loop's work around it.
void BM_CardHistoryAroundAChange(benchmark::State& state) {
  FillCard();
  screen::ForgetCardHistory();
  int x = 0;
  for (auto _ : state) {
    screen::StartCardStep();
    FlipPixel(x++, 100);
    screen::CardStepDone();
  }
  state.counters["history_bytes"] = double(screen::CardHistoryBytes());
}
BENCHMARK(BM_CardHistoryAroundAChange);

// A function that left the card as it was: taken and compared, no step.
void BM_CardHistoryNoChange(benchmark::State& state) {
  FillCard();
  screen::ForgetCardHistory();
  for (auto _ : state) {
    screen::StartCardStep();
    screen::CardStepDone();
  }
}
BENCHMARK(BM_CardHistoryNoChange);

void FillHistory() {
  screen::ForgetCardHistory();
  for (std::size_t k = 0; k < screen::kCardHistorySteps; ++k) {
    screen::StartCardStep();
    FlipPixel(int(k), 50);
    screen::CardStepDone();
  }
}

// Ctrl+Z then Ctrl+Y with a full history.
void BM_UndoThenRedo(benchmark::State& state) {
  FillCard();
  FillHistory();
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen::UndoCardChange());
    benchmark::DoNotOptimize(screen::RedoCardChange());
  }
  state.counters["history_bytes"] = double(screen::CardHistoryBytes());
}
BENCHMARK(BM_UndoThenRedo);

// The history file of a full history: the card of noise (the worst case
// for the packing) or a card with a drawing on blank paper (the usual).
void BM_EncodeFullHistory(benchmark::State& state) {
  platform::Page().fill(0);
  if (state.range(0) != 0) FillCard();
  for (int y = 20; y < 120; ++y) screen::DrawLine(20, y, 200, y, 1);
  FillHistory();
  std::deque<screen::CardImage> steps;
  for (std::size_t k = 0; k < screen::kCardHistorySteps; ++k) steps.push_back(screen::TakeCard());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto file = screen::EncodeCardHistory(steps, screen::TakeCard());
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFullHistory)->Arg(0)->Arg(1);

// A change with keeping on: the step, the file encoded and written beside
// config.zmb through the temporary file and the rename (with its sync).
void BM_StepKeptInTheWorkspace(benchmark::State& state) {
  bench::BenchWorkspace ws;
  platform::HostSetup setup = platform::CurrentHostSetup();
  setup.keep_history = true;
  platform::UseHostSetup(setup);
  platform::Page().fill(0);
  if (state.range(0) != 0) FillCard();
  FillHistory();
  int x = 0;
  for (auto _ : state) {
    screen::StartCardStep();
    FlipPixel(x++, 200);
    screen::CardStepDone();
  }
}
BENCHMARK(BM_StepKeptInTheWorkspace)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
