// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts, glyph output, typing and placing lines of lettering, erasing: run
// in this process on a headless page with fonts made by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "config/config.hpp"
#include "lettering/font_file.hpp"
#include "lettering/lettering.hpp"
#include "screen/shape_file.hpp"
#include "lettering/text_line.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "support/in_process.hpp"
#include "support/lettering_fonts.hpp"

namespace {

using platform::ErrorCode;
using testing_support::TempDir;
using testing_support::TestFont;

// Carries the hint as a copy taken when the error was raised, so later changes to ErrorHint()
// don't reach a recorded entry.
struct Failure {
  ErrorCode code;
  std::string hint;
};
// Global because the error handler and the beep hook have no access to the fixture. SetUp()
// empties both lists, and tests that loop over cases clear them again themselves where they count
// entries.
std::vector<Failure> g_failures;
// Holds a copy of the page for each beep, so a test can check a message that was on screen at the
// beep and has been wiped since.
std::vector<platform::PageMemory> g_beep_pages;

// Notes what failed and with which hint, then lets the real handler act.
platform::Outcome RecordingHandler(ErrorCode code) {
  // Recorded before the real handler runs, so the entry exists even when control doesn't come back
  // here.
  g_failures.push_back({code, screen::ErrorHint()});
  return screen::ErrorHandler(code);
}

// The leftmost pixel of a byte is its highest bit: x = 138 gives 138 % 8 = 2, so the byte is
// shifted right by 5.
int PixelOf(const platform::PageMemory& page, int x, int y) {
  return (page[std::size_t(screen::PixelAddress(x, y))] >> (7 - x % 8)) & 1;
}

// True when the page shows text on the text grid at row, column.
bool ShowsText(const platform::PageMemory& page, int row, int column, std::string_view text) {
  // The expected picture is made by printing the text on the live page, so that page is saved
  // first and put back afterwards.
  const platform::PageMemory saved = platform::Page();
  platform::Page().fill(0);
  screen::PrintAt(row, column, text);
  const platform::PageMemory want = platform::Page();
  // Has to come before the comparison. Callers also pass platform::Page() itself, and then the
  // page parameter is the very memory that was just blanked and printed on.
  platform::Page() = saved;
  // Rows and columns count from 1, pixels from 0: column 50 starts 49 cell widths from the left
  // edge.
  const int x1 = (column - 1) * screen::kCellWidth, y1 = (row - 1) * screen::kCellHeight;
  for (int y = y1; y < y1 + screen::kCellHeight; ++y) {
    for (int x = x1; x < x1 + int(text.size()) * screen::kCellWidth; ++x) {
      // Dark pixels have to match as well as lit ones, so a text of blanks checks that the cells
      // are empty.
      if (PixelOf(page, x, y) != PixelOf(want, x, y)) return false;
    }
  }
  return true;
}

// Starts out inverted, so the first pixel found sets all four sides through min and max. Two empty
// boxes compare equal, which lets a test write Box{} for "no ink".
struct Box {
  int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};
// Lets a failed comparison print the corners of both boxes instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

// The smallest box around the lit pixels of a region; x2 = -1 when none.
Box InkBox(int x1, int y1, int x2, int y2) {
  Box b;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (screen::ReadPixel(x, y) != 1) continue;
      b.x1 = std::min(b.x1, x);
      b.y1 = std::min(b.y1, y);
      b.x2 = std::max(b.x2, x);
      b.y2 = std::max(b.y2, y);
    }
  }
  return b;
}
Box CardInk() {
  const screen::Rect& c = screen::kCardArea;
  return InkBox(c.x1, c.y1, c.x2, c.y2);
}
// Looks only at the rows of one line of glyphs: a height of 8 ends the region at y 67, the eighth
// row from 60.
Box PreviewInk(int height) { return InkBox(lettering::kPreviewX, lettering::kPreviewY, 716, 59 + height); }

// The font most tests type with: 8 rows, 4 bytes a row, every glyph full
// of ink but the blank space and a striped "C"; widths chosen per code.
TestFont StandardFont() {
  // The default width byte of 10 makes a glyph 9 pixels wide, although 4 bytes a row hold 32. Ink
  // boxes therefore show whether the width table, not the stored row, decides how much is drawn.
  TestFont f = testing_support::MakeFont(
      "tst-08x4", 8, 4, [](int c, int, int) { return std::uint8_t(c == ' ' ? 0x00 : c == 'C' ? 0x55 : 0xFF); }, 10);
  // Width bytes 0 and 1 both come out as 0 pixels; having both covers the lower limit of the
  // subtraction.
  f.widths['0'] = 0;
  f.widths['1'] = 1;
  f.widths['9'] = 9;    // 8 pixels
  // Ten of these fill the 280 pixels of a line exactly.
  f.widths['B'] = 29;   // 28
  f.widths['W'] = 24;   // 23
  // At 1 pixel a character, the limit of 35 characters is reached long before the limit in pixels.
  f.widths['n'] = 2;    // 1
  f.widths[' '] = 5;    // 4
  return f;
}

// Puts the process-wide state of the platform and screen modules into a known condition around
// each test. Fonts are written through folder_, a host path, and read by the program under
// a:\schrift\, which is the same folder.
class LetteringTest : public ::testing::Test {
 protected:
  using End = testing_support::Ending;

