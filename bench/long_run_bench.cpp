// Long runs through the printer model and the preview's writers alone: one
// 9-pin postcard's run (the starter disk's p-ostern.eps, lettered, as
// zimbelo-serie sends it) sent N times as one run. "model" only feeds the
// printer and takes its finished sheets; "preview" writes the whole
// preview (.prn, a PNG a sheet, the PDF) into a scratch folder. The peak
// counter is the process's largest resident set so far, in MiB (it never
// goes down: run one size alone to see its own).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_workspace.hpp"
#include "cards/series.hpp"
#include "config/config.hpp"
#include "escp/model.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/preview_files.hpp"
#include "platform/printer_channel.hpp"
#include "platform/workspace.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace {

namespace fs = std::filesystem;

fs::path Scratch() { return fs::temp_directory_path() / "zimbelo_bench_long_run"; }

// The pieces of one postcard's run, made once.
const std::vector<std::vector<std::uint8_t>>& PostcardPieces() {
  static const std::vector<std::vector<std::uint8_t>> pieces = [] {
    std::vector<std::vector<std::uint8_t>> out;
    std::string error;
    fs::remove_all(Scratch());
    if (!bench::StartDesigner(Scratch() / "ws", "", error)) return out;
    platform::UsePrinterDouble([&](std::span<const std::uint8_t> piece) {
      out.emplace_back(piece.begin(), piece.end());
      return platform::ErrorCode::None;
    });
    const cards::SenderAnswers sender{"030", "1234567", "Otto Sender", "Am Bach 3", "", "12345", "Dorf"};
    cards::BookAddress a;
    a.number = 2;
    a.name = "Erika Muster";
    a.street = "Heidestr. 1";
    a.postcode = "10000";
    a.town = "K\xC3\xB6ln";
    cards::PutCardFile("a:\\karten\\p-ostern.eps");
    cards::DrawAddressBlock(cards::AddressBlock::Sender, sender);
    cards::DrawAddressBlock(cards::AddressBlock::Recipient, cards::SeriesCardFor(a).answers);
    screen::DrawCardFrame(0);
    printing::PrintPostcardPins9("");
    platform::UsePrinterDouble({});
    fs::remove_all(Scratch());
    return out;
  }();
  return pieces;
}

double PeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_ModelOfPostcards(benchmark::State& state) {
  const auto& pieces = PostcardPieces();
  if (pieces.empty()) {
    state.SkipWithError("no postcard run");
    return;
  }
  std::size_t sheets = 0;
  for (auto _ : state) {
    escp::Printer printer = escp::PowerOn(escp::DefaultSetup(escp::Model::Pins9));
    sheets = 0;
    for (int card = 0; card < state.range(0); ++card) {
      for (const auto& piece : pieces) {
        escp::Feed(printer, piece);
        sheets += escp::TakeFinishedPages(printer).size();
      }
    }
    sheets += escp::Finish(std::move(printer)).pages.size();
  }
  state.counters["sheets"] = double(sheets);
  state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ModelOfPostcards)->ArgName("cards")->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PreviewOfPostcards(benchmark::State& state) {
  const auto& pieces = PostcardPieces();
  if (pieces.empty()) {
    state.SkipWithError("no postcard run");
    return;
  }
  const fs::path dir = Scratch() / "druck";
  platform::PreviewFiles files;
  for (auto _ : state) {
    fs::remove_all(dir);
    std::string error;
    const platform::PreviewRunPtr run = platform::StartPreview(escp::DefaultSetup(escp::Model::Pins9), dir, false, error);
    bool ok = run != nullptr;
    for (int card = 0; ok && card < state.range(0); ++card) {
      for (const auto& piece : pieces) ok = ok && platform::FeedPreview(*run, piece, error);
    }
    if (!ok || !platform::FinishPreview(*run, files, error)) state.SkipWithError(error.c_str());
  }
  state.counters["sheets"] = double(files.pngs.size());
  state.counters["peak_MiB"] = PeakMiB();
  fs::remove_all(Scratch());
}
BENCHMARK(BM_PreviewOfPostcards)->ArgName("cards")->Arg(10)->Arg(100)->Arg(1000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
