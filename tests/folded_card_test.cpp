// SPDX-License-Identifier: GPL-3.0-or-later
// Folded cards read back through the printer model: every dot is followed
// through the folds of the sheet onto the finished card, where the front
// and the inside must lie upright, centred and as large as the panel
// allows. Also the fold marks, the margin, the two runs of the A5 card, the
// print menus' F11 entry and zimbelo-print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "platform/printer_channel.hpp"
#include "escp/model.hpp"
#include "printing/folded_card.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "support/card_fixtures.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using platform::PrinterPins;
using printing::CardPicture;
using printing::Fold;

constexpr double kMmPerUnit = 25.4 / escp::kUnitsPerInch;
// Half a pin row of a 9-pin head and the rounding of edges to whole dots.
constexpr double kSlack = 0.6;  // mm

// A card of known pixels: ink everywhere, or only a block in its top left
// corner, a quarter of its width and height.
CardPicture Card(bool corner_only) {
  CardPicture card{280, 344, std::vector<std::uint8_t>(280 * 344, 0)};
  for (int v = 0; v < card.height; ++v) {
    for (int u = 0; u < card.width; ++u) {
      if (!corner_only || (u < 70 && v < 86)) card.ink[std::size_t(v) * 280 + std::size_t(u)] = 1;
    }
  }
  return card;
}

// A point of the finished card, in mm from the top left corner of the
// panel it lies on, the card held upright.
struct Point {
  double x, y;
};

// Where a printed point (mm on the side as it went through the printer)
// ends up once the sheet is folded, for each panel that carries a card.
struct Panel {
  const char* name;
  int side;
  bool inside;
  double width, height;   // the panel on the finished card
  Point (*fold)(double x, double y);
};

// A6: folded across the middle (top half behind), then down the middle
// (left half behind). The front is the bottom right quarter as printed;
// the inside, opened, is the top left quarter seen upside down.
const Panel kA6[] = {
    {"front", 0, false, 105, 148.5, [](double x, double y) { return Point{x - 105, y - 148.5}; }},
    {"inside", 0, true, 105, 148.5, [](double x, double y) { return Point{105 - x, 148.5 - y}; }},
};
// A5: the sheet held landscape (turned a quarter clockwise), folded down
// the middle; the front is its right half. The inside is printed after the
// sheet was turned over with the same edge first; opened, it is the right
// half of that side.
const Panel kA5[] = {
    {"front", 0, false, 148.5, 210, [](double x, double y) { return Point{148.5 - y, x}; }},
    {"inside", 1, true, 148.5, 210, [](double x, double y) { return Point{y - 148.5, 210 - x}; }},
};

struct Case {
  Fold fold;
  PrinterPins pins;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << (c.fold == Fold::A5 ? "A5" : "A6") << (c.pins == PrinterPins::Nine ? " 9 pins" : " 24 pins");
}

struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  int dots = 0;
  void Add(Point p) {
    left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    ++dots;
  }
};

class FoldedCard : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      pieces.emplace_back(piece.begin(), piece.end());
      return platform::ErrorCode::None;
    });
  }
  void TearDown() override { platform::UsePrinterDouble({}); }

  std::span<const Panel> Panels() const {
    return GetParam().fold == Fold::A6 ? std::span<const Panel>(kA6) : std::span<const Panel>(kA5);
  }
  escp::Model Model() const { return GetParam().pins == PrinterPins::Nine ? escp::Model::Pins9 : escp::Model::Pins24; }

  // The runs of a print, each begun by its ESC "O".
  std::vector<Bytes> Print(const CardPicture& front, const CardPicture& inside, bool marks, const std::string& margin) {
    pieces.clear();
    const auto layout = printing::FoldedCard(GetParam().fold, GetParam().pins, marks);
    EXPECT_EQ(testing_support::CodeRaisedBy([&] {
                printing::PrintFoldedCard(layout, front, inside, margin, [] { return true; });
              }),
              platform::ErrorCode::None);
    std::vector<Bytes> runs;
    for (const Bytes& p : pieces) {
      if (p == Bytes{27, 'O'}) runs.emplace_back();
      runs.back().insert(runs.back().end(), p.begin(), p.end());
    }
    return runs;
  }

  // Each run as the printer lays it on one A4 sheet: its dots in mm.
  std::vector<std::vector<Point>> Sides(const std::vector<Bytes>& runs) {
    std::vector<std::vector<Point>> sides;
    for (const Bytes& run : runs) {
      EXPECT_EQ(run.back(), 12) << "a side ends with the form feed";
      const escp::Printout out = escp::Interpret(run, escp::DefaultSetup(Model()));
      EXPECT_LE(out.pages.size(), 1u) << "a side is one sheet";
      sides.emplace_back();
      if (out.pages.empty()) continue;
      for (const escp::Dot& d : out.pages[0].dots) sides.back().push_back({d.x * kMmPerUnit, d.y * kMmPerUnit});
    }
    return sides;
  }

  std::vector<Bytes> pieces;
};