  // The bad font test also calls this itself for each of its cases, so it has to work on state
  // that is already set up and rebuild everything a case may have changed.
  void SetUp() override {
    platform::Frontend fe = platform::HeadlessFrontend(false);
    // Takes the page at the moment of the beep; by the time the function under test goes on, the
    // message may be gone.
    fe.beep = [] { g_beep_pages.push_back(platform::Page()); };
    platform::UseFrontend(fe);
    platform::UseHostSetup({.workdir = dir_.path});
    platform::CloseAllFiles();
    platform::ClearKeyBuffer();
    screen::CreateSharedArrays();
    platform::Page().fill(0);
    // Routes errors through the recorder, which passes them on, so error handling behaves as usual
    // while tests can look at the codes.
    platform::InstallErrorHandler(RecordingHandler);
    screen::ErrorHint().clear();
    g_failures.clear();
    g_beep_pages.clear();
    folder_ = testing_support::MakeFontWorkspace(dir_.path);
    screen::ConfigEntry(screen::kFontPath) = "a:\\schrift\\";
  }

  // Takes the script, the recording beep and the recording handler out again, so the next test
  // doesn't inherit them. It may run twice in a row, because the bad font test calls it before the
  // framework does.
  void TearDown() override {
    platform::EndWhenScriptDone(false);
    platform::UseKeyScript({});
    platform::CloseAllFiles();
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::InstallErrorHandler(screen::ErrorHandler);
  }

  // Runs one function with a key script, as the main loop would.
  End Run(const std::function<void()>& function, const std::string& keys) {
    // Cleared before the run and not after it, so LineWidth() and LineEntry() can still be read
    // once the function has ended.
    screen::Shared().SlotTable.fill(0);  // as every pass of the main menu does
    // The result tells the endings apart: Returned when the function came back by itself,
    // ScriptDone when the keys ran out while it was still going, Abandoned when an error broke it
    // off.
    return testing_support::RunFunction(function, keys);
  }

  // Builds a font without going through the font list. The widths come from the file on disk, so
  // the font has to be written first, and a .brt file changed after that is what gets loaded.
  lettering::Font Load(const TestFont& f) {
    lettering::Font font;
    font.file = {"a:\\schrift\\" + f.base + ".fon", f.height, f.row_bytes};
    lettering::LoadWidths("a:\\schrift\\" + f.base + ".brt", font.widths);
    return font;
  }

  // The files of the font folder, the listing aside.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) names.insert(e.path().filename().string());
    // A run of F3 may write the listing, so it must not count when the folder is compared before
    // and after.
    names.erase("schrift.dir");
    return names;
  }

  TempDir dir_;
  std::filesystem::path folder_;
};

// ---------------------------------------------------------------- font files

TEST(FontNames, TheBaseNameCarriesTheGlyphSize) {
  struct Case {
    const char* name;
    std::optional<lettering::GlyphSize> size;
  };
  // The size is read by position: two digits after the first four characters, one character that
  // need not be an x, then one digit. "abc-01-1" is therefore height 1 and 1 byte a row, while a
  // zero, a letter or a blank in a digit's place, or a name that is too short, gives no size.
  const Case cases[] = {
      {"sys-14x1", lettering::GlyphSize{14, 1}}, {"BIG-16X2", lettering::GlyphSize{16, 2}},
      {"abc-99x9", lettering::GlyphSize{99, 9}}, {"abc-01-1", lettering::GlyphSize{1, 1}},
      {"abc-00x1", std::nullopt},                {"abc-14x0", std::nullopt},
      {"abc-1ax1", std::nullopt},                {"abc- 9x1", std::nullopt},
      {"abc-14xy", std::nullopt},                {"abc-14x", std::nullopt},
      {"abcd", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = lettering::GlyphSizeOf(c.name);
    // Stops the test on a mismatch, because the lines below read both sizes and one of them would
    // be empty.
    ASSERT_EQ(got.has_value(), c.size.has_value()) << c.name;
    if (got) {
      EXPECT_EQ(got->height, c.size->height) << c.name;
      EXPECT_EQ(got->row_bytes, c.size->row_bytes) << c.name;
    }
  }
}

// The offset is code * height * bytes a row: 65 * 14 * 1 = 910. The largest, 255 * 99 * 9 =
// 227205, is far beyond the 65535 that 16 bits can hold.
TEST(FontNames, RecordOffsetsNeedThirtyTwoBits) {
  EXPECT_EQ(lettering::RecordOffset(65, 14, 1), 910);
  EXPECT_EQ(lettering::RecordOffset(255, 16, 2), 8160);
  EXPECT_EQ(lettering::RecordOffset(255, 99, 9), 227205);
}

// Code 65 has a different byte in each row and the other codes share one value, so a wrong record,
// a skipped row or a swapped row shows up.
TEST_F(LetteringTest, GlyphRowsReplaceWholeBytesDownTheBanks) {
  TestFont f = testing_support::MakeFont(
      "sys-14x1", 14, 1, [](int c, int r, int) { return std::uint8_t(c == 65 ? 0x81 + 2 * r : 0x3C); }, 9);
  testing_support::WriteFont(folder_, f);
  // On a fully lit page, a byte that was OR-ed in rather than stored would stay 0xFF.
  platform::Page().fill(0xFF);
  lettering::DrawGlyph({"a:\\schrift\\sys-14x1.fon", 14, 1}, 65, 304, 18);
  const int want[] = {16782, 24974, 488, 8680, 16872, 25064, 578};
  for (int r = 0; r < 7; ++r) EXPECT_EQ(screen::PixelAddress(304, 18 + r), want[r]);
  for (int r = 0; r < 14; ++r) {
    const int a = screen::PixelAddress(304, 18 + r);
    EXPECT_EQ(platform::Page()[std::size_t(a)], 0x81 + 2 * r) << "row " << r;
    // The neighbours on both sides must keep their ink, since a glyph of 1 byte a row may write
    // only that one byte.
    EXPECT_EQ(platform::Page()[std::size_t(a - 1)], 0xFF);
    EXPECT_EQ(platform::Page()[std::size_t(a + 1)], 0xFF);
  }
  // The first row below the glyph: 18 + 14.
  EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(304, 32))], 0xFF);
  // The hint stays set after a glyph was drawn without an error, so it is ready before anything
  // can go wrong.
  EXPECT_EQ(screen::ErrorHint(), "Schrift Font fehlt");
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

