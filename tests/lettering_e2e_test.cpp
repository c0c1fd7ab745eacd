// SPDX-License-Identifier: GPL-3.0-or-later
// F3 and F6 in the real program, headless, with fonts the tests write.
#include <gtest/gtest.h>

#include <vector>

#include "support/lettering_fonts.hpp"
#include "support/run_zimbelo.hpp"

namespace {

using testing_support::PageDump;
using testing_support::RunZimbelo;
using testing_support::TempDir;

// The card as it should be: every pixel of the CardArea, 0 unless set.
struct Card {
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(280 * 344, 0);
  void Set(int x, int y, int v) { bits[std::size_t((y - 2) * 280 + (x - 3))] = std::uint8_t(v); }
  // A line of the text grid's glyphs, each 8 pixels wide, from (x, y).
  void Letter(int x, int y, const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      for (int r = 0; r < 14; ++r) {
        const std::uint8_t row = escp::kTextFont[std::size_t(codes[i])][std::size_t(r)];
        for (int b = 0; b < 8; ++b) Set(x + 8 * int(i) + b, y + r, (row >> (7 - b)) & 1);
      }
    }
  }
};

// The first pixel where the dump's CardArea differs from the card; empty
// when they agree.
std::string CardDifference(const PageDump& page, const Card& card) {
  if (page.width != 720) return "no page dump";
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) {
      if (page.At(x, y) != card.bits[std::size_t((y - 2) * 280 + (x - 3))]) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(page.At(x, y));
      }
    }
  }
  return "";
}

class LetteringEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::MakeFontWorkspace(ws()); }
  std::filesystem::path ws() const { return dir_.path / "ws"; }
  TempDir dir_;
  std::filesystem::path folder_;
};

TEST_F(LetteringEndToEnd, ATypedLineIsMovedAndFixedOnTheCard) {
  testing_support::WriteFont(folder_, testing_support::TextGridFont("sys-14x1"));
  // "Grüße!" with a mistake taken back: 6 characters, 48 pixels, centred
  // at x 119, then 1 + 2 pixels right and 3 down.
  const auto run = RunZimbelo(ws(), "F3 CR \"Grüßx\" BS e ALT+33 CR RIGHT RIGHT DOWN CR ESC ESC");
  ASSERT_EQ(run.status, 0) << run.err;
  Card card;
  card.Letter(122, 153, {'G', 'r', 129, 225, 'e', '!'});
  EXPECT_EQ(CardDifference(run.page, card), "");
  // Back in the main menu: the frame is there again.
  for (int y = 0; y < 348; ++y) EXPECT_EQ(run.page.At(0, y) & run.page.At(1, y) & run.page.At(2, y), 1) << y;
}

TEST_F(LetteringEndToEnd, TheSampleOfTheSelectedFontFollowsEveryMove) {
  for (auto [base, fill] : {std::pair{"one-14x1", 0xAA}, std::pair{"two-14x1", 0x0F}}) {
    testing_support::TestFont f = testing_support::TextGridFont(base);
    f.sample_fill = std::uint8_t(fill);
    testing_support::WriteFont(folder_, f);
  }
  struct Case {
    const char* keys;
    int fill;
  };
  for (const Case& c : {Case{"F3", 0xAA}, Case{"F3 RIGHT", 0x0F}, Case{"F3 RIGHT LEFT", 0xAA},
                        Case{"F3 LEFT", 0x0F}, Case{"F3 CR ESC", 0xAA}}) {
    SCOPED_TRACE(c.keys);
    const auto run = RunZimbelo(ws(), c.keys);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.page.width, 720);
    int wrong = 0;
    for (int y = 294; y <= 345; ++y) {
      for (int i = 0; i < 280; ++i) wrong += run.page.At(362 + i, y) != ((c.fill >> (7 - i % 8)) & 1);
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(LetteringEndToEnd, ErasingClearsTheWholeCardOrTheInsideOfTheFrame) {
  testing_support::WriteFont(folder_, testing_support::TextGridFont("sys-14x1"));
  // 35 solid blocks: 280 pixels at x 3, moved down 1 + 2 + 3 + 4 to y 160.
  const std::string line = "F3 CR ALT+219*35 CR DOWN*4 CR ESC ESC ";
  const auto fresh = RunZimbelo(ws(), "IDLE");
  const auto whole = RunZimbelo(ws(), line + "F6 J");
  const auto tool = RunZimbelo(ws(), line + "F6 n CR ESC");
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_EQ(tool.status, 0) << tool.err;
  EXPECT_TRUE(whole.page == fresh.page);
  Card card;
  for (int y = 160; y <= 173; ++y) {
    for (int x = 3; x <= 282; ++x) card.Set(x, y, !(x >= 101 && x <= 129 && y >= 171));
  }
  EXPECT_EQ(CardDifference(tool.page, card), "");
}

TEST_F(LetteringEndToEnd, AFontThatFailsLeavesTheNextFontWorking) {
  testing_support::WriteFont(folder_, testing_support::TextGridFont("aaa-14x1"));
  testing_support::WriteFont(folder_, testing_support::TextGridFont("bbb-14x1"));
  testing_support::WriteFont(folder_, testing_support::TextGridFont("ccc-14x1"));
  // bbb's sample promises 2000 bytes and ends after 100; ccc has lost its
  // widths.
  testing_support::WriteFile(folder_ / "bbb-14x1.hbs",
                             testing_support::ShapeFileBytes(280, 52, 0xAA).substr(0, 107));
  std::filesystem::remove(folder_ / "ccc-14x1.brt");
  const auto run = RunZimbelo(ws(), "F3 RIGHT IDLE F3 DOWN CR n F3 CR H CR CR ESC ESC");
  ASSERT_EQ(run.status, 0) << run.err;
  Card card;
  card.Letter(139, 150, {'H'});
  EXPECT_EQ(CardDifference(run.page, card), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "ccc-14x1.brt"));
}

}  // namespace