// Whether a point lies on the panel.
bool On(const Panel& panel, Point p) {
  return p.x >= -kSlack && p.y >= -kSlack && p.x <= panel.width + kSlack && p.y <= panel.height + kSlack;
}

TEST_P(FoldedCard, EachCardLiesUprightAndCentredOnItsPanelOfTheFoldedSheet) {
  const std::vector<Bytes> full_runs = Print(Card(false), Card(false), false, "");
  const std::vector<Bytes> corner_runs = Print(Card(true), Card(true), false, "");
  const int sides = GetParam().fold == Fold::A5 ? 2 : 1;
  ASSERT_EQ(int(full_runs.size()), sides);
  ASSERT_EQ(int(corner_runs.size()), sides);
  const auto full = Sides(full_runs), corner = Sides(corner_runs);

  for (const Panel& panel : Panels()) {
    SCOPED_TRACE(panel.name);
    // The whole card: centred, of the card's shape, the border on its
    // tighter side 8 mm.
    Box card;
    for (const Point& p : full[std::size_t(panel.side)]) {
      const Point on = panel.fold(p.x, p.y);
      if (On(panel, on)) card.Add(on);
    }
    ASSERT_GT(card.dots, 0);
    const double width = card.right - card.left, height = card.bottom - card.top;
    EXPECT_NEAR(card.left, panel.width - card.right, kSlack);
    EXPECT_NEAR(card.top, panel.height - card.bottom, kSlack);
    EXPECT_NEAR(height / width, 344 * 1.25 / 280, 0.01);
    EXPECT_NEAR(std::min(card.left, card.top), 8.0, kSlack);
    // The corner block: at the card's top left, a quarter each way, so
    // the card is neither turned nor mirrored.
    Box block;
    for (const Point& p : corner[std::size_t(panel.side)]) {
      const Point on = panel.fold(p.x, p.y);
      if (On(panel, on)) block.Add(on);
    }
    ASSERT_GT(block.dots, 0);
    EXPECT_NEAR(block.left, card.left, kSlack);
    EXPECT_NEAR(block.top, card.top, kSlack);
    EXPECT_NEAR(block.right, card.left + width / 4, 2 * kSlack);
    EXPECT_NEAR(block.bottom, card.top + height / 4, 2 * kSlack);
  }
  // No dot lies anywhere else: every dot of a side belongs to a card.
  for (int side = 0; side < sides; ++side) {
    for (const Point& p : full[std::size_t(side)]) {
      bool placed = false;
      for (const Panel& panel : Panels()) placed = placed || (panel.side == side && On(panel, panel.fold(p.x, p.y)));
      ASSERT_TRUE(placed) << "side " << side << " dot at " << p.x << ", " << p.y << " mm";
    }
    // and every dot is within the 8 inches the head reaches
    for (const Point& p : full[std::size_t(side)]) ASSERT_LE(p.x, 203.2);
  }
}

