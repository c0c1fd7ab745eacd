// Printing inside the test program: the byte streams of both layouts on
// generated cards, the menus and the left margin, printer faults with the
// repeat and abandon paths, and the printer channel's file and device
// targets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "platform/printer_channel.hpp"
#include "platform/preview_files.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"
#include "support/in_process.hpp"
#include "support/print_reference.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using testing_support::CodeRaisedBy;
using testing_support::MidiCardReference;
using testing_support::PageText;
using testing_support::PosterA4Reference;
using testing_support::RaisedCodes;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::UseKeys;
using testing_support::WriteFile;
using Bytes = std::vector<std::uint8_t>;

// ESC O is 2 bytes and the closing form feed, CR and LF are 3. Each of the 86 bands is struck
// twice, each time with a line spacing command (3), a graphics command (4), 900 columns and CR LF
// (2): 172 * 909 + 5 = 156353.
constexpr std::size_t kPosterBytes = 2 + 86 * 2 * (3 + 4 + 900 + 2) + 3;  // 156353
// Each of the 29 bands has a spacing command (3), a graphics command (5), 840 columns of 3 bytes
// and CR LF (2): 29 * 2530 + 2 = 73372. Nothing follows the last band.
constexpr std::size_t kMidiBytes = 2 + 29 * (3 + 5 + 2520 + 2);            // 73372

// Given to the reference layouts as their source of ink. It reads the page at the moment of the
// call, so a reference must be made while the card area still holds what was printed.
int PagePixel(int x, int y) { return screen::ReadPixel(x, y); }

// Drops the borders between pieces, for checks where only the order of the bytes counts.
Bytes Joined(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The stand-in printer: records every piece that arrives (a repeated piece
// arrives again) and answers with a fault for the arrivals listed.
struct PrinterDouble {
  // A failed piece is kept here as well, so a repeat shows up as two equal neighbours.
  std::vector<Bytes> arrived;
  // The index counts arrivals, repeats included: faults at 40 and 41 fail a piece and then its
  // first repeat. Clearing arrived starts the count again at 0.
  std::map<std::size_t, ErrorCode> faults;  // arrival index -> status
  std::vector<std::string> hints;           // the error hint at each arrival

  void Install() {
    // The callback holds this object's address, so it has to be taken out before the object goes;
    // the fixture does that in TearDown. The bytes are copied because the span only borrows them.
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      arrived.emplace_back(piece.begin(), piece.end());
      hints.push_back(screen::ErrorHint());
      // The piece was stored just above, so its own index is size() - 1.
      const auto f = faults.find(arrived.size() - 1);
      return f == faults.end() ? ErrorCode::None : f->second;
    });
  }
  Bytes Stream() const { return Joined(arrived); }
};

class Printing : public ::testing::Test {
 protected:
  // The platform is reset first, so that the printer type and the double set afterwards are what
  // the test finds.
  void SetUp() override {
    testing_support::ResetPlatform();
    screen::ConfigEntry(screen::kPrinterType) = "FX";
    printer.Install();
  }
  // Double, time-out, print run and host setup live outside the fixture and would reach the next
  // test if they were left as they are.
  void TearDown() override {
    platform::UsePrinterDouble({});
    platform::SetDeviceTimeout(0);
    platform::AbandonPrintRun();
    platform::UseHostSetup({});
  }

  // Runs F7 with the keys; returns whether it ended normally (false when
  // the function was abandoned; the main loop's release then follows).
  bool RunPrintMenu(const std::string& keys) {
    // Only AbandonFunction is caught. When the script runs out of keys, ProgramEnd passes through
    // to the caller, and one of the preview checks relies on that.
    UseKeys(keys);
    try {
      printing::PrintMenu();
      return true;
    } catch (const platform::AbandonFunction&) {
      platform::AbandonPrintRun();
      return false;
    }
  }

  PrinterDouble printer;
};

// Fills just the 280 by 344 pixels of the card area, x 3 to 282 and y 2 to 345. The same seed
// gives the same card in every run.
void RandomCardArea(std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) screen::SetPixel(x, y, int(rng() & 1));
  }
}

// Ink everywhere outside the card area, the card frame drawn over it.
void InkAroundCard() {
  // Leaves the card area blank, so any ink in the output must have come from outside it.
  for (int y = 0; y < screen::kPageHeight; ++y) {
    for (int x = 0; x < screen::kPageWidth; ++x) {
      const bool inside = x >= 3 && x <= 282 && y >= 2 && y <= 345;
      if (!inside) screen::SetPixel(x, y, 1);
    }
  }
  screen::DrawCardFrame();
}

// The 900 or 2520 bytes of the graphics line in a line piece.
Bytes GraphicsOf(const Bytes& piece, std::size_t command_bytes) {
  // Cuts off the command in front, 4 bytes on 9 pins and 5 on 24 pins, and the CR LF behind. The
  // piece must be a whole line piece; a spacing command or a margin has no such parts.
  return Bytes(piece.begin() + std::ptrdiff_t(command_bytes), piece.end() - 2);
}

// ---------------------------------------------------------------- 9 pins

