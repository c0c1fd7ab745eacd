// SPDX-License-Identifier: GPL-3.0-or-later
// What the card's undo history costs: the card taken before a function and
// compared after it, a step back and forward, and the memory it keeps.
#include <benchmark/benchmark.h>

#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "shell/shell.hpp"

namespace {

void FillCard() {
  auto& page = platform::Page();
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::uint8_t(i * 37 + 11);
}

// A function that changed one pixel: the main loop's work around it.
void BM_CardHistoryAroundAChange(benchmark::State& state) {
  FillCard();
  shell::ForgetCardHistory();
  int x = 0;
  for (auto _ : state) {
    shell::CardImage before = shell::TakeCard();
    screen::SetPixel(3 + x, 100, 1 - screen::ReadPixel(3 + x, 100));
    x = (x + 1) % 280;
    shell::NoteCardChange(std::move(before));
  }
  state.counters["history_bytes"] = double(shell::CardHistoryBytes());
}
BENCHMARK(BM_CardHistoryAroundAChange);

// A function that left the card as it was: taken and compared, no step.
void BM_CardHistoryNoChange(benchmark::State& state) {
  FillCard();
  shell::ForgetCardHistory();
  for (auto _ : state) shell::NoteCardChange(shell::TakeCard());
}
BENCHMARK(BM_CardHistoryNoChange);

// Ctrl+Z then Ctrl+Y with a full history.
void BM_UndoThenRedo(benchmark::State& state) {
  FillCard();
  shell::ForgetCardHistory();
  for (std::size_t k = 0; k < shell::kCardHistorySteps; ++k) {
    shell::CardImage before = shell::TakeCard();
    screen::SetPixel(3 + int(k), 50, 1 - screen::ReadPixel(3 + int(k), 50));
    shell::NoteCardChange(std::move(before));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell::UndoCardChange());
    benchmark::DoNotOptimize(shell::RedoCardChange());
  }
  state.counters["history_bytes"] = double(shell::CardHistoryBytes());
}
BENCHMARK(BM_UndoThenRedo);

}  // namespace
