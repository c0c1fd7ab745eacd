// Stored cards through the real program, headless: F4 loads, F5 saves, a
// postcard is labelled, F8 captures the top strip. Every run has a card
// disk of its own, made here.
#include <gtest/gtest.h>

#include <random>

#include "cards/narrow_font.hpp"
#include "escp/text_font.hpp"
#include "support/card_fixtures.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CardFileBytes;
using testing_support::PageDump;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kData = testing_support::kCardDataBytes;

std::vector<std::uint8_t> RandomCard(std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> data(kData);
  for (auto& b : data) b = std::uint8_t(rng());
  return data;
}

int DataPixel(const std::vector<std::uint8_t>& data, int x, int y) {
  return (data[std::size_t(36 * (y - 2) + x / 8)] >> (7 - x % 8)) & 1;
}

// Pixels of the card area (3..282, 2..345) where the dump differs from
// expected(x, y).
int CardAreaMismatches(const PageDump& page, const std::function<int(int, int)>& expected) {
  int bad = 0;
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) bad += page.At(x, y) != expected(x, y);
  }
  return bad;
}

struct Workspace {
  TempDir dir;
  fs::path ws = dir.path / "ws";
  testing_support::CardDisk disk = testing_support::MakeCardWorkspace(ws);
};

// A card path typed in F9 without its closing backslash lists the cards at
// once, as it does after the next start.
TEST(CardsEndToEnd, ACardPathTypedWithoutItsBackslashWorksInTheSameRun) {
  Workspace w;
  WriteFile(w.disk.cards / "GEBURT.eps", CardFileBytes(RandomCard(3)));
  const auto run = RunZimbelo(w.ws, "F9 CR CR CR \"a:\\karten\" CR 1 F4");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::DumpText(run.page, 3, 40, 12), ">>GEBURT  <<");
  EXPECT_EQ(testing_support::DumpText(run.page, 22, 48, 29), std::string(29, ' '));
}

TEST(CardsEndToEnd, ACardSavedWithF5LoadsBackWithF4) {
  Workspace w;
  const auto geburt = RandomCard(1);
  WriteFile(w.disk.cards / "GEBURT.eps", CardFileBytes(geburt));

  const auto first = RunZimbelo(w.ws, "F4 CR F5 \"kopie\" CR");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(first.page.width, 720);
  EXPECT_EQ(CardAreaMismatches(first.page, [&](int x, int y) { return DataPixel(geburt, x, y); }), 0);
  const std::string kopie = ReadFile(w.disk.cards / "KOPIE.eps");
  ASSERT_EQ(kopie.size(), std::size_t(7 + kData + 1));
  const std::vector<std::uint8_t> saved(kopie.begin() + 7, kopie.end() - 1);
  // The card as shown: its own pixels inside the frame the menu drew.
  int wrong = 0;
  for (int y = 2; y <= 345; ++y) {
    for (int x = 0; x <= 285; ++x) {
      wrong += DataPixel(saved, x, y) != ((x >= 3 && x <= 282) ? DataPixel(geburt, x, y) : 1);
    }
  }
  EXPECT_EQ(wrong, 0);

  const auto second = RunZimbelo(w.ws, "F4 RIGHT CR");  // GEBURT, KOPIE
  ASSERT_EQ(second.status, 0) << second.err;
  wrong = 0;
  for (int y = 2; y <= 345; ++y) {
    for (int x = 0; x <= 287; ++x) wrong += second.page.At(x, y) != first.page.At(x, y);
  }
  EXPECT_EQ(wrong, 0);
}

// One answer as the labelling draws it: glyphs of the text grid's font
// (the test system font) or of the narrow font, turned, one character
// every `step` rows.
struct TurnedAnswer {
  std::string text;
  int line_x, start_y, step;
  bool narrow = false;
};

// The ink of the answers at page pixel (x, y).
int TurnedInk(const std::vector<TurnedAnswer>& answers, int x, int y) {
  int ink = 0;
  for (const TurnedAnswer& l : answers) {
    const int r = x - l.line_x;
    if (r < 0 || r >= 14) continue;
    const int columns = l.narrow ? cards::kNarrowGlyphColumns : 8;
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      const int c = l.start_y - int(i) * l.step - y;
      const unsigned char code = static_cast<unsigned char>(l.text[i]);
      const auto& glyph = l.narrow ? cards::kNarrowFont[code] : escp::kTextFont[code];
      if (c >= 0 && c < columns) ink |= (glyph[std::size_t(r)] >> (7 - c)) & 1;
    }
  }
  return ink;
}

