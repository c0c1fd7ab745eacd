// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the real program, headless: a stored card is loaded with
// F4 and printed with F7; the printer file must hold exactly the bytes of
// the layout. Every run has a card disk of its own.
#include <gtest/gtest.h>

#include <random>

#include "support/card_fixtures.hpp"
#include "support/in_process.hpp"
#include "support/print_reference.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CardFileBytes;
using testing_support::DumpText;
using testing_support::MidiCardReference;
using testing_support::PosterA4Reference;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;
using Bytes = std::vector<std::uint8_t>;

constexpr int kData = testing_support::kCardDataBytes;

struct Workspace {
  explicit Workspace(const char* printer_type = "FX") {
    if (std::string(printer_type) != "FX") {
      std::string config = ReadFile(ws / "config.zmb");
      config.replace(config.rfind("FX"), 2, printer_type);
      WriteFile(ws / "config.zmb", config);
    }
    std::mt19937 rng(42);
    data.resize(kData);
    for (auto& b : data) b = std::uint8_t(rng());
    WriteFile(disk.cards / "KARTE.eps", CardFileBytes(data));
  }
  // The loaded card's ink: the card file's pixels inside the card area.
  int Ink(int x, int y) const {
    if (x < 3 || x > 282 || y < 2 || y > 345) return 0;
    return (data[std::size_t(36 * (y - 2) + x / 8)] >> (7 - x % 8)) & 1;
  }
  std::vector<std::string> Printer() const { return {"--printer", "file:" + prn.string()}; }
  std::string Printed() const { return fs::exists(prn) ? ReadFile(prn) : std::string(); }

  TempDir dir;
  fs::path ws = dir.path / "ws";
  testing_support::CardDisk disk = testing_support::MakeCardWorkspace(ws);
  fs::path prn = dir.path / "drucker.prn";
  std::vector<std::uint8_t> data;
};

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(PrintingEndToEnd, APosterAndAMarginlessPosterAppendToThePrinterFile) {
  Workspace w;
  const auto run = RunZimbelo(w.ws, "F4 CR F7 F1 \"12\" CR F7 F1 CR", w.Printer());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto ink = [&](int x, int y) { return w.Ink(x, y); };
  const std::string expected = AsText(PosterA4Reference(ink, 12)) + AsText(PosterA4Reference(ink, 0));
  const std::string printed = w.Printed();
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected);
  // Back in the main menu, the card frame drawn again.
  ASSERT_EQ(run.page.width, 720);
  EXPECT_EQ(run.page.At(0, 0), 1);
  EXPECT_EQ(run.page.At(100, 347), 1);
}

TEST(PrintingEndToEnd, AMidiCardOnA24PinPrinter) {
  Workspace w("LQ");
  const auto run = RunZimbelo(w.ws, "F4 CR F7 F6 CR F4 \"3.5\" CR", w.Printer());
  ASSERT_EQ(run.status, 0) << run.err;
  // F6 and CR are no keys of the menu; F4 printed the card with 4 blanks.
  EXPECT_TRUE(w.Printed() == AsText(MidiCardReference([&](int x, int y) { return w.Ink(x, y); }, 4)));
}

// Without --printer a run goes to the preview folder of the workspace;
// preview:DIR puts it elsewhere. Each run adds its bytes, PDF and pages.
TEST(PrintingEndToEnd, RunsGoToPreviewsOutOfTheBox) {
  Workspace w("LQ");
  const auto ink = [&](int x, int y) { return w.Ink(x, y); };
  const auto run = RunZimbelo(w.ws, "F4 CR F7 F4 \"1\" CR F7 F5 CR");
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path druck = w.ws / "druck";
  EXPECT_TRUE(ReadFile(druck / "0001.prn") == AsText(MidiCardReference(ink, 1)));
  for (const char* name : {"0001.pdf", "0001-1.png", "0002.prn", "0002.pdf", "0002-1.png"}) {
    EXPECT_TRUE(fs::exists(druck / name)) << name;
  }
  EXPECT_EQ(run.page.At(0, 0), 1);  // back in the main loop

  const fs::path elsewhere = w.dir.path / "vorschau";
  const auto there = RunZimbelo(w.ws, "F4 CR F7 F4 CR", {"--printer", "preview:" + elsewhere.string()});
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_TRUE(ReadFile(elsewhere / "0001.prn") == AsText(MidiCardReference(ink, 0)));
  EXPECT_TRUE(fs::exists(elsewhere / "0001.pdf"));
  EXPECT_FALSE(fs::exists(druck / "0003.prn"));
}

TEST(PrintingEndToEnd, EscInThePrintMenuPrintsNothing) {
  Workspace w;
  const auto run = RunZimbelo(w.ws, "F4 CR F7 ESC", w.Printer());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(w.prn));
  EXPECT_EQ(run.page.At(0, 0), 1);  // the frame is back
}

TEST(PrintingEndToEnd, AMissingPrinterAsksAndIsGivenUp) {
  Workspace w;
  const std::vector<std::string> missing = {"--printer", "device:" + (w.dir.path / "lp0").string()};
  // The script ends at the question: the page shows it, the frame still off.
  const auto asking = RunZimbelo(w.ws, "F4 CR F7 F1 \"5\" CR", missing);
  ASSERT_EQ(asking.status, 0) << asking.err;
  EXPECT_EQ(DumpText(asking.page, 22, 48, 24), "     Fertig ? j/n       ");
  EXPECT_EQ(asking.page.At(0, 0), 0);
  // "j" tries again, "n" gives up; the main menu comes back.
  const auto given_up = RunZimbelo(w.ws, "F4 CR F7 F1 \"5\" CR j n", missing);
  ASSERT_EQ(given_up.status, 0) << given_up.err;
  EXPECT_EQ(DumpText(given_up.page, 22, 48, 24), std::string(24, ' '));
  EXPECT_EQ(given_up.page.At(0, 0), 1);
  EXPECT_FALSE(fs::exists(w.dir.path / "lp0"));
}

TEST(PrintingEndToEnd, BadPrinterTargetsAreRefused) {
  Workspace w;
  for (const char* target : {"cups:", "cups:a/b", "cups:two words", "device:", "file:", "preview:"}) {
    const auto run = RunZimbelo(w.ws, "F10 j", {"--printer", target});
    EXPECT_EQ(run.status, 2) << target;
  }
}

}  // namespace