// Uses the last record of the file. The first byte of a row holds 0 to 15 and the second 16 to 31,
// so bytes in the wrong order or from the wrong row can't pass.
TEST_F(LetteringTest, WideGlyphRowsStoreTheirBytesSideBySide) {
  TestFont f = testing_support::MakeFont(
      "big-16x2", 16, 2, [](int c, int r, int k) { return std::uint8_t(c == 255 ? 16 * k + r : 0xEE); }, 17);
  testing_support::WriteFont(folder_, f);
  lettering::DrawGlyph({"a:\\schrift\\big-16x2.fon", 16, 2}, 255, 304, 18);
  for (int r = 0; r < 16; ++r) {
    const int a = screen::PixelAddress(304, 18 + r);
    EXPECT_EQ(platform::Page()[std::size_t(a)], r) << "row " << r;
    EXPECT_EQ(platform::Page()[std::size_t(a + 1)], 16 + r) << "row " << r;
  }
}

TEST_F(LetteringTest, AGlyphCutShortKeepsTheRowsBeforeTheEnd) {
  TestFont f = testing_support::MakeFont("sys-14x1", 14, 1, [](int, int r, int) { return std::uint8_t(0x10 + r); }, 9);
  // Leaves 915 bytes: 65 whole records of 14 and the first 5 rows of code 65.
  f.glyphs.resize(65 * 14 + 5);
  testing_support::WriteFont(folder_, f);
  const End end = Run([] { lettering::DrawGlyph({"a:\\schrift\\sys-14x1.fon", 14, 1}, 65, 304, 18); }, "");
  EXPECT_EQ(end, End::Abandoned);
  ASSERT_EQ(g_failures.size(), 1u);
  EXPECT_EQ(g_failures[0].code, ErrorCode::PastEnd);
  EXPECT_TRUE(ShowsText(platform::Page(), 22, 48, "      F E H L E R       "));
  for (int r = 0; r < 14; ++r) {
    // Rows 0 to 4 are on the page although the read failed at row 5, so rows are stored as they
    // are read and not taken back. The others are 0 because SetUp() blanked the page.
    EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(304, 18 + r))], r < 5 ? 0x10 + r : 0) << r;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST(WidthTable, WidthIsTheByteLessOneAndNeverBelowZero) {
  lettering::WidthTable table;
  // Marks all codes as present; a code at or above this count is an error instead of a width.
  table.stored = 256;
  table.bytes[65] = 0;
  table.bytes[66] = 1;
  table.bytes[67] = 9;
  table.bytes[68] = 255;
  EXPECT_EQ(lettering::AdvanceWidth(table, 65), 0);
  EXPECT_EQ(lettering::AdvanceWidth(table, 66), 0);
  EXPECT_EQ(lettering::AdvanceWidth(table, 67), 8);
  EXPECT_EQ(lettering::AdvanceWidth(table, 68), 254);
}

TEST_F(LetteringTest, AShortWidthFileFailsOnlyForCodesItLacks) {
  TestFont f = StandardFont();
  testing_support::WriteFont(folder_, f);
  // Replaces the file WriteFont has just made, so it must follow it. 100 bytes cover the codes 0
  // to 99.
  testing_support::WriteFile(folder_ / "tst-08x4.brt", std::string(100, char(10)));
  const lettering::Font font = Load(f);
  EXPECT_EQ(font.widths.stored, 100);
  EXPECT_EQ(lettering::AdvanceWidth(font.widths, 99), 9);
  // Loading the short table was no error; the failure comes only when the width of code 100 is
  // asked for.
  EXPECT_EQ(Run([&] { lettering::AdvanceWidth(font.widths, 100); }, ""), End::Abandoned);
  ASSERT_EQ(g_failures.size(), 1u);
  EXPECT_EQ(g_failures[0].code, ErrorCode::PastEnd);
}

TEST_F(LetteringTest, ShapeFilesLoadTheirDataAndNothingElse) {
  // A written capture loads back byte for byte; the end mark is not read.
  std::vector<std::uint8_t> data(2000);
  // Neighbouring bytes differ and the pattern repeats only after 256, so data shifted by a few
  // bytes would not compare equal.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + 1);
  screen::SaveShapeFile("a:\\cap.hbs", data);
  const std::string file = testing_support::ReadFile(dir_.path / "a" / "cap.hbs");
  // 7 bytes of header, 2000 of data and the end mark.
  ASSERT_EQ(file.size(), 2008u);
  // The last two header bytes are the length, low byte first: 0x07D0 is 2000.
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\0\0\0\0\xD0\x07", 7));
  EXPECT_EQ(file.back(), '\x1A');
  auto& buffer = screen::Shared().BlockBuffer;
  buffer.fill(0x77);
  screen::LoadShapeFile("a:\\cap.hbs");
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
  // The byte after the data keeps its filling, so the end mark was not copied into the buffer.
  EXPECT_EQ(buffer[2000], 0x77);
  EXPECT_EQ(platform::OpenFileCount(), 0);

  // Too long for the buffer, or no marker: refused before a data byte is
  // read, though the bytes are there.
  for (const std::string& head : {std::string("\xFD\0\0\0\0\xC3\x5D", 7), std::string("\xFE\0\0\0\0\xD0\x07", 7)}) {
    // The first head gives the length 0x5DC3 = 24003 behind a good marker; the second gives 2000,
    // which fits, behind a wrong one. Each case thus has one reason to be refused, and the long
    // body rules out running past the end.
    testing_support::WriteFile(dir_.path / "a" / "bad.hbs", head + std::string(24003, '\x11') + '\x1A');
    buffer.fill(0x77);
    g_failures.clear();
    EXPECT_EQ(Run([] { screen::LoadShapeFile("a:\\bad.hbs"); }, ""), End::Abandoned);
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].code, ErrorCode::BadFileMode);
    // Counts the filling over the whole buffer: a single data byte, 0x11, would lower the number.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x77), screen::kBlockBufferBytes);
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
}

