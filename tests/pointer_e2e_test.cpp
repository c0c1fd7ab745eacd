// The mouse through key scripts, headless: each thing done by pointer
// gives the same page and the same printer bytes as the keys a user would
// type for it, and a click where a screen offers nothing changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkspace;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;

// The page pixel in the middle of a text cell (row 1..25, column 1..80).
std::string Cell(int row, int column) {
  return std::to_string((column - 1) * 9 + 4) + " " + std::to_string((row - 1) * 14 + 7);
}
// Main menu line k (F1..F10).
std::string MenuLine(int k) { return Cell(2 * k + 1, 52); }
// Name n of a file list: two a row, from row 3, at columns 40 and 60.
std::string ListName(int n) { return Cell(3 + (n - 1) / 2, n % 2 == 1 ? 44 : 64); }
// The middle of picture slot s on the picture page.
std::string Slot(int s) {
  return std::to_string(328 + 128 * ((s - 1) % 3) + 44) + " " + std::to_string(20 + 56 * ((s - 1) / 3) + 26);
}
// The "j" (in English "y") or the "n" of a question printed at row, column.
std::string Answer(int row, int column, const std::string& question, char letter) {
  const std::size_t yes = question.find_last_of('/') - 1;
  return Cell(row, column + int(yes) + (letter == 'n' ? 2 : 0));
}
std::string Negate(char letter) { return Answer(23, 50, "Bild negieren ? (j/n)", letter); }
std::string Flip(char letter) { return Answer(23, 50, "Bild umklappen? (j/n)", letter); }
std::string EraseAll(char letter) { return Answer(22, 44, "Gesamtes Bild loeschen ? (j/n)", letter); }
std::string Leave(char letter) { return Answer(13, 17, "Wollen Sie ZIMBELO verlassen ? (j/n)", letter); }

struct Outcome {
  int status = -1;
  std::string err;
  testing_support::PageDump page;
  std::string printed;
};

// A run in a starter workspace of its own, printing to a file.
Outcome Run(const std::string& keys) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const fs::path prn = dir.path / "drucker.prn";
  const auto run = RunZimbelo(dir.path / "ws", keys, {"--printer", "file:" + prn.string()});
  return Outcome{run.status, run.err, run.page, fs::exists(prn) ? ReadFile(prn) : std::string()};
}

void ExpectSame(const std::string& what, const std::string& keys, const std::string& mouse) {
  const Outcome by_keys = Run(keys), by_mouse = Run(mouse);
  ASSERT_EQ(by_keys.status, 0) << what << ": " << by_keys.err;
  ASSERT_EQ(by_mouse.status, 0) << what << ": " << by_mouse.err;
  ASSERT_EQ(by_keys.page.width, 720) << what;
  EXPECT_TRUE(by_keys.page == by_mouse.page) << what << "\n  keys:  " << keys << "\n  mouse: " << mouse;
  EXPECT_TRUE(by_keys.printed == by_mouse.printed) << what << ": the printer bytes differ";
}

TEST(PointerEndToEnd, AClickOnAMenuLineIsItsFunctionKey) {
  for (int k = 1; k <= 10; ++k) {
    ExpectSame("menu line " + std::to_string(k), "F" + std::to_string(k) + " IDLE", "CLICK " + MenuLine(k) + " IDLE");
  }
  // The line's last character counts; the cell after it does not.
  ExpectSame("the end of the F2 line", "F2 IDLE", "CLICK " + Cell(5, 64) + " IDLE");
  ExpectSame("past the end of the F2 line", "IDLE", "CLICK " + Cell(5, 65) + " IDLE");
}

// What the mouse does and the keys it stands for, each run to its end
// and, where something lands on the card, printed as a poster.
struct Case {
  const char* what;
  std::string keys;
  std::string mouse;
};