TEST_F(Printing, PosterOfAnEmptyCardSendsEveryBandInItsPieces) {
  printing::PrintPosterA4("");
  const auto& p = printer.arrived;
  ASSERT_EQ(p.size(), 1u + 86 * 4 + 1);  // no empty margin pieces
  EXPECT_EQ(p.front(), (Bytes{27, 79}));
  // ESC L takes its column count low byte first: 132 + 3 * 256 = 900.
  Bytes line{27, 76, 132, 3};
  line.resize(4 + 900, 0);
  line.insert(line.end(), {13, 10});
  // Both strikes of a band carry the same line. The first is followed by a feed of 1/216 inch and
  // the second by 23/216, together 24/216, which is the height of 8 pins at 1/72 inch. So the
  // second strike falls just below the first, and the next band joins on without a gap.
  for (std::size_t band = 0; band < 86; ++band) {
    SCOPED_TRACE(band);
    EXPECT_EQ(p[1 + 4 * band], (Bytes{27, 51, 1}));
    EXPECT_EQ(p[2 + 4 * band], line);
    EXPECT_EQ(p[3 + 4 * band], (Bytes{27, 51, 23}));
    EXPECT_EQ(p[4 + 4 * band], line);
  }
  EXPECT_EQ(p.back(), (Bytes{12, 13, 10}));
  EXPECT_EQ(printer.Stream().size(), kPosterBytes);
}

// One expectation about a single spot: the bytes should stand at offset in the graphics line of
// that band, with the offset counted after the graphics command.
struct InkCase {
  const char* name;
  std::vector<std::pair<int, int>> pixels;  // ink on an empty card
  std::size_t band;
  std::size_t offset;  // in the band's graphics line
  Bytes bytes;         // found there
};

// A band takes 4 rows from y = 2 on, two pins to a row, top row in the high bits. A pixel fills
// three columns, starting at 60 + 3 * (x - 3). So (4, 8) has row offset 6, which is band 1, row 2:
// the bits worth 12 in columns 63 to 65, joined there by the 192 of (4, 6). Several cases start
// one or more columns early to show that the neighbours are blank.
TEST_F(Printing, PosterPutsEachPixelInItsBandAndColumns) {
  std::vector<std::pair<int, int>> vertical;
  // The line covers all 86 bands. Band 40, rows 162 to 165, stands for them: four inked rows make
  // 255 in three columns.
  for (int y = 2; y <= 345; ++y) vertical.emplace_back(100, y);
  const InkCase cases[] = {
      {"top left pixel", {{3, 2}}, 0, 57, {0, 0, 0, 192, 192, 192, 0, 0}},
      {"vertical line at x = 100", vertical, 40, 60 + 3 * 97 - 1, {0, 255, 255, 255, 0}},
      {"bottom right pixel", {{282, 345}}, 85, 900 - 4, {0, 3, 3, 3}},
      {"rows of one band", {{4, 6}, {4, 8}}, 1, 63, {192 + 12, 192 + 12, 192 + 12}},
  };
  for (const InkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The page and the recorded pieces both have to go, or the ink of the last case and its pieces
    // would be taken for this one's.
    screen::ClearPage();
    printer.arrived.clear();
    for (auto [x, y] : c.pixels) screen::SetPixel(x, y, 1);
    printing::PrintPosterA4("");
    ASSERT_EQ(printer.arrived.size(), 346u);
    // With no margin a band is four pieces, and its graphics lines are the second and the fourth.
    // For band 40 they arrive at 162 and 164.
    for (const std::size_t strike : {2u, 4u}) {
      const Bytes line = GraphicsOf(printer.arrived[strike + 4 * c.band], 4);
      ASSERT_EQ(line.size(), 900u);
      EXPECT_EQ(Bytes(line.begin() + std::ptrdiff_t(c.offset), line.begin() + std::ptrdiff_t(c.offset + c.bytes.size())),
                c.bytes);
    }
    // The spot check pins down a few bytes by hand; this one compares the whole run, so ink in any
    // other band or column fails too.
    EXPECT_EQ(printer.Stream(), PosterA4Reference(PagePixel, 0));
  }
}

TEST_F(Printing, PosterOfARandomCardMatchesTheReferenceAndLeavesThePage) {
  RandomCardArea(7);
  // A copy of the page memory, since printing must only read the page: the card is still on the
  // screen afterwards.
  const platform::PageMemory before = platform::Page();
  printing::PrintPosterA4(std::string(5, ' '));
  EXPECT_EQ(printer.Stream(), PosterA4Reference(PagePixel, 5));
  EXPECT_TRUE(platform::Page() == before);
}

TEST_F(Printing, PosterNeverPrintsWhatLiesAroundTheCard) {
  InkAroundCard();
  printing::PrintPosterA4("");
  // The reference is given no ink at all, so the run must equal that of an empty card although the
  // page is black all round it.
  EXPECT_EQ(printer.Stream(), PosterA4Reference([](int, int) { return 0; }, 0));
}

// ---------------------------------------------------------------- 24 pins

TEST_F(Printing, MidiCardOfAnEmptyCardEndsWithoutFormFeed) {
  printing::PrintMidiCard("");
  const auto& p = printer.arrived;
  // One opening piece and two pieces a band. Unlike the poster, the run has no closing piece, so
  // the last thing sent is a graphics line.
  ASSERT_EQ(p.size(), 1u + 29 * 2);
  // ESC * with mode 40 counts columns, not bytes: 72 + 3 * 256 = 840 columns of 3 bytes are the
  // 2520 that follow.
  Bytes line{27, 42, 40, 72, 3};
  line.resize(5 + 2520, 0);
  line.insert(line.end(), {13, 10});
  // The spacing of 24/180 inch is the height of 24 pins at 180 to the inch, so one strike a band
  // is enough and the bands meet.
  for (std::size_t band = 0; band < 29; ++band) {
    SCOPED_TRACE(band);
    EXPECT_EQ(p[1 + 2 * band], (Bytes{27, 51, 24}));
    EXPECT_EQ(p[2 + 2 * band], line);
  }
  EXPECT_EQ(printer.Stream().size(), kMidiBytes);
}