TEST_P(FoldedCard, FoldMarksLieOnTheFoldsAtTheSheetEdges) {
  const CardPicture blank{280, 344, std::vector<std::uint8_t>(280 * 344, 0)};
  const auto sides = Sides(Print(blank, blank, true, ""));
  const bool a6 = GetParam().fold == Fold::A6;
  // Marks at the left and right ends of the fold across, and for A6 at
  // the top and bottom ends of the fold down.
  int left = 0, right = 0, top = 0, bottom = 0;
  for (const Point& p : sides[0]) {
    if (std::abs(p.y - 148.5) <= kSlack) {
      EXPECT_TRUE(p.x <= 7 || p.x >= 203.2 - 7) << p.x;
      (p.x <= 7 ? left : right)++;
    } else {
      ASSERT_TRUE(a6) << "A5 has one fold";
      EXPECT_NEAR(p.x, 105, kSlack);
      EXPECT_TRUE(p.y <= 7 || p.y >= 297 - 9) << p.y;
      (p.y <= 7 ? top : bottom)++;
    }
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_EQ(top > 0, a6);
  EXPECT_EQ(bottom > 0, a6);
  if (!a6) {
    EXPECT_TRUE(sides[1].empty()) << "the inside side needs no marks";
  }
}

TEST_P(FoldedCard, TheMarginMovesEverythingRightByItsBlanks) {
  const CardPicture card = Card(true);
  const auto plain = Print(card, card, true, "");
  const auto moved = Print(card, card, true, "  ");
  const escp::Setup setup = escp::DefaultSetup(Model());
  for (std::size_t run = 0; run < plain.size(); ++run) {
    auto a = escp::Interpret(plain[run], setup).pages.at(0).dots;
    const auto b = escp::Interpret(moved[run], setup).pages.at(0).dots;
    for (escp::Dot& d : a) d.x += 2 * escp::kUnitsPerInch / 10;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(),
                           [](const escp::Dot& p, const escp::Dot& q) { return p.x == q.x && p.y == q.y; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Folds, FoldedCard,
                         ::testing::Values(Case{Fold::A6, PrinterPins::Nine}, Case{Fold::A6, PrinterPins::TwentyFour},
                                           Case{Fold::A5, PrinterPins::Nine}, Case{Fold::A5, PrinterPins::TwentyFour}));

TEST(FoldedCardImage, TheCardAreaOfAStoredImageSkipsTheFrameColumnsAndMissingBytesArePaper) {
  std::vector<std::uint8_t> rows(36 * 344, 0);
  rows[0] = 0x1F;          // pixels 3 to 7 of row 0: card pixels 0 to 4
  rows[35] = 0xFF;         // pixels 280 to 287: card pixels 277 to 279, then the frame's columns
  rows[36 * 343] = 0x10;   // pixel 3 of the last row
  const CardPicture card = printing::CardAreaOfImage(rows);
  ASSERT_EQ(card.width, 280);
  ASSERT_EQ(card.height, 344);
  int ink = 0;
  for (std::uint8_t i : card.ink) ink += i;
  EXPECT_EQ(ink, 5 + 3 + 1);
  EXPECT_TRUE(card.At(0, 0) && card.At(4, 0) && card.At(277, 0) && card.At(279, 0) && card.At(0, 343));
  const CardPicture cut = printing::CardAreaOfImage(std::span(rows).first(36));
  EXPECT_TRUE(cut.At(0, 0));
  EXPECT_FALSE(cut.At(0, 343));
}

// ---------------------------------------------------------------- the menus

class FoldedCardMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    disk_ = testing_support::MakeCardWorkspace(dir_.path);
    saved_ = platform::CurrentHostSetup();
    platform::UseHostSetup({.workdir = dir_.path});
    screen::ConfigEntry(screen::kCardPath) = "a:\\karten\\";
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      stream.insert(stream.end(), piece.begin(), piece.end());
      return platform::ErrorCode::None;
    });
    // The stored inside card: ink in its first image byte (pixels 0 to 7
    // of row 0, of which 3 to 7 lie in the card area); the page's card a
    // diagonal.
    std::vector<std::uint8_t> image(testing_support::kCardDataBytes, 0);
    image[0] = 0xFF;
    testing_support::WriteFile(disk_.cards / "innen.eps", testing_support::CardFileBytes(image));
    inside = printing::CardAreaOfImage(image);
    for (int i = 0; i < 280; ++i) screen::SetPixel(3 + i, 2 + i, 1);
  }
  void TearDown() override {
    platform::UsePrinterDouble({});
    platform::UseHostSetup(saved_);
    testing_support::ReleasePlatform();
  }

  // The bytes of the print as the layer makes them; all sides when
  // turn is true, else the first.
  Bytes Expected(Fold fold, PrinterPins pins, bool turn) {
    const Bytes before = stream;
    stream.clear();
    const CardPicture front = printing::ReadCard(printing::Turn::Upright);
    printing::PrintFoldedCard(printing::FoldedCard(fold, pins, true), front, inside, "", [&] { return turn; });
    Bytes made = stream;
    stream = before;
    return made;
  }

  testing_support::TempDir dir_;
  testing_support::CardDisk disk_;
  platform::HostSetup saved_;
  CardPicture inside;
  Bytes stream;
};

TEST_F(FoldedCardMenu, F11PrintsThePageCardAsTheFrontWithThePickedInsideCard) {
  const struct {
    const char* type;
    const char* keys;
    Fold fold;
    PrinterPins pins;
    bool all_sides;
  } cases[] = {
      {"FX", "F11 F2 CR \"0\" CR", Fold::A6, PrinterPins::Nine, true},
      {"LQ", "F11 F2 CR CR", Fold::A6, PrinterPins::TwentyFour, true},
      {"FX", "F11 F4 F1 CR \"0\" CR F1 CR", Fold::A5, PrinterPins::Nine, true},
      {"LQ", "F11 F1 CR CR ESC", Fold::A5, PrinterPins::TwentyFour, false},  // given up before the inside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    screen::ConfigEntry(screen::kPrinterType) = c.type;
    stream.clear();
    const auto ending = testing_support::RunFunction(printing::PrintMenu, c.keys);
    EXPECT_NE(ending, testing_support::Ending::Abandoned);
    EXPECT_TRUE(stream == Expected(c.fold, c.pins, c.all_sides)) << stream.size() << " bytes";
  }
}

