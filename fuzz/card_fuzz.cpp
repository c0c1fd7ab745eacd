// SPDX-License-Identifier: GPL-3.0-or-later
// Card files: any bytes as a stored card (".eps"), loaded with F4. The
// first byte chooses a postcard, whose labelling question is answered no.
#include "cards/cards.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  const bool postcard = (in.Byte() & 1) != 0;
  Workspace& ws = Fresh();
  for (const auto& old : fs::directory_iterator(ws.karten)) {
    if (old.path().extension() == ".eps") fs::remove(old.path());
  }
  Workspace::Write(ws.karten / (postcard ? "P-KARTE.eps" : "KARTE.eps"), in.bytes);
  PatternPage();
  screen::DrawCardFrame();
  // The rows of the card frame above and below the card image.
  const PageCopy before = Snapshot();
  UseKeys(postcard ? "CR n" : "CR");
  const End end = Run([] { cards::LoadCard(); });
  Check(end != End::Abandoned || screen::Shared().CardNames[1].starts_with(postcard ? "P-KARTE" : "KARTE"),
        "the card list was emptied by a load that failed");
  Check(SameInside(before, 0, 0, 287, 1) && SameInside(before, 0, 346, 287, 347),
        "a card reached the rows of the card frame");
  return 0;
}