// A band takes 12 rows from y = 2 on, two pins to a row, and a pixel fills three columns of 3
// bytes, starting at 9 * (x - 3). The pixel (282, 345) has row offset 343 = 28 * 12 + 7, so it
// sets pins 14 and 15 of band 28: the low two bits of the middle byte, in three columns from byte
// 2511.
TEST_F(Printing, MidiCardPutsEachPixelInItsBandAndPins) {
  const InkCase cases[] = {
      {"top left pixel", {{3, 2}}, 0, 0, {192, 0, 0, 192, 0, 0, 192, 0, 0, 0}},
      {"row offset 11 at x = 50", {{50, 13}}, 0, 9 * 47 - 1, {0, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0}},
      {"bottom right pixel", {{282, 345}}, 28, 2520 - 10, {0, 0, 3, 0, 0, 3, 0, 0, 3, 0}},
  };
  for (const InkCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen::ClearPage();
    printer.arrived.clear();
    for (auto [x, y] : c.pixels) screen::SetPixel(x, y, 1);
    printing::PrintMidiCard("");
    // 1 + 29 * 2 pieces without a margin; the line of band b is at 2 + 2 * b.
    ASSERT_EQ(printer.arrived.size(), 59u);
    const Bytes line = GraphicsOf(printer.arrived[2 + 2 * c.band], 5);
    ASSERT_EQ(line.size(), 2520u);
    EXPECT_EQ(Bytes(line.begin() + std::ptrdiff_t(c.offset), line.begin() + std::ptrdiff_t(c.offset + c.bytes.size())),
              c.bytes);
    EXPECT_EQ(printer.Stream(), MidiCardReference(PagePixel, 0));
  }
}

TEST_F(Printing, MidiCardTakesNoRowFromBelowThePage) {
  // Every bit is set, the frame rows too, so a read past the last page row would be the only way
  // to a wrong byte in the last band.
  for (auto& b : platform::Page()) b = 0xFF;
  printing::PrintMidiCard("");
  // The last band begins at row 2 + 28 * 12 = 338 and would reach to 349. Its first 8 rows fill
  // two bytes, and rows 346 and 347 give the 192 + 48 of the third.
  const Bytes last = GraphicsOf(printer.arrived.back(), 5);
  // Rows 338 to 345 and the frame rows 346, 347 are ink; 348 and 349 are
  // not on the page and stay blank.
  for (std::size_t x = 0; x < 280; ++x) {
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(last[9 * x + 3 * k], 255);
      ASSERT_EQ(last[9 * x + 3 * k + 1], 255);
      ASSERT_EQ(last[9 * x + 3 * k + 2], 192 + 48);
    }
  }
}

TEST_F(Printing, MidiCardOfARandomCardMatchesTheReference) {
  RandomCardArea(11);
  printing::PrintMidiCard(std::string(3, ' '));
  EXPECT_EQ(printer.Stream(), MidiCardReference(PagePixel, 3));
}

// ---------------------------------------------------------------- F7

TEST_F(Printing, MenusByPrinterType) {
  // Only the exact text LQ chooses the 24-pin menu. Small letters, a blank behind it or a lone L
  // all lead to the 9-pin one.
  const struct {
    const char* type;
    bool pins24;
  } cases[] = {{"LQ", true}, {"lq", false}, {"FX", false}, {"", false}, {"LQ ", false}, {"L", false}};
  // Row, column and text of each menu line. The two menus differ in their rows and start their
  // entries one column apart, so a mix of both would not pass.
  const std::vector<std::tuple<int, int, std::string>> pins9 = {
      {4, 47, "9-Nadel-Drucker-Menue"}, {5, 47, std::string(21, '-')}, {7, 47, "F1 >>> Poster DIN A4"},
      {8, 54, "2-fach Druck"},          {11, 47, "F2 >>> Karte hoch"},  {12, 54, "2-fach Druck"},
      {15, 47, "F3 >>> Postkarte"},     {16, 54, "4-fach interpoliert"}};
  const std::vector<std::tuple<int, int, std::string>> pins24 = {
      {4, 47, "24-Nadel-Drucker-Menue"}, {5, 47, std::string(22, '-')},   {8, 48, "F1 >>> Poster DIN A4"},
      {10, 48, "F2 >>> Postkarte quer"}, {12, 48, "F3 >>> Karte hoch"},   {14, 48, "F4 >>> Midi Karte"},
      {16, 48, "F5 >>> Mini Karte"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("printer type '") + c.type + "'");
    screen::ClearPage();
    // The frame is drawn so that its removal by the menu can be seen further down.
    screen::DrawCardFrame();
    screen::ConfigEntry(screen::kPrinterType) = c.type;
    const std::uint64_t beeps = platform::BeepCount();
    EXPECT_TRUE(RunPrintMenu("ESC"));
    for (const auto& [row, column, text] : c.pins24 ? pins24 : pins9) {
      EXPECT_EQ(PageText(row, column, int(text.size())), text);
    }
    // ESC leaves the menu without a byte sent and without the beep that ends a print run.
    EXPECT_TRUE(printer.arrived.empty());
    EXPECT_EQ(platform::BeepCount(), beeps);
    // The card frame is gone.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 100}, {283, 346}, {285, 347}, {100, 347}, {100, 1}}) {
      // Points on all four sides of the frame and on both of its lines must be blank.
      EXPECT_EQ(screen::ReadPixel(x, y), 0) << x << "," << y;
    }
  }
}