TEST(PointerEndToEnd, TheMouseDoesWhatTheKeysDo) {
  const std::string print = " ESC ESC F7 F1 CR IDLE";
  const Case cases[] = {
      {"a picture file chosen by a click and a second click", "F2 RIGHT DOWN CR IDLE",
       "CLICK " + MenuLine(2) + " CLICK " + ListName(4) + " CLICK " + ListName(4) + " IDLE"},
      {"a picture file chosen by a double click, upwards", "F2 DOWN*3 RIGHT LEFT UP CR IDLE",
       "F2 DOWN*3 RIGHT CLICK*2 " + ListName(5) + " IDLE"},
      {"the selected name taken with one click", "F4 CR IDLE", "CLICK " + MenuLine(4) + " CLICK " + ListName(1) + " IDLE"},
      {"the wheel pages the pictures", "F2 CR PGDN IDLE PGDN PGUP IDLE",
       "F2 CR WHEEL DOWN IDLE WHEEL DOWN WHEEL UP IDLE"},
      {"a picture taken, negated twice, flipped, placed and printed",
       "F2 CR DOWN RIGHT CR j j n j n RIGHT*5 DOWN*3 CR" + print,
       "F2 CR CLICK " + Slot(5) + " CLICK " + Negate('j') + " CLICK " + Negate('j') + " CLICK " + Negate('n') +
           " CLICK " + Flip('j') + " CLICK " + Flip('n') + " MOVE 20 300 CLICK 159 197" + print},
      {"a picture on the last slot of a page, upwards and left", "F2 CR DOWN*4 RIGHT*2 CR n n CR UP*4 LEFT*2 CR n n CR" + print,
       "F2 CR CLICK " + Slot(15) + " n n CR CLICK " + Slot(1) + " n n CR" + print},
      {"a picture kept on the card at the top left", "F2 CR CR n n LEFT*30 UP*30 CR" + print,
       "F2 CR CR n n CLICK 0 0" + print},
      {"a picture kept on the card at the bottom right", "F2 CR CR n n RIGHT*40 DOWN*40 CR" + print,
       "F2 CR CR n n DRAG 719 347 CLICK 719 347" + print},
      {"the right button takes the picture off again", "F2 CR CR n n RIGHT*5 ESC" + print,
       "F2 CR CR n n MOVE 200 200 RCLICK 200 200" + print},
      {"a lettering line kept on the card at the top left", "F3 CR \"Ab\" CR LEFT*40 UP*40 CR" + print,
       "F3 CR \"Ab\" CR MOVE 150 150 CLICK 0 0" + print},
      {"a lettering line kept on the card at the bottom right", "F3 CR \"Ab\" CR RIGHT*40 DOWN*40 CR" + print,
       "F3 CR \"Ab\" CR CLICK 719 347" + print},
      {"the erase tool clears where it is clicked and leaves with the right button",
       "F4 CR F6 n RIGHT*5 DOWN*2 CR ESC F7 F1 CR IDLE",
       "F4 CR F6 CLICK " + EraseAll('n') + " CLICK 130 193 RCLICK 0 0 F7 F1 CR IDLE"},
      {"the whole card erased by a click on j", "F4 CR F6 j IDLE", "F4 CR F6 CLICK " + EraseAll('j') + " IDLE"},
      {"the exit question answered n", "ESC n IDLE", "ESC CLICK " + Leave('n') + " IDLE"},
      {"the exit question answered j", "F4 CR F10 j", "F4 CR CLICK " + MenuLine(10) + " CLICK " + Leave('j')},
      {"the help pages by the wheel", "F11 PGDN IDLE", "F11 WHEEL DOWN IDLE"},
      {"a print menu line is its function key", "F4 CR F7 F3 CR IDLE", "F4 CR F7 CLICK " + Cell(15, 60) + " CR IDLE"},
      {"the folded card's lines are their keys", "F4 CR F7 F11 F2 IDLE",
       "F4 CR F7 CLICK " + Cell(19, 64) + " CLICK " + Cell(12, 50) + " IDLE"},
  };
  for (const Case& c : cases) ExpectSame(c.what, c.keys, c.mouse);
}

// In English the questions end in "(y/n)", at other places.
TEST(PointerEndToEnd, AnEnglishQuestionIsAnsweredOnItsYAndN) {
  const std::string question = "Do you want to leave ZIMBELO? (y/n)";
  const std::string no = Answer(13, 17, question, 'n'), yes = Answer(13, 17, question, 'y');
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const std::vector<std::string> english = {"--lang", "en"};
  const auto by_keys = RunZimbelo(dir.path / "ws", "ESC n IDLE", english);
  const auto by_mouse = RunZimbelo(dir.path / "ws", "ESC CLICK " + no + " IDLE", english);
  const auto asking = RunZimbelo(dir.path / "ws", "ESC IDLE", english);
  ASSERT_EQ(by_keys.status, 0) << by_keys.err;
  ASSERT_EQ(by_mouse.status, 0) << by_mouse.err;
  EXPECT_TRUE(by_keys.page == by_mouse.page);
  EXPECT_FALSE(asking.page == by_mouse.page);
  const auto ended = RunZimbelo(dir.path / "ws", "ESC CLICK " + yes + " F2", english);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_TRUE(ended.page == RunZimbelo(dir.path / "ws", "ESC y", english).page);
}

TEST(PointerEndToEnd, AClickWhereTheScreenOffersNothingChangesNothing) {
  const Case cases[] = {
      {"on the card and between menu lines", "IDLE", "CLICK 100 100 CLICK " + Cell(4, 52) + " RCLICK 450 60 IDLE"},
      {"the wheel in the menu", "IDLE", "WHEEL DOWN WHEEL UP IDLE"},
      {"a print menu line without a key", "F7 IDLE", "F7 CLICK " + Cell(8, 56) + " CLICK " + Cell(4, 50) + " IDLE"},
      {"past the last name of a list", "F2 IDLE", "F2 CLICK " + ListName(13) + " CLICK 300 100 IDLE"},
      {"beside the j and the n", "F6 IDLE", "F6 CLICK " + Cell(22, 71) + " CLICK " + Cell(21, 70) + " IDLE"},
      {"between the pictures", "F2 CR IDLE", "F2 CR CLICK 420 100 CLICK 300 40 IDLE"},
      {"while a line is typed", "F3 CR \"Ab\" IDLE", "F3 CR \"Ab\" CLICK 100 100 MOVE 20 20 IDLE"},
  };
  for (const Case& c : cases) ExpectSame(c.what, c.keys, c.mouse);
}

}  // namespace
