// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, headless, driven by key scripts.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/in_process.hpp"
#include "support/pipe_writer.hpp"
#include "support/run_zimbelo.hpp"

namespace {

using testing_support::DumpText;
using testing_support::MakeWorkspace;
using testing_support::RunZimbelo;
using testing_support::TempDir;

// Two separate runs on one workspace are compared over the whole page: one that only idles in the
// menu gives the reference, the other opens the exit question and answers it with n. The second
// run must leave no trace of the question.
TEST(ShellEndToEnd, EscThenNoLeavesThePageAsItWas) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto before = RunZimbelo(dir.path / "ws", "IDLE");
  const auto after = RunZimbelo(dir.path / "ws", "ESC n IDLE");
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_EQ(after.status, 0) << after.err;
  // Two empty pages would also compare equal, so a real page width is required first.
  ASSERT_EQ(before.page.width, 720);
  EXPECT_TRUE(before.page == after.page);
}

TEST(ShellEndToEnd, F10ThenYesEndsWithAClearedPage) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto run = RunZimbelo(dir.path / "ws", "F10 j F1 F2");
  ASSERT_EQ(run.status, 0) << run.err;
  // Without this check a run that gave no page would pass, as the loop below would have no bits to
  // look at.
  ASSERT_EQ(run.page.height, 348);
  for (std::uint8_t bit : run.page.bits) ASSERT_EQ(bit, 0);
}

// A fresh workspace and the page its menu shows, for comparing.
class MenuTest : public ::testing::Test {
 protected:
  // Takes the reference page that the tests compare against. Rows 3 and 21 hold the F1 and F10
  // entries, so finding both shows that the menu was drawn from its first function key to its
  // last. A fatal failure here keeps the test body from running, so no test compares with a bad
  // reference.
  void SetUp() override {
    MakeWorkspace(ws());
    menu = RunZimbelo(ws(), "IDLE");
    ASSERT_EQ(menu.status, 0) << menu.err;
    ASSERT_EQ(DumpText(menu.page, 3, 50, 13), "F1   >   Rand");
    ASSERT_EQ(DumpText(menu.page, 21, 50, 13), "F10  >   Ende");
  }
  std::filesystem::path ws() const { return dir.path / "ws"; }
  TempDir dir;
  testing_support::RunResult menu;
};

TEST_F(MenuTest, EscThenAnyKeyButJRestoresThePageAndTheMenuWaits) {
  // F1, F10 and ESC mean something to the menu itself. They stand in this list to show that the
  // question uses up the key that answers it: were F1 passed on, the page would no longer equal
  // the menu.
  for (const char* key : {"x", "N", "F1", "F10", "CR", "ESC", "UP", "ALT+0", "SPACE"}) {
    SCOPED_TRACE(key);
    const auto run = RunZimbelo(ws(), std::string("ESC ") + key + " IDLE");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.page == menu.page);
  }
  // The menu reads on: a second Esc asks again.
  const auto again = RunZimbelo(ws(), "ESC x ESC");
  EXPECT_EQ(DumpText(again.page, 13, 17, 36), "Wollen Sie ZIMBELO verlassen ? (j/n)");
}

TEST_F(MenuTest, CapitalJEndsLikeSmallJ) {
  // F9 opens the settings editor when the menu reads it. A page that is still blank after it shows
  // that no key is acted on once the exit was confirmed.
  for (const char* keys : {"ESC j F9", "ESC J F9", "F10 J F9"}) {
    SCOPED_TRACE(keys);
    const auto run = RunZimbelo(ws(), keys);
    ASSERT_EQ(run.status, 0) << run.err;
    // all_of is true for an empty range, so the page must be known to exist before its bits are
    // tested.
    ASSERT_EQ(run.page.width, 720);
    EXPECT_TRUE(std::all_of(run.page.bits.begin(), run.page.bits.end(), [](auto b) { return b == 0; }));
  }
}