TEST_F(Printing, EachMenuKeyRunsItsLayoutAndOtherKeysAreIgnored) {
  const struct {
    const char* type;
    const char* keys;  // ignored keys, then the entry's
    // The layout the entry should run, called directly first to get the bytes that the menu must
    // then send.
    void (*layout)(const std::string& margin);
  } entries[] = {
      {"FX", "F6 F10 CR F4 x F1", printing::PrintPosterA4},      {"FX", "F2", printing::PrintTallCardPins9},
      {"FX", "F3", printing::PrintPostcardPins9},                {"LQ", "F6 CR F1", printing::PrintPosterA4Pins24},
      {"LQ", "F2", printing::PrintPostcardAcrossPins24},         {"LQ", "F3", printing::PrintTallCardPins24},
      {"LQ", "F7 F10 x F4", printing::PrintMidiCard},            {"LQ", "F5", printing::PrintMiniCardPins24},
  };
  RandomCardArea(4);
  for (const auto& c : entries) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.keys);
    screen::ConfigEntry(screen::kPrinterType) = c.type;
    printer.arrived.clear();
    // Two blanks here match the answer 2 typed below. Both runs print the same card, since the
    // menu and the prompt write to the right of the card area.
    c.layout("  ");
    const Bytes direct = printer.Stream();
    printer.arrived.clear();
    const std::uint64_t beeps = platform::BeepCount();
    // Had one of the ignored keys started a layout, it would have asked for the margin and used up
    // the rest of the script, and the bytes would differ.
    EXPECT_TRUE(RunPrintMenu(std::string(c.keys) + " \"2\" CR"));
    EXPECT_EQ(PageText(15, 48, 25), "Abstand vom linken Rand ?");
    EXPECT_TRUE(printer.Stream() == direct);
    EXPECT_EQ(platform::BeepCount(), beeps + 1);
  }
}

TEST_F(Printing, APrintRunAsksTheMarginThenBeepsOnce) {
  // A hint left from earlier disk work. The run has to clear it, or a printer fault would show a
  // request for a disk beside its message.
  screen::ErrorHint() = "Ablage Disk einlegen !";
  RandomCardArea(3);
  const std::uint64_t beeps = platform::BeepCount();
  ASSERT_TRUE(RunPrintMenu("F1 \"12\" CR"));
  EXPECT_EQ(printer.Stream(), PosterA4Reference(PagePixel, 12));
  EXPECT_EQ(platform::BeepCount(), beeps + 1);
  // The run began with an empty hint; the prompt stays on the screen.
  ASSERT_FALSE(printer.hints.empty());
  // The double notes the hint as each piece arrives, so the first entry shows that it was empty
  // before anything was sent.
  EXPECT_EQ(printer.hints.front(), "");
  EXPECT_EQ(PageText(15, 48, 25), "Abstand vom linken Rand ?");
  EXPECT_EQ(PageText(17, 48, 16), "      0-99 :? 12");
  // Blanks where the menu title stood: the margin prompt comes on a cleared area, not on top of
  // the menu.
  EXPECT_EQ(PageText(4, 47, 21), std::string(21, ' '));  // the menu went
}

// The answer is typed through the prompt, so key input, conversion and layout are tried together;
// MarginText has a test of its own with more answers. Halves go to the even number: 2.5 gives 2
// blanks and 3.5 gives 4.
TEST_F(Printing, MarginsThroughTheMenus) {
  const struct {
    const char* type;
    const char* answer;
    int blanks;
  } cases[] = {{"FX", "0", 0},  {"FX", "2.5", 2}, {"FX", "3.5", 4}, {"FX", "99", 99},
               {"LQ", "2.5", 2}, {"LQ", "99", 99}, {"LQ", "-3", 0}};
  RandomCardArea(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.answer);
    printer.arrived.clear();
    screen::ConfigEntry(screen::kPrinterType) = c.type;
    // F4 on 24 pins and F1 on 9 pins are the two layouts that have a reference to compare with.
    const bool pins24 = std::string(c.type) == "LQ";
    ASSERT_TRUE(RunPrintMenu(std::string(pins24 ? "F4" : "F1") + " \"" + c.answer + "\" CR"));
    EXPECT_EQ(printer.Stream(), pins24 ? MidiCardReference(PagePixel, c.blanks) : PosterA4Reference(PagePixel, c.blanks));
    // A margin is one piece of its own, in front of each line piece.
    EXPECT_EQ(printer.arrived.size(), pins24 ? 1u + 29 * (c.blanks > 0 ? 3 : 2) : 2u + 86 * (c.blanks > 0 ? 6 : 4));
  }
}

// Reads as much of the front as makes a number and drops the rest: "4,5" stops at the comma and
// gives 4, "1e" gives 1. D serves as an exponent letter like e, so "1D2" is 100. Halves round to
// even and negative numbers give 0. The 0-99 of the prompt is no limit, as 120 is taken, but from
// 10001 on the length is held at kMaxMarginBlanks, so a huge answer cannot ask for a huge string.
TEST(MarginText, AnswersAsNumbers) {
  const struct {
    const char* answer;
    int blanks;
  } cases[] = {
      {"12", 12},     {"2.5", 2},      {"3.5", 4},         {"0.5", 0},   {"1.5", 2},         {"120", 120},
      {"", 0},        {"abc", 0},      {"-7", 0},          {"-0.4", 0},  {"  7", 7},         {"+5", 5},
      {"5abc", 5},    {"4,5", 4},      {".5", 0},          {"1e3", 1000}, {"1D2", 100},      {"1e", 1},
      {"99999999999", printing::kMaxMarginBlanks},        {"1e400", printing::kMaxMarginBlanks},
      {"-1e400", 0},  {"10000", 10000}, {"10001", printing::kMaxMarginBlanks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printing::MarginText(c.answer), std::string(std::size_t(c.blanks), ' ')) << "'" << c.answer << "'";
  }
}