// ---------------------------------------------------------------- composing a line

TEST_F(LetteringTest, AddingAndDeletingCharactersKeepsPreviewAndWidthInStep) {
  testing_support::WriteFont(folder_, StandardFont());
  const lettering::Font font = Load(StandardFont());
  // The number of the entry the next character goes to, counted from 1. AddCharacter and
  // DeleteCharacter change it through the reference.
  int p = 1;
  lettering::AddCharacter(font, p, 'A');  // 9 pixels
  EXPECT_EQ(p, 2);
  EXPECT_EQ(lettering::LineWidth(), 9);
  EXPECT_EQ(lettering::LineEntry(1), 'A');
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 312, 67}));
  lettering::AddCharacter(font, p, 'W');  // 23 pixels
  EXPECT_EQ(lettering::LineWidth(), 32);
  // The second glyph joins the first without a gap: 304 + 9 + 23 - 1 = 335.
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 335, 67}));
  lettering::DeleteCharacter(font, p);
  EXPECT_EQ(p, 2);
  // The width of the deleted character is taken off again: 32 - 23 = 9.
  EXPECT_EQ(lettering::LineWidth(), 9);
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 312, 67}));
  lettering::DeleteCharacter(font, p);
  EXPECT_EQ(p, 1);
  EXPECT_EQ(lettering::LineWidth(), 0);
  EXPECT_EQ(PreviewInk(8).x2, -1);
  EXPECT_TRUE(g_beep_pages.empty());
}

TEST_F(LetteringTest, DeletingDrawsTheSpaceGlyphEvenWhenItIsNotBlank) {
  TestFont f = StandardFont();
  // Only the first byte of each row gets ink, so the pixels at offset 8 and beyond stay dark.
  for (int r = 0; r < 8; ++r) f.Glyph(' ', r, 0) = 0x81;
  testing_support::WriteFont(folder_, f);
  const lettering::Font font = Load(f);
  int p = 1;
  lettering::AddCharacter(font, p, 'A');
  lettering::DeleteCharacter(font, p);
  // The width drops to 0 even though ink is left in the preview: the line's width is kept as a
  // number and not measured from the page.
  EXPECT_EQ(lettering::LineWidth(), 0);
  // The left 9 columns of the space glyph: pixels 0 and 7 of each row.
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 311, 67}));
  for (int y = 60; y <= 67; ++y) EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(304, y))], 0x81);
  // The ninth column belonged to the deleted "A". It is dark now, so the space glyph was laid over
  // the 9 pixels of the "A" and not just over its own 4.
  EXPECT_EQ(screen::ReadPixel(312, 60), 0);
}

TEST_F(LetteringTest, WidthBytesZeroAndOneAddCharactersThatDrawNothing) {
  testing_support::WriteFont(folder_, StandardFont());
  const lettering::Font font = Load(StandardFont());
  int p = 1;
  lettering::AddCharacter(font, p, '0');
  lettering::AddCharacter(font, p, '1');
  // Characters without width still take an entry, so they count towards the limit of 35.
  EXPECT_EQ(p, 3);
  EXPECT_EQ(lettering::LineEntry(1), '0');
  EXPECT_EQ(lettering::LineEntry(2), '1');
  EXPECT_EQ(lettering::LineWidth(), 0);
  EXPECT_EQ(PreviewInk(8).x2, -1);
  lettering::AddCharacter(font, p, '9');
  EXPECT_EQ(lettering::LineWidth(), 8);
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 311, 67}));
}

TEST_F(LetteringTest, ALineTakesAtMost280PixelsAnd35Characters) {
  testing_support::WriteFont(folder_, StandardFont());
  const lettering::Font font = Load(StandardFont());
  struct Case {
    std::string typed;  // accepted before the last one
    int last;
    bool accepted;
    int width;
  };
  // Both limits are inclusive. Nine "B" and a "W" make 275, and 8 more would be 283; nine "B" and
  // a tenth are exactly 280 and fit. The last case would reach only 36 pixels, so there it is the
  // number of characters that refuses it.
  const Case cases[] = {
      {std::string(9, 'B') + "W", '9', false, 275},  // 283 pixels
      {std::string(9, 'B'), 'B', true, 280},
      {std::string(10, 'B'), 'n', false, 280},
      {std::string(34, 'n'), 'n', true, 35},
      {std::string(35, 'n'), 'n', false, 35},  // no entry for a 36th
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " + " + char(c.last));
    // The cases share one fixture, so both the stored line and its picture have to be emptied
    // before the next one.
    screen::Shared().SlotTable.fill(0);
    screen::ClearWorkArea();
    g_beep_pages.clear();
    int p = 1;
    for (char ch : c.typed) lettering::AddCharacter(font, p, ch);
    ASSERT_TRUE(g_beep_pages.empty());
    lettering::AddCharacter(font, p, c.last);
    EXPECT_EQ(lettering::LineWidth(), c.width);
    // Typing n characters leaves p at n + 1; an accepted one moves it on, a refused one leaves it
    // where it is.
    EXPECT_EQ(p, int(c.typed.size()) + (c.accepted ? 2 : 1));
    if (c.accepted) {
      EXPECT_TRUE(g_beep_pages.empty());
      continue;
    }
    ASSERT_EQ(g_beep_pages.size(), 1u);
    // The message stands on the page when the beep sounds and is wiped before AddCharacter
    // returns, so the two checks need two different pages.
    EXPECT_TRUE(ShowsText(g_beep_pages[0], 22, 50, "Zeile zu lang !"));
    EXPECT_TRUE(ShowsText(platform::Page(), 22, 50, "                "));
    EXPECT_EQ(PreviewInk(8), (Box{304, 60, 303 + c.width, 67}));
  }
}