TEST_F(MenuTest, KeysOtherThanTheFunctionKeysAndEscDoNothing) {
  const auto run = RunZimbelo(
      ws(), "a 1 Z ä j n CR TAB BS SPACE UP DOWN LEFT RIGHT PGUP PGDN HOME END INS DEL ALT+200 ALT+0 IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.page == menu.page);
}

// ESC asks its question over the standing menu, while F10 clears the menu first. After n the menu
// therefore has to be drawn anew, and it must equal the first one bit for bit.
TEST_F(MenuTest, F10ThenNoStartsANewPassOfTheMenu) {
  const auto run = RunZimbelo(ws(), "F10 n IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.page == menu.page);
  // The script ends while the question is open, so the page shows the question unanswered.
  const auto asking = RunZimbelo(ws(), "F10");
  EXPECT_EQ(DumpText(asking.page, 13, 17, 36), "Wollen Sie ZIMBELO verlassen ? (j/n)");
  EXPECT_EQ(DumpText(asking.page, 3, 50, 13), std::string(13, ' '));  // the menu was cleared for F10
}

TEST_F(MenuTest, HelpPagesAndAnyOtherKeyGivesBackTheMenuAsItWas) {
  // F11 or "?", paged with PgDn and PgUp, left with any other key.
  for (const char* keys : {"F11 x", "? ESC", "F11 CR", "? PGDN PGDN PGDN PGUP F1", "F11 CTRL+Z", "? ?"}) {
    SCOPED_TRACE(keys);
    const auto run = RunZimbelo(ws(), std::string(keys) + " IDLE");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.page == menu.page);
  }
  // Over a card too, and the menu goes on reading keys.
  const auto card = RunZimbelo(ws(), "F4 CR IDLE");
  // F4 CR changes the page, so the reference is the page with the card on it and not the plain
  // menu.
  EXPECT_TRUE(RunZimbelo(ws(), "F4 CR F11 PGDN x IDLE").page == card.page);
  EXPECT_EQ(DumpText(RunZimbelo(ws(), "? x F10").page, 13, 17, 36), "Wollen Sie ZIMBELO verlassen ? (j/n)");
}

TEST_F(MenuTest, HelpNamesTheKeysAndTheHostFoldersOfThisRun) {
  struct Page {
    const char* keys;
    int row;
    std::string text;
  };
  // A host path is cut to fit the line. Two spaces and 44 characters fill 46 columns, from column
  // 34 to column 79, which keeps column 80 free for the frame. The preview line comes to the same
  // end with a label of 10 characters and 36 of the path.
  const std::string cards = (ws() / "a" / "karten").string();
  // Each entry is a run of its own that ends with the help still open. Four PGDN lead to page 5
  // and five to page 6, and PGUP on page 1 stays there.
  const Page pages[] = {
      {"F11", 3, "HILFE                                Seite 1/6"},
      {"F11", 8, "  Strg+Z    letzte Aenderung der Karte zurueck"},
      {"F11", 23, "PgUp/PgDn blaettern  andere Taste > Menue"},
      {"F11 PGDN", 3, "HILFE                                Seite 2/6"},
      {"F11 PGDN", 14, "            TAB: markierte Karte ansehen"},  // the card list's look
      {"F11 PGDN PGDN", 3, "HILFE                                Seite 3/6"},
      {"F11 PGDN PGDN PGDN PGDN PGDN", 3, "HILFE                                Seite 6/6"},
      {"F11 PGDN PGDN PGDN PGDN PGDN", 6, "  Eine Karte, deren Name mit P- beginnt"},
      {"F11 PGDN PGDN PGDN", 6, "  Strg+B    neues Bild (Hauptmenue)"},
      {"F11 PGDN PGDN", 6, "  F12, Strg+D  Zeichnen auf der Karte"},
      {"F11 PGDN PGDN PGUP", 3, "HILFE                                Seite 2/6"},
      {"F11 PGUP", 3, "HILFE                                Seite 1/6"},
      {"? PGDN PGDN PGDN PGDN", 10, "Karten  a:\\karten\\"},
      {"? PGDN PGDN PGDN PGDN", 11, "  " + cards.substr(0, 44)},
      {"? PGDN PGDN PGDN PGDN", 19, "  preview:" + (ws() / "druck").string().substr(0, 36)},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(std::string(p.keys) + ", row " + std::to_string(p.row));
    const auto run = RunZimbelo(ws(), p.keys);
    ASSERT_EQ(run.status, 0) << run.err;
    // The length of the expected text sets how many columns are read, so whatever follows it in
    // the row is not compared.
    EXPECT_EQ(DumpText(run.page, p.row, 34, int(p.text.size())), p.text);
  }
  // Nothing is printed in the last column, over the screen frame.
  const auto last = RunZimbelo(ws(), "? PGDN PGDN PGDN PGDN");
  // Page 5 shows the host paths, the texts whose length depends on where the workspace lies. Its
  // column 80 must match the menu's in each row from 3 to 23.
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(DumpText(last.page, row, 80, 1), DumpText(menu.page, row, 80, 1));
}

TEST(ShellEndToEnd, AMissingConfigAsksAndNoGoesOnWithEmptyEntries) {
  TempDir dir;
  // A folder with a file of its own: no new workspace is made there.
  testing_support::WriteFile(dir.path / "notiz.txt", "meine");
  // The empty script stops the program at its first question, before any answer.
  const auto asking = RunZimbelo(dir.path, "");
  ASSERT_EQ(asking.status, 0) << asking.err;
  EXPECT_EQ(DumpText(asking.page, 22, 48, 29), "     Fertig ? j/n            ");
  EXPECT_EQ(DumpText(asking.page, 3, 50, 13), std::string(13, ' '));  // no menu yet

  // Neither x nor F1 may count as an answer; n alone goes on to the menu, and the question's line
  // must be blank again.
  const auto on = RunZimbelo(dir.path, "x F1 n IDLE");
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_EQ(DumpText(on.page, 3, 50, 13), "F1   >   Rand");
  EXPECT_EQ(DumpText(on.page, 22, 48, 29), std::string(29, ' '));
  // Empty, not "\": the editor shows its default for an empty path.
  const auto editor = RunZimbelo(dir.path, "n F9");
  // The fourth column is read to show that nothing follows the backslash of the default path.
  EXPECT_EQ(DumpText(editor.page, 15, 39, 4), "a:\\ ");
}

TEST(ShellEndToEnd, AShortConfigGoesOnWithTheEntriesReadAndReleasesTheFile) {
  TempDir dir;
  testing_support::WriteFile(dir.path / "config.zmb", "Bilder\r\nc:\\bilder\r\nSchrift\r\n");
  const auto editor = RunZimbelo(dir.path, "F9");
  ASSERT_EQ(editor.status, 0) << editor.err;
  // The path has nine characters. The blank read as the tenth shows that no backslash was added on
  // reading.
  EXPECT_EQ(DumpText(editor.page, 15, 39, 10), "c:\\bilder ");  // read, never normalised
  // The file is closed again, so the editor can replace it; the path kept
  // by CR gets its backslash as the editor's paths do.
  const auto saved = RunZimbelo(dir.path, "F9 CR CR CR CR 2 IDLE");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(testing_support::ReadFile(dir.path / "config.zmb"),
            "\r\nc:\\bilder\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\nLQ\r\n");
}

TEST(ShellEndToEnd, BadCommandLinesExitWithStatusTwo) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  // The numbers lie just outside the limits: 99 and 16385 are refused as a side, while 100 and
  // 16384 are accepted further down. The last entry joins two options that may not be given
  // together. An option without its value is an error too.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},           {"--scale", "0"},         {"--scale", "17"},        {"--scale", "x"},
      {"--tint", "purple"},  {"--drive", "1=/tmp"},    {"--drive", "a"},         {"--printer", "lpt:1"},
      {"--dump", "x.gif"},   {"--keys", (dir.path / "missing.keys").string()},
      {"--workdir", (dir.path / "ws" / "config.zmb").string()},  {"--scale"},
      {"--keys", dir.path.string()},                   {"--keys", "/dev/zero"},
      {"--size", "99x500"},  {"--size", "1000x16385"}, {"--size", "1000"},      {"--size", "1000x"},
      {"--size", "x500"},    {"--size", "1e3x500"},    {"--size", "-100x500"},  {"--size"},
      {"--size", "1000x500", "--scale", "2"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
    const auto run = RunZimbelo(dir.path / "ws", "IDLE", args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("zimbelo: "), std::string::npos) << run.err;
    // The key script cases are a missing file, a folder and an endless device; all three must end
    // in the same message.
    if (args.front() == "--keys") {
      EXPECT_NE(run.err.find("cannot read the key script"), std::string::npos) << run.err;
    }
  }
  // Both limits are themselves allowed, and a capital X separates the sides as well.
  for (const char* size : {"100x100", "1020X740", "16384x16384"}) {
    const auto run = RunZimbelo(dir.path / "ws", "IDLE", {"--size", size});
    EXPECT_EQ(run.status, 0) << size << ": " << run.err;
  }
  // An endless standard input is no script either; a short one is.
  const std::string program = std::string(ZIMBELO_BINARY) + " --headless --workdir '" + (dir.path / "ws").string() +
                              "' --keys - </dev/zero 2>/dev/null";
  // system returns a wait status and not the exit code, so it is taken apart before it is compared
  // with 2.
  const int endless = std::system(program.c_str());
  EXPECT_TRUE(WIFEXITED(endless) && WEXITSTATUS(endless) == 2) << endless;
  const std::string piped = "echo 'F10 j' | " + std::string(ZIMBELO_BINARY) + " --headless --workdir '" +
                            (dir.path / "ws").string() + "' --keys -";
  // The shell reports the status of the last command in a pipe, which is the program and not echo.
  EXPECT_EQ(std::system(piped.c_str()), 0);
}