// ---------------------------------------------------------------- printer faults

// Notes each code, then lets the designer's own handler ask.
platform::Outcome RecordThenAsk(ErrorCode code) {
  // Noted before the question is asked, since the handler may leave by an exception when the user
  // gives up.
  RaisedCodes().push_back(code);
  return screen::ErrorHandler(code);
}

// The same rule for every fault: "j" sends the failed piece again from its first byte, "n" ends
// the run there. Capital letters count as well, and keys such as x, F1 or CR leave the question
// standing.
TEST_F(Printing, PrinterFaultsRepeatTheWholePieceOrAbandonTheRun) {
  struct Case {
    const char* name;
    const char* type;
    // The indices in one case have to follow each other, because each further fault hits the
    // repeat of the same piece. The check of the repeated pieces below depends on it.
    std::vector<std::size_t> failing;  // arrivals that fail
    ErrorCode code;
    const char* answers;
    bool finished;
  };
  const Case cases[] = {
      {"not ready at the first line, j", "FX", {2}, ErrorCode::DeviceIo, "j", true},
      {"no answer mid-band, j", "FX", {171}, ErrorCode::PrinterTimeout, "j", true},
      {"fails again after j", "FX", {40, 41}, ErrorCode::PrinterTimeout, "x F1 j j", true},
      {"24 pins, not ready, j", "LQ", {10}, ErrorCode::DeviceIo, "J", true},
      {"missing at the first piece, n", "FX", {0}, ErrorCode::PrinterTimeout, "n", false},
      {"not ready, other keys then N", "LQ", {5}, ErrorCode::DeviceIo, "x CR N", false},
      // Out of paper is a printer not ready: after "j" the run goes on.
      {"paper out mid-band, j", "FX", {172}, ErrorCode::PaperOut, "j", true},
      {"paper out on 24 pins, j", "LQ", {30}, ErrorCode::PaperOut, "J", true},
      {"paper out late in the run, n", "FX", {345}, ErrorCode::PaperOut, "n", false},
  };
  RandomCardArea(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool pins24 = std::string(c.type) == "LQ";
    screen::ConfigEntry(screen::kPrinterType) = c.type;
    printer.arrived.clear();
    printer.hints.clear();
    printer.faults.clear();
    for (std::size_t a : c.failing) printer.faults[a] = c.code;
    // Put in place of the plain handler, so that the codes can be compared while the user's
    // question still runs.
    platform::InstallErrorHandler(RecordThenAsk);
    RaisedCodes().clear();
    screen::ErrorHint() = "Bilder Disc einlegen !";
    std::vector<std::string> message_row;  // row 22 at every pause and wait
    // The message and the question share row 22, one after the other. Reading the row at every
    // pause catches the message, which is gone by the time the run ends.
    testing_support::PumpHook() = [&] { message_row.push_back(PageText(22, 48, 24)); };
    const std::uint64_t beeps = platform::BeepCount();

    const bool finished = RunPrintMenu(std::string(pins24 ? "F4" : "F1") + " \"7\" CR " + c.answers);
    testing_support::PumpHook() = nullptr;
    EXPECT_EQ(finished, c.finished);
    // One code for each failed arrival. A piece that fails twice raises it twice and asks twice.
    EXPECT_EQ(RaisedCodes(), std::vector<ErrorCode>(c.failing.size(), c.code));
    const Bytes reference = pins24 ? MidiCardReference(PagePixel, 7) : PosterA4Reference(PagePixel, 7);
    if (c.finished) {
      // The failed piece arrived once more, whole, and the run went on.
      std::vector<Bytes> once = printer.arrived;
      // After each removal the next copy moves to the same index. For faults at 40 and 41 the
      // copies at 40, 41 and 42 shrink to the one that was accepted.
      for (std::size_t k = 0; k < c.failing.size(); ++k) once.erase(once.begin() + std::ptrdiff_t(c.failing.front()));
      EXPECT_EQ(Joined(once), reference);
      for (std::size_t a : c.failing) EXPECT_EQ(printer.arrived[a], printer.arrived[c.failing.back() + 1]);
      // Four beeps for each fault and one for the end of the run.
      EXPECT_EQ(platform::BeepCount(), beeps + 4 * c.failing.size() + 1);
    } else {
      // The run stopped at the failed piece.
      ASSERT_EQ(printer.arrived.size(), c.failing.back() + 1);
      // The failed piece is part of what arrived, so the whole stream must still be a beginning of
      // the reference.
      const Bytes sent = printer.Stream();
      EXPECT_TRUE(std::equal(sent.begin(), sent.end(), reference.begin()));
    }
    // No disk hint while printing: the printer's message stands alone.
    for (const std::string& hint : printer.hints) EXPECT_EQ(hint, "");
    for (const std::string& text : message_row) EXPECT_EQ(text.find("Disc"), std::string::npos) << text;
    EXPECT_NE(std::find(message_row.begin(), message_row.end(), " Drucker nicht bereit ! "), message_row.end());
    EXPECT_NE(std::find(message_row.begin(), message_row.end(), "     Fertig ? j/n       "), message_row.end());
  }
}

// ---------------------------------------------------------------- the channel's targets

class PrinterTargets : public Printing {
 protected:
  // Takes the double out again after the base class has put it in, so the pieces go to the real
  // target chosen with UsePrinter.
  void SetUp() override {
    Printing::SetUp();
    platform::UsePrinterDouble({});
  }
  void UsePrinter(const std::string& target) {
    // A fresh setup with only the printer filled in; everything else keeps its default value.
    platform::HostSetup setup;
    setup.printer = target;
    platform::UseHostSetup(setup);
  }
  TempDir dir;
};