TEST_F(FoldedCardMenu, TheMenusShowTheEntryAfterTheirOwnAndEscapeGivesUpWithoutPrinting) {
  for (const char* type : {"FX", "LQ"}) {
    screen::ConfigEntry(screen::kPrinterType) = type;
    ASSERT_EQ(testing_support::RunFunction(printing::PrintMenu, "ESC"), testing_support::Ending::Returned);
    if (std::string(type) == "FX") {
      EXPECT_EQ(testing_support::PageText(19, 47, 18), "F11 >>> Klappkarte");
    } else {
      EXPECT_EQ(testing_support::PageText(18, 48, 29), "F11 >>> Klappkarte A5 oder A6");
    }
    for (const char* keys : {"F11 ESC", "F11 F2 ESC"}) {
      EXPECT_EQ(testing_support::RunFunction(printing::PrintMenu, keys), testing_support::Ending::Returned) << keys;
    }
  }
  EXPECT_TRUE(stream.empty());
}

// ---------------------------------------------------------------- zimbelo-print

testing_support::ProgramRun PrintProgram(const std::string& args) {
  return testing_support::RunCommandLine(std::string(ZIMBELO_PRINT_BINARY) + " " + args);
}

TEST(ZimbeloPrint, KlappkartePrintsTheSameBytesAsTheMenuToTheWorkspacePreview) {
  testing_support::ResetPlatform();
  testing_support::TempDir dir;
  std::vector<std::uint8_t> front(testing_support::kCardDataBytes, 0), inside(testing_support::kCardDataBytes, 0);
  for (std::size_t i = 0; i < front.size(); i += 37) front[i] = 0xA5;
  inside[100] = 0xFF;
  testing_support::WriteFile(dir.path / "vorne.eps", testing_support::CardFileBytes(front));
  testing_support::WriteFile(dir.path / "innen.eps", testing_support::CardFileBytes(inside));
  const std::string cards = (dir.path / "vorne.eps").string() + " " + (dir.path / "innen.eps").string();
  const auto ran = PrintProgram("klappkarte " + cards + " --fold a5 --pins 24 --margin 2.5 --workdir " + dir.path.string());
  ASSERT_EQ(ran.status, 0) << ran.err;

  Bytes expected;
  platform::UsePrinterDouble([&](std::span<const std::uint8_t> piece) {
    expected.insert(expected.end(), piece.begin(), piece.end());
    return platform::ErrorCode::None;
  });
  const auto layout = printing::FoldedCard(Fold::A5, PrinterPins::TwentyFour, true);
  printing::PrintFoldedCard(layout, printing::CardAreaOfImage(front), printing::CardAreaOfImage(inside), "  ",
                            [] { return true; });
  platform::UsePrinterDouble({});
  const std::string first = testing_support::ReadFile(dir.path / "druck" / "0001.prn");
  const std::string second = testing_support::ReadFile(dir.path / "druck" / "0002.prn");
  EXPECT_TRUE(first + second == std::string(expected.begin(), expected.end()));
  EXPECT_TRUE(fs::exists(dir.path / "druck" / "0002.pdf"));

  const struct {
    std::string args;
    int status;
    const char* says;
  } wrong[] = {
      {"klappkarte " + cards + " --fold a4", 2, "--fold"},
      {"klappkarte " + cards + " --pins 12", 2, "--pins"},
      {"klappkarte " + cards + " --margin x", 2, "--margin"},
      {"klappkarte " + cards + " --printer lpt1", 2, "printer target"},
      {"klappkarte " + (dir.path / "vorne.eps").string(), 2, "INSIDE"},
      {"klappkarte " + cards + " " + cards, 2, "INSIDE"},
      {"klappkarte " + cards + " --workdir " + (dir.path / "innen.eps").string(), 2, "not a folder"},
      {"klappkarte " + (dir.path / "none.eps").string() + " " + (dir.path / "innen.eps").string(), 1,
       "none.eps: No such file or directory"},
      {"postkarte " + cards, 2, "unknown command"},
      {"klappkarte " + cards + " --printer preview:/proc/zimbelo", 1, "preview"},
  };
  for (const auto& w : wrong) {
    const auto r = PrintProgram(w.args + (w.args.find("--workdir") == std::string::npos ? " --workdir " + dir.path.string() : ""));
    EXPECT_EQ(r.status, w.status) << w.args << "\n" << r.err;
    EXPECT_NE(r.err.find(w.says), std::string::npos) << w.args << "\n" << r.err;
  }
  EXPECT_EQ(PrintProgram("--help").status, 0);
  EXPECT_EQ(PrintProgram("--version").status, 0);
}

}  // namespace