TEST_F(LetteringTest, ABurstPastTheEndIsOneRefusalAndTheKeysAfterItStillCount) {
  testing_support::WriteFont(folder_, StandardFont());
  struct Case {
    const char* what;
    std::string keys;  // after choosing the font
    std::size_t beeps;
    int width;         // of the line when the burst is over
  };
  const std::string full = "\"" + std::string(10, 'B') + "\"";  // 280 pixels: the line is full
  // Keys in braces arrive together. After a refusal the rest of such a burst is dropped, which is
  // why one beep is expected however many keys are left. In the last case the backspace still
  // works: 280 - 28 leaves room for the 1 pixel of "n".
  const Case cases[] = {
      // Ten of fourteen fit: the eleventh is refused and the rest of the
      // burst, the CR at its end too, goes with it.
      {"a burst", "{ \"BBBBBBBBBBBBBB\" CR }", 1, 280},
      {"a burst after a full line", full + " { \"nnnnnnnnnnnnnnnn\" }", 1, 280},
      // Keys typed one by one after the refusal are each a key of their own.
      {"two refusals", full + " { B B B } B", 2, 280},
      {"a backspace after the refusal", full + " { B B } BS n", 1, 280 - 28 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen::Shared().SlotTable.fill(0);
    platform::Page().fill(0);
    g_beep_pages.clear();
    // The leading CR chooses the only font. ScriptDone also shows that the CR inside the first
    // burst did not end the program's run.
    EXPECT_EQ(Run(lettering::Lettering, "CR " + c.keys), End::ScriptDone);
    EXPECT_EQ(g_beep_pages.size(), c.beeps);
    EXPECT_EQ(lettering::LineWidth(), c.width);
  }
}

TEST_F(LetteringTest, ARefusedGlyphStaysInTheStagingCell) {
  testing_support::WriteFont(folder_, StandardFont());
  const lettering::Font font = Load(StandardFont());
  int p = 1;
  for (int i = 0; i < 10; ++i) lettering::AddCharacter(font, p, 'B');
  // A striped glyph is used because the "B" before it left 0xFF in the same bytes; solid ink would
  // not show which of the two is there.
  lettering::AddCharacter(font, p, 'C');
  EXPECT_EQ(p, 11);
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 4; ++k) {
      // The glyph is drawn into the cell at (304, 18) before its width is checked, and a refusal
      // doesn't remove it. The stored row is 4 bytes wide there, whatever the width table says.
      EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(304, 18 + r) + k)], 0x55);
    }
  }
}

// ---------------------------------------------------------------- F3 as a whole

TEST_F(LetteringTest, TheLineStartsCentredAtRow150) {
  testing_support::WriteFont(folder_, StandardFont());
  struct Case {
    const char* typed;
    Box ink;
  };
  // The left edge is (280 - L) / 2 + 3 in whole numbers: for L = 23 that is 128 + 3 = 131, and the
  // ink ends at 131 + 22 = 153.
  const Case cases[] = {
      {"", Box{}},                             // L = 0: the card stays as it was
      {"W", Box{131, 150, 153, 157}},          // L = 23
      {"BBBBBBBBBB", Box{3, 150, 282, 157}},   // L = 280
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    platform::Page().fill(0);
    const std::string keys = std::string("CR \"") + c.typed + "\" CR CR";
    // The first CR chooses the font, the second ends typing and the third puts the line on the
    // card.
    EXPECT_EQ(Run(lettering::Lettering, c.typed[0] ? keys : "CR CR CR"), End::ScriptDone);
    EXPECT_EQ(CardInk(), c.ink);
  }
}

TEST_F(LetteringTest, TheLineMovesFasterWhileKeysFollowAndStaysOnTheCard) {
  testing_support::WriteFont(folder_, StandardFont());
  struct Case {
    const char* typed;
    const char* moves;
    int x, y;  // where the ink starts
  };
  const int mid = (280 - 9) / 2 + 3;  // 138
  // The step starts at 1, grows by 1 with each key that follows and stops at 10; a pause starts it
  // again at 1. F1 moves nothing but still counts: DOWN, UP, UP, F1, UP gives +1, -2, -3, a step
  // of 4 not used, and -5. At the edges the line stops with its last pixel on the card.
  const Case cases[] = {
      {"A", "RIGHT RIGHT RIGHT", mid + 6, 150},
      {"A", "RIGHT IDLE RIGHT", mid + 2, 150},
      {"A", "{ RIGHT RIGHT RIGHT }", mid + 1, 150},  // only the newest key acts
      {"A", "RIGHT*12", mid + 75, 150},               // 1 + 2 + ... + 10 + 10 + 10
      {"A", "DOWN UP UP F1 UP", mid, 150 + 1 - 2 - 3 - 5},
      {"A", "LEFT*30", 3, 150},
      {"A", "UP*30", mid, 2},
      {"A", "RIGHT*30", 283 - 9, 150},
      {"A", "DOWN*40", mid, 346 - 8},
      {"A", "LEFT*30 UP*30", 3, 2},
      {"BBBBBBBBBB", "RIGHT RIGHT LEFT", 3, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + ": " + c.moves);
    platform::Page().fill(0);
    const std::string keys = std::string("CR \"") + c.typed + "\" CR " + c.moves + " CR";
    EXPECT_EQ(Run(lettering::Lettering, keys), End::ScriptDone);
    // A line of 280 pixels fills the card's width, so it has no room to move sideways.
    const int l = c.typed[0] == 'B' ? 280 : 9;
    EXPECT_EQ(CardInk(), (Box{c.x, c.y, c.x + l - 1, c.y + 7}));
  }
}