TEST_F(PrinterTargets, AFileGetsEachRunAppended) {
  const fs::path file = dir.path / "lpt1.prn";
  // Content from before the first run shows that the file is opened for appending and not cut to
  // nothing.
  WriteFile(file, "ABC");
  UsePrinter("file:" + file.string());
  RandomCardArea(1);
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintPosterA4(" "); }), ErrorCode::None);
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintMidiCard(""); }), ErrorCode::None);
  const Bytes poster = PosterA4Reference(PagePixel, 1), midi = MidiCardReference(PagePixel, 0);
  std::string expected = "ABC";
  expected.append(poster.begin(), poster.end());
  expected.append(midi.begin(), midi.end());
  EXPECT_TRUE(ReadFile(file) == expected);
}

TEST_F(PrinterTargets, APreviewGetsEachRunsBytesAndSheetsAsItsPrinterPrintsThem) {
  const fs::path out = dir.path / "druck";
  UsePrinter("preview:" + out.string());
  RandomCardArea(1);
  // Both references are made here because the page is cleared before the third run.
  const Bytes poster = PosterA4Reference(PagePixel, 1), midi = MidiCardReference(PagePixel, 0);
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintPosterA4(" "); }), ErrorCode::None);
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintMidiCard(""); }), ErrorCode::None);
  screen::ClearPage();
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintMidiCard(""); }), ErrorCode::None);
  EXPECT_TRUE(ReadFile(out / "0001.prn") == std::string(poster.begin(), poster.end()));
  EXPECT_TRUE(ReadFile(out / "0002.prn") == std::string(midi.begin(), midi.end()));
  // The 24-pin run was read by the 24-pin printer (a 9-pin one has no
  // ESC * 40 and would print nothing); the blank card has its bytes alone.
  for (const char* name : {"0001.pdf", "0001-1.png", "0002.pdf", "0002-1.png", "0003.prn"}) {
    EXPECT_TRUE(fs::exists(out / name)) << name;
  }
  // A sheet without ink gives no PDF, although the bytes of the run are kept under its number.
  EXPECT_FALSE(fs::exists(out / "0003.pdf"));
  EXPECT_FALSE(fs::exists(out / "0001-2.png"));
}

TEST_F(PrinterTargets, APreviewThatCannotBeWrittenIsAPrinterFault) {
  WriteFile(dir.path / "druck", "a file, not a folder");
  UsePrinter("preview:" + (dir.path / "druck").string());
  RandomCardArea(2);
  // The folder cannot be made because a file has its name. The fault reaches the caller as a
  // printer code, and that file must stay untouched.
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintMidiCard(""); }), ErrorCode::DeviceIo);
  EXPECT_EQ(ReadFile(dir.path / "druck"), "a file, not a folder");
}

// In a window, page 1 of a run to a preview is shown reduced in the work
// area until a key is pressed; headless, the margin prompt stays.
TEST_F(PrinterTargets, AWindowShowsTheRunsFirstPageUntilAKeyIsPressed) {
  const fs::path out = dir.path / "druck";
  UsePrinter("preview:" + out.string());
  RandomCardArea(6);
  platform::Frontend window = platform::CurrentFrontend();
  // Headless frontends do not stop for previews; this flag alone makes the run wait for a key. The
  // rest of the frontend is kept, so the key script still works.
  window.shows_previews = true;
  platform::UseFrontend(window);
  ASSERT_TRUE(RunPrintMenu("F1 CR x"));
  // A copy, because ShowReducedPage below draws on the same page.
  const platform::PageMemory shown = platform::Page();
  // What the preview screen draws for the run's bytes.
  platform::PreviewFiles files;
  std::string error;
  ASSERT_TRUE(platform::WritePreview(Bytes(PosterA4Reference(PagePixel, 0)),
                                           escp::DefaultSetup(escp::Model::Pins9),
                                           dir.path / "again", error, files))
      << error;
  // Under the sheet: the run's number and its folder; above, its own status.
  EXPECT_EQ(PageText(23, 34, 30), "Druck 0001 liegt im Ordner:   ");
  // Pixel row 0 is read as blank, so whatever lies along the top edge does not disturb the reading
  // of the letters.
  EXPECT_EQ(testing_support::TextAt([](int x, int y) { return y == 0 ? 0 : screen::ReadPixel(x, y); }, 1, 37, 42),
            screen::StatusAnyKey);
  // The path is padded and cut to the 46 cells from column 34 to 79, since the temporary folder's
  // name may be shorter or longer than that.
  EXPECT_EQ(PageText(24, 34, 46), (out.string() + std::string(46, ' ')).substr(0, 46));
  printing::ShowReducedPage(files.first_page_reduced);
  int ink = 0;
  // Stops before text row 23, where the run's number and its folder are written below the sheet.
  for (int y = screen::kWorkArea.y1; y < 22 * screen::kCellHeight; ++y) {
    for (int x = screen::kWorkArea.x1; x <= screen::kWorkArea.x2; ++x) {
      ASSERT_EQ(screen::ReadPixel(x, y), (shown[std::size_t(screen::PixelAddress(x, y))] >> (7 - x % 8)) & 1)
          << x << "," << y;
      ink += screen::ReadPixel(x, y);
    }
  }
  // Two blank areas would also be equal, so the sheet must have brought real ink.
  EXPECT_GT(ink, 1000);
  // Without a key the preview waits: the key script ends there.
  EXPECT_THROW(RunPrintMenu("F1 CR"), platform::ProgramEnd);
  window.shows_previews = false;
  platform::UseFrontend(window);
  ASSERT_TRUE(RunPrintMenu("F1 CR"));
  EXPECT_EQ(PageText(15, 48, 25), "Abstand vom linken Rand ?");
  EXPECT_TRUE(fs::exists(out / "0003.prn"));
}