// A configuration that is no file (a named pipe without a writer, a link
// to an endless device, a folder) is a missing configuration: the question
// with its hint, and the program never waits on it.
TEST(ShellEndToEnd, AConfigThatIsNoFileIsAMissingConfig) {
  TempDir dir;
  const std::filesystem::path config = dir.path / "config.zmb";
  // The makers run one by one inside the loop, since all of them use the same path. ASSERT_EQ
  // returns from its lambda only, so a failed mkfifo is recorded but does not stop the loop.
  const std::vector<std::function<void()>> makers = {
      [&] { ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0); },
      [&] { std::filesystem::create_symlink("/dev/zero", config); },
      [&] { std::filesystem::create_directory(config); },
  };
  for (std::size_t i = 0; i < makers.size(); ++i) {
    SCOPED_TRACE(i);
    // Clears what the pass before left, be it pipe, link or folder. A link is removed itself, not
    // its target, and a path that does not exist yet is no error.
    std::filesystem::remove_all(config);
    makers[i]();
    // Filled for the pipe case only, and kept to the end of the pass so that it spans both runs.
    std::optional<testing_support::PipeWriter> writer;
    if (std::filesystem::is_fifo(config)) writer.emplace(config);
    const auto asking = RunZimbelo(dir.path, "");
    ASSERT_EQ(asking.status, 0) << asking.err;
    EXPECT_EQ(DumpText(asking.page, 22, 48, 29), "     Fertig ? j/n            ");
    const auto on = RunZimbelo(dir.path, "n IDLE");
    EXPECT_EQ(DumpText(on.page, 3, 50, 13), "F1   >   Rand");
  }
}