TEST_F(LetteringTest, CrPastesTheLineWithOrAndEscTakesItOffAgain) {
  testing_support::WriteFont(folder_, StandardFont());
  // Card stripes across where the line lands: x 138..146, y 150..157.
  auto stripes = [] {
    platform::Page().fill(0);
    for (int y = 2; y <= 345; y += 2) screen::DrawLine(3, y, 282, y, 1);
  };
  // Redrawn before each run, since the first run leaves its line on the card.
  stripes();
  const platform::PageMemory striped = platform::Page();
  EXPECT_EQ(Run(lettering::Lettering, "CR C CR CR"), End::ScriptDone);
  // Goes one pixel beyond the line on all sides, so ink spilling over its edge is found too.
  for (int y = 149; y <= 158; ++y) {
    for (int x = 137; x <= 147; ++x) {
      const bool in_line = x >= 138 && x <= 146 && y >= 150 && y <= 157;
      const int glyph = in_line && (x - 138) % 2 == 1;  // 0x55: every second column from the left
      // Stripes under the dark columns of the glyph must survive; a plain copy would wipe them.
      EXPECT_EQ(screen::ReadPixel(x, y), PixelOf(striped, x, y) | glyph) << x << "," << y;
    }
  }
  stripes();
  // The line is moved before ESC, so both the place it left and the place it stood must show the
  // stripes again.
  EXPECT_EQ(Run(lettering::Lettering, "CR C CR RIGHT DOWN ESC"), End::ScriptDone);
  for (int y = 0; y < 348; ++y) {
    for (int x = 0; x <= 282; ++x) ASSERT_EQ(screen::ReadPixel(x, y), PixelOf(striped, x, y)) << x << "," << y;
  }
}

TEST_F(LetteringTest, AfterPlacingTypingGoesOnWithAnEmptyLine) {
  testing_support::WriteFont(folder_, StandardFont());
  EXPECT_EQ(Run(lettering::Lettering, "CR \"WW\" CR CR A"), End::ScriptDone);
  EXPECT_EQ(lettering::LineWidth(), 9);
  EXPECT_EQ(lettering::LineEntry(1), 'A');
  // Without the clearing, entry 2 would still hold the second "W" of the line already placed.
  for (int i = 2; i <= lettering::kMaxCharacters; ++i) EXPECT_EQ(lettering::LineEntry(i), 0) << i;
  EXPECT_EQ(PreviewInk(8), (Box{304, 60, 312, 67}));
  // Two "W" are 46 pixels, which puts the ink from x 120 to 165. The "A" typed afterwards must not
  // show on the card.
  EXPECT_EQ(CardInk(), (Box{(280 - 46) / 2 + 3, 150, (280 - 46) / 2 + 3 + 45, 157}));
}

TEST_F(LetteringTest, TypingTakesCodes32To255AndIgnoresTheRest) {
  testing_support::WriteFont(folder_, StandardFont());
  // Backspace on the empty line, Tab, Ctrl-A, Ctrl-Z, cursor and function
  // keys do nothing; 127, Alt+132 and a typed umlaut are characters.
  const std::string keys = "CR BS TAB ALT+1 ALT+26 LEFT F3 ALT+127 ALT+132 \"ü\" ALT+255 ALT+32";
  EXPECT_EQ(Run(lettering::Lettering, keys), End::ScriptDone);
  const int want[] = {127, 132, 129, 255, 32};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lettering::LineEntry(i + 1), want[i]) << i;
  // No gap and no extra entry: ignored keys leave the entry number alone, so the five characters
  // follow one another from entry 1.
  EXPECT_EQ(lettering::LineEntry(6), 0);
  // Four characters have the default 9 pixels; the space has 4.
  EXPECT_EQ(lettering::LineWidth(), 4 * 9 + 4);
}

TEST_F(LetteringTest, EscFromTypingShowsTheFontListAgain) {
  testing_support::WriteFont(folder_, StandardFont());
  TestFont other = StandardFont();
  other.base = "two-08x4";
  other.sample_fill = 0x0F;
  testing_support::WriteFont(folder_, other);
  // List order: TST-08X4, TWO-08X4; the list starts again at entry 1.
  EXPECT_EQ(Run(lettering::Lettering, "RIGHT CR A ESC"), End::ScriptDone);
  EXPECT_EQ(lettering::LineWidth(), 0);
  EXPECT_EQ(PreviewInk(8).x2, -1);
  EXPECT_TRUE(ShowsText(platform::Page(), 3, 40, ">>TST-08X4<<"));
  // The sample starts at x 362, so this byte begins 6 pixels into its pattern. Alternating pixels
  // look the same from there, while the 0x0F of the second font would read 0xC3.
  EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(368, 300))], 0xAA);  // the first font's sample
  EXPECT_EQ(Run(lettering::Lettering, "ESC"), End::Returned);
}