// A target that exists but refuses data, or whose folder is missing, is an I/O error; a printer
// nobody answers for is a time-out. /dev/full opens well and fails on writing. A pipe without a
// reader must be given up at once, even when it was named as a file.
TEST_F(PrinterTargets, TargetsThatFailTheFirstPiece) {
  const fs::path fifo = dir.path / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string target;
    ErrorCode code;
  } cases[] = {
      {"file:/dev/full", ErrorCode::DeviceIo},
      {"file:" + (dir.path / "no" / "such" / "file").string(), ErrorCode::DeviceIo},
      {"device:" + (dir.path / "lp0").string(), ErrorCode::PrinterTimeout},  // no such device
      {"device:" + fifo.string(), ErrorCode::PrinterTimeout},                // nobody reads
      {"file:" + fifo.string(), ErrorCode::PrinterTimeout},                  // nobody reads: no waiting for ever
      {"", ErrorCode::PrinterTimeout},
      {"lpt:1", ErrorCode::PrinterTimeout},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    UsePrinter(c.target);
    EXPECT_EQ(CodeRaisedBy([] { printing::PrintPosterA4(""); }), c.code);
    // Ends the failed run, so the next case opens its own target.
    platform::AbandonPrintRun();
  }
  // Neither the missing folder nor the missing device may be made by the attempt; a plain file in
  // the device's place would swallow later runs.
  EXPECT_FALSE(fs::exists(dir.path / "no"));
  EXPECT_FALSE(fs::exists(dir.path / "lp0"));
}

TEST_F(PrinterTargets, ADeviceWithoutStatusLinesCountsAsReadyAndAPlainFileIsAppendedTo) {
  const fs::path plain = dir.path / "lp0";
  // The run is 73372 bytes and 2 more for each of 29 margins, 73430 in all. Written over the start
  // of the file, it would leave the length at 100000, so the comparison tells appending from
  // overwriting.
  const std::string old(100000, 'x');  // longer than the run
  WriteFile(plain, old);
  UsePrinter("device:" + plain.string());
  RandomCardArea(2);
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintMidiCard("  "); }), ErrorCode::None);
  const Bytes midi = MidiCardReference(PagePixel, 2);
  EXPECT_TRUE(ReadFile(plain) == old + std::string(midi.begin(), midi.end()));
}

// A device, or a pipe given as a printer file, whose reader takes nothing:
// the piece fails after the time-out instead of waiting for ever.
TEST_F(PrinterTargets, ADeviceOrAPipeThatStopsTakingDataTimesOut) {
  const fs::path fifo = dir.path / "lp0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The open reader lets the channel open the pipe; since nothing is read, the pipe fills up and
  // takes no more. On Linux it holds 64 KiB by default, well below the 156353 bytes of a poster.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
  ASSERT_GE(reader, 0);
  platform::SetDeviceTimeout(0.2);
  for (const char* kind : {"device:", "file:"}) {
    SCOPED_TRACE(kind);
    UsePrinter(kind + fifo.string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CodeRaisedBy([] { printing::PrintPosterA4(""); }), ErrorCode::PrinterTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    platform::AbandonPrintRun();
    // Empty the pipe for the next one.
    char buffer[4096];
    // The reader does not block, so the loop ends when the pipe is empty, whether read gives 0 or
    // an error.
    while (::read(reader, buffer, sizeof buffer) > 0) {
    }
  }
  ::close(reader);
}

TEST_F(PrinterTargets, ADeviceThatVanishesMidRunAsksAndCanBeGivenUp) {
  const fs::path fifo = dir.path / "lp0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the run starts, or the device would be missing from its first piece on.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  UsePrinter("device:" + fifo.string());
  // The printer takes 20000 bytes, then goes away (the reader closes).
  std::thread printer_side([reader] {
    std::size_t taken = 0;
    std::uint8_t buffer[4096];
    // A read of 0 only means that no writer has opened the pipe yet, so the thread waits and tries
    // again. It takes at most 24095 bytes; with 64 KiB more in the pipe, that is still far less
    // than a poster, so the run cannot end before the reader is gone.
    while (taken < 20000) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) taken += std::size_t(n);
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(reader);
  });
  platform::InstallErrorHandler(RecordThenAsk);
  RaisedCodes().clear();
  // "j" tries again, the device is still gone; "n" gives up.
  EXPECT_FALSE(RunPrintMenu("F1 CR j n"));
  printer_side.join();
  // One code when the reader goes and one for the repeat after "j"; "n" then ends the run without
  // a third.
  EXPECT_EQ(RaisedCodes(), std::vector<ErrorCode>(2, ErrorCode::PrinterTimeout));
}

TEST_F(PrinterTargets, AQueueWithoutAPrintServerIsNotReady) {
  const fs::path socket = dir.path / "cups.sock";  // nobody listens here
  // Points the CUPS library at a socket path that does not exist, so the result does not depend on
  // a print server on the test machine.
  ASSERT_EQ(::setenv("CUPS_SERVER", socket.c_str(), 1), 0);
  UsePrinter("cups:Nadeldrucker");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CodeRaisedBy([] { printing::PrintPosterA4(""); }), ErrorCode::PrinterTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  platform::AbandonPrintRun();
  ::unsetenv("CUPS_SERVER");
}

