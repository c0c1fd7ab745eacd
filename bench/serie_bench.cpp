// Speed of a series of postcards: 100 addresses, each card loaded, lettered
// with the sender and its recipient and laid out as the 9-pin "Postkarte".
// "Double" is the channel's stand-in printer that drops the bytes (the
// labelling and the building of the stream); "preview" is the default
// target, which also renders every sheet and writes its PDF and PNGs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_workspace.hpp"
#include "cards/series.hpp"
#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/printer_channel.hpp"
#include "platform/workspace.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace {

namespace fs = std::filesystem;

enum Target { kDouble, kPreview };

fs::path Scratch() { return fs::temp_directory_path() / "zimbelo_bench_serie"; }

std::vector<cards::SeriesCard> Addresses() {
  std::vector<cards::SeriesCard> cards;
  for (int i = 0; i < 100; ++i) {
    const cards::BookAddress a{i + 2, "Erika Mustermann " + std::to_string(i), "", "Heidestr. " + std::to_string(i),
                               std::to_string(10000 + i), "K\xC3\xB6ln", {}, {}};
    cards.push_back(cards::SeriesCardFor(a));
  }
  return cards;
}

void BM_Series100(benchmark::State& state) {
  fs::remove_all(Scratch());
  std::string error;
  if (!bench::StartDesigner(Scratch() / "ws", "preview:" + (Scratch() / "druck").string(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (state.range(0) == kDouble) {
    platform::UsePrinterDouble([](std::span<const std::uint8_t>) { return platform::ErrorCode::None; });
  }
  const std::vector<cards::SeriesCard> series = Addresses();
  const cards::SenderAnswers sender{"030", "1234567", "Otto Sender", "Am Bach 3", "", "12345", "Dorf"};
  for (auto _ : state) {
    printing::BeginSeries(platform::PrinterPins::Nine);
    for (const cards::SeriesCard& card : series) {
      cards::PutCardFile("a:\\karten\\p-ostern.eps");
      cards::DrawAddressBlock(cards::AddressBlock::Sender, sender);
      cards::DrawAddressBlock(cards::AddressBlock::Recipient, card.answers);
      screen::DrawCardFrame(0);
      printing::PrintPostcardPins9("");
    }
    printing::EndSeries();
  }
  platform::UsePrinterDouble({});
  fs::remove_all(Scratch());
}
BENCHMARK(BM_Series100)->ArgNames({"target"})->Arg(kDouble)->Arg(kPreview)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