TEST_F(LetteringTest, TallGlyphsAreStagedOverTheStartOfThePreview) {
  // 50 rows: the staging cell (rows 18 to 67) reaches into the preview.
  TestFont tall = testing_support::MakeFont(
      "tal-50x1", 50, 1, [](int c, int, int) { return std::uint8_t(c == 'A' ? 0xFF : c == 'B' ? 0x0F : 0); }, 9);
  // Nothing but the height matters here: rows 18 to 67 of the staging cell cover rows 60 to 67 of
  // the preview, where the first character stands.
  testing_support::WriteFont(folder_, tall);
  EXPECT_EQ(Run(lettering::Lettering, "CR \"AB\""), End::ScriptDone);
  EXPECT_EQ(lettering::LineWidth(), 16);
  for (int y = 60; y <= 109; ++y) {
    const int first = platform::Page()[std::size_t(screen::PixelAddress(304, y))];
    // Staging "B" at x 304 overwrites the top 8 rows of the "A" already in the preview; "B" itself
    // then goes to x 312 undamaged.
    EXPECT_EQ(first, y <= 67 ? 0x0F : 0xFF) << y;  // B's last rows over A
    EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(312, y))], 0x0F) << y;
  }
  EXPECT_EQ(Run(lettering::Lettering, "CR \"AB\" CR DOWN*40 CR"), End::ScriptDone);
  // The lowest position is 346 less the height, so 50 rows end on row 345, the last of the card.
  EXPECT_EQ(CardInk(), (Box{(280 - 16) / 2 + 3, 346 - 50, (280 - 16) / 2 + 3 + 15, 345}));
}

// ---------------------------------------------------------------- bad fonts

struct BadFontCase {
  const char* what;
  const char* base;  // the only font on the disk
  // Runs on the font folder after the font has been written, so it breaks one thing in an
  // otherwise complete font.
  std::function<void(const std::filesystem::path& folder)> damage;
  // When set, an undamaged run makes the listing first; the later run then meets the missing file
  // on use and not while listing.
  bool after_listing;  // the files change after a first F3 listed them
  const char* keys;
  ErrorCode code;
  const char* hint;  // checked when not null
};

void Remove(const std::filesystem::path& p) { std::filesystem::remove(p); }
void Truncate(const std::filesystem::path& p, std::size_t size) {
  std::string bytes = testing_support::ReadFile(p);
  // Would pad with zero bytes if size were larger than the file, so callers pass a smaller one.
  bytes.resize(size);
  testing_support::WriteFile(p, bytes);
}

TEST_F(LetteringTest, BadFontsGoToTheHandlerWithTheirHintAndLeaveNoFileOpen) {
  // In the two "cut short" cases "@", code 64, is the last complete character and "A" the first to
  // fail. The cases with a bad name remove the width file too: BadFileName then proves that the
  // name is checked before that file is opened. The sample 359 wide would end at x 720, one past
  // the last column.
  const BadFontCase cases[] = {
      {"no marker file", "tst-08x4", [](auto f) { Remove(f / "font"); }, false, "n", ErrorCode::FileNotFound,
       "Schrift Disc einlegen !"},
      {"sample vanished", "tst-08x4", [](auto f) { Remove(f / "tst-08x4.hbs"); }, true, "n",
       ErrorCode::FileNotFound, "Schrift Disc einlegen !"},
      {"sample without marker", "tst-08x4",
       [](auto f) { testing_support::WriteFile(f / "tst-08x4.hbs", "\xFC" + std::string(20, '\0')); }, false, "",
       ErrorCode::BadFileMode, nullptr},
      {"sample longer than the block buffer", "tst-08x4",
       [](auto f) { testing_support::WriteFile(f / "tst-08x4.hbs", std::string("\xFD\0\0\0\0\xC3\x5D", 7)); },
       false, "", ErrorCode::BadFileMode, nullptr},
      {"sample too wide for (362, 294)", "tst-08x4",
       [](auto f) { testing_support::WriteFile(f / "tst-08x4.hbs", testing_support::ShapeFileBytes(359, 10, 1)); },
       false, "", ErrorCode::InvalidArgument, nullptr},
      {"width file vanished", "tst-08x4", [](auto f) { Remove(f / "tst-08x4.brt"); }, true, "CR n",
       ErrorCode::FileNotFound, "Schrift Disc einlegen!"},
      {"glyph file vanished", "tst-08x4", [](auto f) { Remove(f / "tst-08x4.fon"); }, true, "CR A n",
       ErrorCode::FileNotFound, "Schrift Font fehlt"},
      {"glyph file cut short", "tst-08x4", [](auto f) { Truncate(f / "tst-08x4.fon", 65 * 32 + 10); }, false,
       "CR @ A", ErrorCode::PastEnd, "Schrift Font fehlt"},
      {"width file cut short", "tst-08x4", [](auto f) { Truncate(f / "tst-08x4.brt", 65); }, false, "CR @ A",
       ErrorCode::PastEnd, "Schrift Font fehlt"},
      {"name without a size", "tstxfont", [](auto f) { Remove(f / "tstxfont.brt"); }, false, "CR",
       ErrorCode::BadFileName, nullptr},
      {"height 0", "tst-00x4", [](auto f) { Remove(f / "tst-00x4.brt"); }, false, "CR", ErrorCode::BadFileName,
       nullptr},
      {"width 0", "tst-08x0", [](auto f) { Remove(f / "tst-08x0.brt"); }, false, "CR", ErrorCode::BadFileName,
       nullptr},
  };
  for (const BadFontCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path / "a");
    // Starts from a new folder and fresh program state, because the case before may have removed
    // files or stopped halfway.
    SetUp();
    TestFont f = StandardFont();
    f.base = c.base;
    testing_support::WriteFont(folder_, f);
    if (c.after_listing) {
      ASSERT_EQ(Run(lettering::Lettering, "ESC"), End::Returned);
    }
    c.damage(folder_);
    // Taken after the damage, so the comparison shows only what the run itself created or deleted.
    const auto before = Files();
    g_failures.clear();
    EXPECT_EQ(Run(lettering::Lettering, c.keys), End::Abandoned);
    // Exactly one entry: the first error ends the run, with no second one following from it.
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_EQ(g_failures[0].code, c.code);
    if (c.hint != nullptr) {
      EXPECT_EQ(g_failures[0].hint, c.hint);
    }
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_EQ(Files(), before);  // a missing file is not created
    TearDown();
  }
}