TEST(PrinterStatus, StatusLinesGiveTheirCodes) {
  // LP_PERRORP 0x08 (high: no error), LP_PSELECD 0x10, LP_POUTPA 0x20, LP_PBUSY 0x80.
  const struct {
    // Paper out is looked at first: 0x20 alone also lacks the no-error bit and still gives
    // PaperOut. After that only 0x08 decides. Busy and select change nothing, so 0x08 alone is
    // ready and 0x10 | 0x80 is an error.
    int status;
    ErrorCode code;
  } cases[] = {
      {0x08 | 0x10 | 0x80, ErrorCode::None}, {0x08, ErrorCode::None},      {0x18, ErrorCode::None},
      {0x20 | 0x08 | 0x10, ErrorCode::PaperOut}, {0x20, ErrorCode::PaperOut},  // paper out before error
      {0x00, ErrorCode::DeviceIo},           {0x10 | 0x80, ErrorCode::DeviceIo},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CodeForPrinterStatus(c.status), c.code) << c.status;
}

TEST(PrinterTarget, TargetStrings) {
  using platform::PrinterKind;
  // A target that does not parse gives kind None and an empty name, never a half-read name. The
  // word before the colon must be in small letters. Queue names may hold odd characters such as $
  // and ;, but no blank, slash, backslash, quote, # or ?.
  const struct {
    const char* text;
    PrinterKind kind;
    const char* name;
  } cases[] = {
      {"preview:/tmp/druck", PrinterKind::Preview, "/tmp/druck"},
      {"preview:", PrinterKind::None, ""},
      {"file:/tmp/x.prn", PrinterKind::File, "/tmp/x.prn"},
      {"device:/dev/usb/lp0", PrinterKind::Device, "/dev/usb/lp0"},
      {"cups:Epson_LX-400", PrinterKind::Queue, "Epson_LX-400"},
      {"cups:$(reboot);x", PrinterKind::Queue, "$(reboot);x"},  // a strange name, but only a name
      {"file:", PrinterKind::None, ""},         {"device:", PrinterKind::None, ""},
      {"cups:", PrinterKind::None, ""},         {"cups:a b", PrinterKind::None, ""},
      {"cups:../admin", PrinterKind::None, ""}, {"cups:a#b", PrinterKind::None, ""},
      {"cups:a?b", PrinterKind::None, ""},      {"cups:a\\b", PrinterKind::None, ""},
      {"cups:\"x\"", PrinterKind::None, ""},    {"lpt:1", PrinterKind::None, ""},
      {"FILE:/tmp/x", PrinterKind::None, ""},   {"", PrinterKind::None, ""},
  };
  for (const auto& c : cases) {
    const platform::PrinterTarget t = platform::ParsePrinterTarget(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.name, c.name) << c.text;
  }
  // 127 characters are the longest queue name taken.
  EXPECT_TRUE(platform::IsQueueName(std::string(127, 'q')));
  EXPECT_FALSE(platform::IsQueueName(std::string(128, 'q')));
}

TEST(PrinterTarget, PdfFilesAndTheWayAQueueTakesARun) {
  using platform::PrinterKind;
  using platform::QueueRoute;
  // A queue may end in ?raw or ?pdf, in small letters and only once; without it the route is Ask.
  // An unknown ending makes the whole target None, so a typing error is not passed over as part of
  // the name.
  const struct {
    const char* text;
    PrinterKind kind;
    const char* name;
    QueueRoute route;
  } cases[] = {
      {"pdf:/tmp/karte.pdf", PrinterKind::Pdf, "/tmp/karte.pdf", QueueRoute::Ask},
      {"pdf:", PrinterKind::None, "", QueueRoute::Ask},
      {"cups:Laser", PrinterKind::Queue, "Laser", QueueRoute::Ask},
      {"cups:Laser?raw", PrinterKind::Queue, "Laser", QueueRoute::Raw},
      {"cups:Nadel?pdf", PrinterKind::Queue, "Nadel", QueueRoute::Pdf},
      {"cups:?raw", PrinterKind::None, "", QueueRoute::Ask},
      {"cups:a?raw?pdf", PrinterKind::None, "", QueueRoute::Ask},
      {"cups:a?RAW", PrinterKind::None, "", QueueRoute::Ask},
      {"cups:a?ps", PrinterKind::None, "", QueueRoute::Ask},
  };
  for (const auto& c : cases) {
    const platform::PrinterTarget t = platform::ParsePrinterTarget(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.name, c.name) << c.text;
    EXPECT_EQ(t.route, c.route) << c.text;
  }
}

TEST(PrinterTarget, RawQueuesAndDotMatrixDriversTakeTheBytesAsTheyAre) {
  // Dot matrix drivers are known by "dot matrix" or by 9 or 24 pins, with a blank or a hyphen and
  // in any case seen here. ESC/P counts only as a word of its own: ESC/P2, ESC/P-R and ESC/POS
  // begin alike but belong to other kinds of printers, which must not get these bytes.
  const struct {
    const char* make_and_model;
    bool raw;
  } cases[] = {
      {"", true},
      {"Local Raw Printer", true},
      {"Generic 9-Pin Dot Matrix", true},
      {"Epson 24-Pin Series", true},
      {"Generic 24 pin", true},
      {"Generic dot-matrix printer", true},
      {"Generic ESC/P Dot Matrix Printer Foomatic/epson", true},
      {"Generic ESC/P", true},
      {"Generic PDF Printer", false},
      {"Generic PostScript Printer", false},
      {"HP LaserJet Pro M404 - IPP Everywhere", false},
      {"Epson ESC/P-R inkjet", false},
      {"Generic ESC/P2 inkjet - CUPS+Gutenprint v5.3.4", false},
      {"Generic ESC/POS receipt printer", false},
      {"Brother HL-L2350DW series", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::sheets::TakesRaw(c.make_and_model), c.raw) << c.make_and_model;
}

}  // namespace