TEST(CardsEndToEnd, APostcardIsLabelledWithBothAddressesAndTheTownFollowsItsPostcode) {
  Workspace w;
  WriteFile(w.disk.cards / "P-OSTERN.eps", CardFileBytes(std::vector<std::uint8_t>(kData, 0)));
  // Four digits give the rows they always had; a fifth moves the town on
  // by one digit, in both addresses.
  struct Case {
    const char* sender_code;
    const char* recipient_code;
    int sender_town, recipient_town;
  };
  for (const Case c : {Case{"7000", "8000", 296, 117}, Case{"70173", "80331", 286, 107}}) {
    SCOPED_TRACE(c.sender_code);
    const std::string keys =
        "F4 CR j"
        " \"0711\" CR \"123456\" CR \"Max Muster\" CR \"Musterweg 5, Hinterhaus\" CR CR \"" +
        std::string(c.sender_code) + "\" CR \"Stuttgart\" CR \"Erika Muster\" CR \"\\\"Weg 1, Hof\\\"\" CR CR \"" +
        c.recipient_code + "\" CR \"M\u00fcnchen\" CR";
    const auto run = RunZimbelo(w.ws, keys);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.page.width, 720);
    const std::vector<TurnedAnswer> answers = {
        {"0711", 20, 320, 8},          {"123456", 20, 250, 8},          {"Max Muster", 46, 340, 8},
        {"Musterweg 5", 69, 340, 8},   {c.sender_code, 115, 340, 10},   {"Stuttgart", 115, c.sender_town, 8},
        {"Erika Muster", 146, 161, 8}, {"Weg 1, Hof", 169, 161, 8},     {c.recipient_code, 242, 161, 10},
        {"M\x81nchen", 242, c.recipient_town, 8},
    };
    EXPECT_EQ(CardAreaMismatches(run.page, [&](int x, int y) { return TurnedInk(answers, x, y); }), 0);
    for (int r = 0; r < 14; ++r) {
      for (int col = 0; col < 8; ++col) EXPECT_EQ(run.page.At(640 + col, 320 + r), 0) << "scratch cell";
    }
  }
}

// Real addresses: 25 and 26 characters on the recipient's lines and a
// 17-character town after a five-digit postcode are lettered in the narrow
// font inside their fields; a line one character too long is refused, stays
// in the line and is taken once shortened; what fits the system font is
// lettered in it as before.
TEST(CardsEndToEnd, LongAddressesAreLetteredNarrowInsideTheirFieldsAndARefusedOneIsEdited) {
  Workspace w;
  WriteFile(w.disk.cards / "P-OSTERN.eps", CardFileBytes(std::vector<std::uint8_t>(kData, 0)));
  const std::string keys =
      "F4 CR j CR CR \"Otto Sender\" CR CR CR CR CR"
      " \"Dr. B\u00e4rbel Sch\u00e4fer-Gro\u00dfman\" CR \"Oberf\u00f6hringer Stra\u00dfe 156a\" CR"
      " \"Hinterhaus 3. Stock rechts!\" CR BS CR \"60311\" CR \"Frankfurt am Main\" CR";
  const auto run = RunZimbelo(w.ws, keys);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.page.width, 720);
  const std::vector<TurnedAnswer> answers = {
      {"Otto Sender", 46, 340, 8},
      {"Dr. B\x84rbel Sch\x84" "fer-Gro\xe1man", 146, 161, 6, true},
      {"Oberf\x94hringer Stra\xe1" "e 156a", 169, 161, 6, true},
      {"Hinterhaus 3. Stock rechts", 192, 161, 6, true},  // refused with its "!", then edited
      {"60311", 242, 161, 10},
      {"Frankfurt am Main", 242, 107, 6, true},
  };
  EXPECT_EQ(CardAreaMismatches(run.page, [&](int x, int y) { return TurnedInk(answers, x, y); }), 0);
  // No ink past the card's edge (row 4) or into the message half (below
  // row 161 in the recipient's columns).
  int outside = 0;
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) outside += run.page.At(x, y) && (y < 4 || (x >= 146 && y > 161));
  }
  EXPECT_EQ(outside, 0);
}

TEST(CardsEndToEnd, F8CapturesTheTopStripOfALoadedCard) {
  Workspace w;
  const auto geburt = RandomCard(2);
  WriteFile(w.disk.cards / "GEBURT.eps", CardFileBytes(geburt));
  const auto run = RunZimbelo(w.ws, "F4 CR F8 ? \"probe\" CR");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string file = ReadFile(w.ws / "a" / "probe.hbs");
  ASSERT_EQ(file.size(), 2008u);
  const auto at = [&](std::size_t i) { return std::uint8_t(file[i]); };
  EXPECT_EQ(std::string(file, 0, 11), std::string("\xFD\0\0\0\0\xD0\x07\x18\x01\x34\x00", 11));
  EXPECT_EQ(at(2007), 0x1A);
  int wrong = 0;
  for (int j = 0; j < 52; ++j) {
    for (int i = 0; i < 280; ++i) {
      wrong += ((at(std::size_t(11 + 35 * j + i / 8)) >> (7 - i % 8)) & 1) != run.page.At(3 + i, 2 + j);
    }
  }
  EXPECT_EQ(wrong, 0);
  // Behind the strip the buffer still holds the loaded card's rows.
  for (std::size_t i = 1824; i < 2000; ++i) ASSERT_EQ(at(7 + i), geburt[i - 4]) << i;
}

TEST(CardsEndToEnd, ADamagedCardLeavesNothingOpenForTheNext) {
  Workspace w;
  const auto geburt = RandomCard(3);
  WriteFile(w.disk.cards / "GEBURT.eps", CardFileBytes(geburt));
  WriteFile(w.disk.cards / "ALT.eps", CardFileBytes(std::vector<std::uint8_t>(kData, 0xFF), kData, 0xFC));
  const auto run = RunZimbelo(w.ws, "F4 CR F4 RIGHT CR");  // ALT, GEBURT
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CardAreaMismatches(run.page, [&](int x, int y) { return DataPixel(geburt, x, y); }), 0);
}

TEST(CardsEndToEnd, F8ThenAnyOtherKeyIsBackInTheMenu) {
  Workspace w;
  const auto menu = RunZimbelo(w.ws, "IDLE");
  const auto after = RunZimbelo(w.ws, "F8 x");
  ASSERT_EQ(menu.status, 0) << menu.err;
  ASSERT_EQ(after.status, 0) << after.err;
  ASSERT_EQ(menu.page.width, 720);
  EXPECT_TRUE(menu.page == after.page);
}

}  // namespace