// ---------------------------------------------------------------- F6

class ErasingTest : public LetteringTest {
 protected:
  void SetUp() override {
    // Has to come first, since it blanks the page that is then filled with light.
    LetteringTest::SetUp();
    platform::Page().fill(0xFF);
    // Kept so that each case can start from the fully lit page again.
    lit_ = platform::Page();
  }
  // Lit pixels of the CardArea that are dark now, as a box.
  static Box Cleared() {
    // The counterpart of InkBox: here dark pixels are the trace, because the page starts out lit.
    Box b;
    for (int y = 2; y <= 345; ++y) {
      for (int x = 3; x <= 282; ++x) {
        if (screen::ReadPixel(x, y) != 0) continue;
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
    }
    return b;
  }
  // Used with Cleared(): when the dark pixels number as many as the box has, the cleared area is a
  // solid rectangle without holes.
  static int DarkCount(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) n += screen::ReadPixel(x, y) == 0;
    }
    return n;
  }
  platform::PageMemory lit_;
};

TEST_F(ErasingTest, YesClearsTheCardAreaAndNothingElse) {
  for (const char* yes : {"j", "J"}) {
    platform::Page() = lit_;
    EXPECT_EQ(Run(lettering::Erasing, yes), End::Returned);
    EXPECT_EQ(Cleared(), (Box{3, 2, 282, 345}));
    EXPECT_EQ(DarkCount(3, 2, 282, 345), 280 * 344);
    // Outside the card only the status band and the question changed.
    for (int y = 0; y < 348; ++y) {
      for (int x = 0; x < 720; ++x) {
        const bool card = x >= 3 && x <= 282 && y >= 2 && y <= 345;
        // Text cells are left out because printing there changes pixels: 42 cells from x 324 in
        // the top row, and 30 cells from x 387 in the row starting at y 294.
        const bool status = y <= 13 && x >= 324 && x < 324 + 42 * 9;
        const bool question = y >= 294 && y <= 307 && x >= 387 && x < 387 + 30 * 9;
        const bool text = status || question;
        if (!card && !text) {
          ASSERT_EQ(screen::ReadPixel(x, y), 1) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(ErasingTest, TheEraseToolClearsTheInsideOfItsFrameWhereItStands) {
  struct Case {
    const char* keys;
    Box cleared;
  };
  // The frame's inside is 29 by 19 pixels and starts at (101, 171). It moves with the same growing
  // steps as a line of lettering, so three keys give 1 + 2 + 3 = 6, and it stops at the card's
  // edges. Leaving without CR clears nothing, and a key other than j or J at the question leads to
  // the tool.
  const Case cases[] = {
      {"n ESC", Box{}},  // the card stays as it was
      {"x CR ESC", Box{101, 171, 129, 189}},
      {"n CR CR ESC", Box{101, 171, 129, 189}},
      {"n RIGHT RIGHT RIGHT CR ESC", Box{107, 171, 135, 189}},
      {"n { RIGHT RIGHT RIGHT } CR ESC", Box{102, 171, 130, 189}},
      {"n DOWN IDLE DOWN CR ESC", Box{101, 173, 129, 191}},
      {"n LEFT*30 UP*30 CR ESC", Box{3, 2, 31, 20}},
      {"n RIGHT*30 DOWN*40 CR ESC", Box{254, 327, 282, 345}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    platform::Page() = lit_;
    EXPECT_EQ(Run(lettering::Erasing, c.keys), End::Returned);
    EXPECT_EQ(Cleared(), c.cleared);
    const int w = c.cleared.x2 - c.cleared.x1 + 1, h = c.cleared.y2 - c.cleared.y1 + 1;
    // An empty box has meaningless sides, -1 - 9999 + 1 for the width, so the case without
    // clearing is counted as 0 on its own.
    EXPECT_EQ(DarkCount(3, 2, 282, 345), c.cleared.x2 < 0 ? 0 : w * h);
    // The card frame and the divider keep every pixel.
    EXPECT_EQ(DarkCount(0, 0, 2, 347) + DarkCount(283, 0, 285, 347) + DarkCount(0, 0, 285, 1) +
                  DarkCount(0, 346, 285, 347),
              0);
  }
}

// ScriptDone means the tool was still waiting when the keys ran out. The j of the second script
// would have cleared the card at the question, but inside the tool it neither answers nor ends
// anything.
TEST_F(ErasingTest, OnlyEscEndsTheEraseTool) {
  EXPECT_EQ(Run(lettering::Erasing, "n CR RIGHT"), End::ScriptDone);
  EXPECT_EQ(Run(lettering::Erasing, "N F6 j"), End::ScriptDone);
}

}  // namespace