TEST(ShellEndToEnd, AnUnknownKeyTokenNamesItsLineAndExitsWithTwo) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto run = RunZimbelo(dir.path / "ws", "F9\n# a comment\n\"text\" CR\n  F13 CR\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(":4: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("F13"), std::string::npos) << run.err;
  EXPECT_EQ(run.page.width, 0) << "the program must not start";
}

// Reads a PNG as 8-bit RGB.
bool ReadPng(const std::filesystem::path& file, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  // libpng wants the structure zeroed and its version set before reading begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  // The format has to be set between the two read calls: the buffer size below is worked out from
  // it, and the second call converts the pixels to it.
  image.format = PNG_FORMAT_RGB;
  width = int(image.width);
  height = int(image.height);
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means rows packed without padding, which the pixel lookup in the test below
  // relies on.
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(ShellEndToEnd, APngDumpShowsThePageScaledAndTinted) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto pbm = RunZimbelo(dir.path / "ws", "IDLE");
  ASSERT_EQ(pbm.page.width, 720);
  struct Case {
    std::vector<std::string> args;
    int sx, sy;
    std::uint32_t lit;
  };
  // One page pixel becomes sx by sy image pixels, so the first case gives 1440 by 1044 and the
  // second 720 by 696.
  const Case cases[] = {{{}, 2, 3, 0xE8E8E8}, {{"--scale", "1", "--tint", "amber"}, 1, 2, 0xFFB000}};
  for (const Case& c : cases) {
    // Both cases write to the same file. Their sizes differ, so a picture left over from the first
    // would fail the second.
    const auto png = dir.path / "page.png";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--dump", png.string()});
    const auto run = RunZimbelo(dir.path / "ws", "IDLE", args);
    ASSERT_EQ(run.status, 0) << run.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPng(png, w, h, rgb));
    ASSERT_EQ(w, 720 * c.sx);
    ASSERT_EQ(h, 348 * c.sy);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
        const std::uint32_t colour = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        // Integer division leads back to the page pixel: at 2 by 3, image pixel (5, 7) belongs to
        // page pixel (2, 2). Unlit pixels must be pure black. ASSERT stops at the first wrong
        // pixel, where EXPECT could report over a million.
        ASSERT_EQ(colour, pbm.page.At(x / c.sx, y / c.sy) ? c.lit : 0u) << "at (" << x << "," << y << ")";
      }
    }
  }
}

}  // namespace
