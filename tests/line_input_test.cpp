// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard line input and the two ways of reading its answer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/platform.hpp"
#include "screen/line_input.hpp"
#include "screen/screen_page.hpp"
#include "support/in_process.hpp"

namespace {

using testing_support::PageText;

TEST(TextAnswer, ReadsUpToTheCommaOrBetweenQuotes) {
  struct Case {
    const char* line;
    const char* answer;
  };
  for (const Case c : {
           Case{"", ""},
           Case{"c:\\karten", "c:\\karten"},
           Case{"  \t c:\\a ", "c:\\a "},         // leading blanks and tabs go, trailing ones stay
           Case{"c:\\a,b\\", "c:\\a"},            // the rest after a comma is dropped
           Case{",x", ""},
           Case{"\"c:\\a,b\\\" rest", "c:\\a,b\\"},  // commas inside quotes
           Case{"  \"open, to the end", "open, to the end"},
           Case{"\"\"", ""},
           Case{"a\"b\",c", "a\"b\""},             // a quote inside is an ordinary character
           Case{"   ", ""},
       }) {
    EXPECT_EQ(screen::TextAnswer(c.line), c.answer) << "line [" << c.line << "]";
  }
}

TEST(NumberAnswer, ReadsTheLeadingNumber) {
  struct Case {
    const char* line;
    double value;
  };
  for (const Case c : {
           Case{"", 0},          Case{"abc", 0},        Case{"12", 12},        Case{" -7", -7},
           Case{"2.5", 2.5},     Case{"1e3", 1000},     Case{"1D2", 100},      Case{"1d-2", 0.01},
           Case{"3.5x", 3.5},    Case{"+.5", 0.5},      Case{".5", 0.5},       Case{"-", 0},
           Case{".", 0},         Case{"+", 0},          Case{"1e", 1},         Case{"2E+", 2},
           Case{"7,5", 7},       Case{"  12  34", 12},  Case{"0x10", 0},       Case{"\t8", 8},
           Case{"- 5", 0},       Case{"99999999999", 99999999999.0},           Case{"2.5e-1", 0.25},
       }) {
    EXPECT_DOUBLE_EQ(screen::NumberAnswer(c.line), c.value) << "line [" << c.line << "]";
  }
  // Far too large: still a number, no infinity and no failure.
  const double huge = screen::NumberAnswer("1e999");
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_GT(huge, 1e300);
  EXPECT_LT(screen::NumberAnswer("-1e999"), -1e300);
  EXPECT_DOUBLE_EQ(screen::NumberAnswer("1e-999"), 0.0);
  // Long exponents keep their value.
  EXPECT_DOUBLE_EQ(screen::NumberAnswer("5e0000000000000000002"), 500.0);
  EXPECT_DOUBLE_EQ(screen::NumberAnswer("1D-0000001"), 0.1);
  EXPECT_GT(screen::NumberAnswer("1e00000000000000000000999"), 1e300);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    std::int32_t whole;
  };
  for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0}, Case{1.5, 2},
                       Case{-0.5, 0}, Case{2.4999, 2}, Case{2.5001, 3}, Case{-2.6, -3}, Case{7, 7}, Case{0, 0}}) {
    EXPECT_EQ(screen::RoundHalfEven(c.value), c.whole) << c.value;
  }
  constexpr auto lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(screen::RoundHalfEven(1e12), hi);
  EXPECT_EQ(screen::RoundHalfEven(-1e12), lo);
  EXPECT_EQ(screen::RoundHalfEven(screen::NumberAnswer("1e999")), hi);
  EXPECT_EQ(screen::RoundHalfEven(2147483647.4), hi);
  EXPECT_EQ(screen::RoundHalfEven(-2147483648.4), lo);
  EXPECT_EQ(screen::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

class LineInputTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::ResetPlatform(); }
};

std::string TypeLine(const std::string& keys, int row = 19, int column = 39) {
  testing_support::UseKeys(keys);
  screen::ClearPage();
  screen::Locate(row, column);
  return screen::LineInput("");
}

TEST_F(LineInputTest, EchoesAfterThePromptAndEndsOnTheNextRow) {
  testing_support::UseKeys("\"12\" CR");
  screen::Locate(10, 5);
  EXPECT_EQ(screen::LineInput("Wert"), "12");
  EXPECT_EQ(PageText(10, 5, 9), "Wert? 12 ");
  EXPECT_EQ(screen::CursorRow(), 11);
  EXPECT_EQ(screen::CursorColumn(), 1);
  EXPECT_EQ(TypeLine("CR"), "");
  EXPECT_EQ(PageText(19, 39, 3), "?  ");
}

TEST_F(LineInputTest, EditingKeysDeleteWhatWasTyped) {
  EXPECT_EQ(TypeLine("\"abc\" BS d CR"), "abd");
  EXPECT_EQ(PageText(19, 39, 6), "? abd ");
  EXPECT_EQ(TypeLine("\"abc\" LEFT LEFT CR"), "a");
  EXPECT_EQ(PageText(19, 39, 6), "? a   ");
  EXPECT_EQ(TypeLine("\"abc\" ESC \"xy\" CR"), "xy");
  EXPECT_EQ(PageText(19, 39, 6), "? xy  ");
  // Nothing to delete, and keys that do not edit: no effect.
  EXPECT_EQ(TypeLine("BS LEFT ESC F1 UP RIGHT DEL \"q\" CR"), "q");
  EXPECT_EQ(PageText(19, 39, 4), "? q ");
}

TEST_F(LineInputTest, KeepsUmlautsAndStopsAt255Characters) {
  EXPECT_EQ(TypeLine("\"Grüße\" CR"), "Gr\x81\xE1\x65");
  EXPECT_EQ(PageText(19, 39, 7), "? Gr\x81\xE1\x65");
  const std::string line = TypeLine("x*300 CR", 2, 1);
  EXPECT_EQ(line, std::string(255, 'x'));
}

TEST_F(LineInputTest, EchoWrapsUnderItsStartAndBackspaceComesBack) {
  // From column 39, "? " takes two cells: the answer starts in column 41
  // and uses columns 41 to 79; the 40th character goes to column 41 of the
  // next row, so a long answer never reaches the frame or the card.
  EXPECT_EQ(TypeLine("a*39 b BS BS c CR"), std::string(38, 'a') + "c");
  EXPECT_EQ(PageText(19, 78, 3), "ac ");
  EXPECT_EQ(PageText(20, 41, 1), " ");
  EXPECT_EQ(screen::CursorRow(), 20);
  TypeLine("a*41 CR");
  EXPECT_EQ(PageText(20, 41, 2), "aa");
  EXPECT_EQ(PageText(20, 1, 1), " ");
}

TEST_F(LineInputTest, ALongAnswerLeavesTheCardAndTheFrameAlone) {
  testing_support::UseKeys("x*255 CR");
  screen::ClearPage();
  screen::DrawScreenFrame();
  const platform::PageMemory framed = platform::Page();
  screen::Locate(19, 39);
  EXPECT_EQ(screen::LineInput(""), std::string(255, 'x'));
  for (int y = 0; y < screen::kPageHeight; ++y) {
    for (int x = 0; x < screen::kPageWidth; ++x) {
      const bool echo_area = x >= 38 * 9 && x < 79 * 9 && y >= 18 * 14 && y < 24 * 14;
      if (echo_area) continue;
      const int was = (framed[std::size_t(screen::PixelAddress(x, y))] >> (7 - x % 8)) & 1;
      ASSERT_EQ(screen::ReadPixel(x, y), was) << x << "," << y;
    }
  }
}

}  // namespace
