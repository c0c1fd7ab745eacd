// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files, the picture page and F2, run in the test process with a
// key script, a virtual clock and an error handler that records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "config/config.hpp"
#include "pictures/picture_file.hpp"
#include "pictures/picture_placement.hpp"
#include "pictures/pictures.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"
#include "support/in_process.hpp"
#include "support/picture_files.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using testing_support::PicturePixel;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WritePictureFile;

// One entry per call of RecordError. The hint is copied at that moment, so a later change of the
// shared hint cannot alter what the test compares.
struct RaisedError {
  ErrorCode code;
  std::string hint;
};

// Filled by RecordError and emptied in SetUp. A test that provokes several failures in turn clears
// it between them, so that size 1 and entry 0 mean the newest failure.
std::vector<RaisedError> g_errors;
// Called on each failure; true repeats the operation, false abandons.
std::function<bool(ErrorCode)> g_answer;

// The error is recorded before g_answer is asked, so a repeated failure leaves one entry per
// attempt. With no g_answer set the outcome is Abandon, which is what the tests expecting
// Ending::Abandoned or AbandonFunction rely on.
platform::Outcome RecordError(ErrorCode code) {
  g_errors.push_back({code, screen::ErrorHint()});
  const bool repeat = g_answer && g_answer(code);
  return repeat ? platform::Outcome::Repeat : platform::Outcome::Abandon;
}

using testing_support::Ending;

// The page as pixels, for comparing regions.
using Pixels = std::vector<std::uint8_t>;
// One byte per pixel, line after line: pixel (x, y) is at y * kPageWidth + x, the index that At
// uses too. Two snapshots can therefore be compared with ==.
Pixels Snapshot() {
  Pixels p(std::size_t(screen::kPageWidth) * screen::kPageHeight);
  for (int y = 0; y < screen::kPageHeight; ++y) {
    for (int x = 0; x < screen::kPageWidth; ++x) p[std::size_t(y * screen::kPageWidth + x)] = std::uint8_t(screen::ReadPixel(x, y));
  }
  return p;
}
// The caller keeps x and y inside the page; there is no range check.
int At(const Pixels& p, int x, int y) { return p[std::size_t(y * screen::kPageWidth + x)]; }

// A card with something on it: diagonal stripes and a filled patch.
void DrawTestCard() {
  for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
    for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) {
      if ((x + 2 * y) % 7 == 0 || (x >= 120 && x < 140 && y >= 160 && y < 170)) screen::SetPixel(x, y, 1);
    }
  }
}

// Gives a test a temporary work directory whose folder a/bilder is what the program reaches as
// "a:\bilder\", a card on a cleared page, and RecordError as error handler. F2 runs in this
// process through RunF2, and ExpectSlot and ExpectCard then read the page itself, pixel by pixel.
class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::UseHostSetup({.workdir = dir_.path});
    fs::create_directories(Folder());
    // The disk check of the first F2 looks for this marker file. Its contents do not matter, but
    // without it F2 fails with FileNotFound.
    WriteFile(Folder() / "bilder", "");
    screen::CreateSharedArrays();
    // The shared arrays must exist before the path is entered. Tests that create them again enter
    // the path again as well.
    screen::ConfigEntry(screen::kPicturePath) = "a:\\bilder\\";
    g_errors.clear();
    g_answer = nullptr;
    platform::InstallErrorHandler(RecordError);
    platform::ClearKeyBuffer();
    // A script that runs out while F2 still waits for a key then ends the run as
    // Ending::ScriptDone, and the page stays as F2 left it for the checks.
    platform::EndWhenScriptDone(true);
    screen::ClearPage();
    screen::DrawScreenFrame();
    screen::DrawCardFrame();
  }
  void TearDown() override {
    testing_support::ReleasePlatform();
  }

  fs::path Folder() const { return dir_.path / "a" / "bilder"; }

  // Runs F2 with the keys; the script running out ends the run.
  Ending RunF2(const std::string& keys) { return testing_support::RunFunction(pictures::PlacePictures, keys); }

  // Slot s shows picture k (for k < 0 an empty picture), negated if asked.
  void ExpectSlot(int slot, int k, bool negated = false) {
    SCOPED_TRACE("slot " + std::to_string(slot) + " picture " + std::to_string(k));
    const int x0 = pictures::SlotX(slot), y0 = pictures::SlotY(slot);
    // Wrong pixels are summed and checked once, so a bad slot gives one failure message instead of
    // up to 88 * 52 = 4576.
    int wrong = 0;
    for (int y = 0; y < pictures::kPictureHeight; ++y) {
      for (int x = 0; x < pictures::kPictureWidth; ++x) {
        const int bit = k < 0 ? 0 : PicturePixel(k, x, y);
        const int want = negated ? 1 - bit : bit;
        wrong += screen::ReadPixel(x0 + x, y0 + y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // The card equals `before` with picture k (k < 0: an empty one; negated
  // and flipped as asked)
  // put by OR with its top-left pixel at (px, py).
  struct Put {
    int k, px, py;
    bool negated = false, flipped = false;
  };
  // Looks at the card area alone, so changes in the work area beside it do not count. Because the
  // puts are combined by OR, their order in the vector does not matter, and a pixel set in
  // `before` must stay set. An empty vector demands an unchanged card.
  void ExpectCard(const Pixels& before, std::vector<Put> puts) {
    int wrong = 0;
    for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
      for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) {
        int want = At(before, x, y);
        for (const Put& p : puts) {
          const int dx = x - p.px, dy = y - p.py;
          if (dx < 0 || dy < 0 || dx >= pictures::kPictureWidth || dy >= pictures::kPictureHeight) continue;
          // A flipped picture is mirrored left to right: column 0 on the card takes column 87 of
          // the picture. Mirroring moves pixels and negating changes their values, so it makes no
          // difference which came first.
          const int bit = p.k < 0 ? 0 : PicturePixel(p.k, p.flipped ? pictures::kPictureWidth - 1 - dx : dx, dy);
          want |= p.negated ? 1 - bit : bit;
        }
        wrong += screen::ReadPixel(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // gtest builds a new fixture object for each test, so the directory is fresh every time, and as
  // a member it outlives TearDown.
  TempDir dir_;
};

// ---------------------------------------------------------------- counting

TEST(PictureCount, LastIndexFromTheFileSize) {
  constexpr std::int64_t n = 20;
  // The expected values follow (size - 4) / 577, rounded to the nearest whole number, less one.
  // Size 292 gives 288 / 577, just under a half, so 0 - 1 = -1; size 293 gives 289 / 577, just
  // over a half, so 1 - 1 = 0. The result is the index of the last picture, and -1 means there is
  // none. The upper limit leaves room for the 15 that LoadPage adds to a page position.
  const struct {
    std::int64_t size;
    std::int32_t last;
  } cases[] = {
      {0, -1},
      {3, -1},
      {292, -1},                 // 577 - 285: not even half a picture
      {293, 0},                  // 577 - 284
      {576, 0},                  // the one picture ends the file
      {577, 0},
      {4 + 577, 0},
      {577 + 292, 0},
      {577 + 293, 1},
      {577 * n - 285, int(n - 2)},
      {577 * n - 284, int(n - 1)},
      {577 * n - 1, int(n - 1)},
      {4 + 577 * n, int(n - 1)},
      {577 * n + 292, int(n - 1)},
      {577 * n + 293, int(n)},
      {std::numeric_limits<std::int32_t>::max(), 3721808},
      // Sizes a 32-bit page position cannot follow are held back.
      {std::int64_t(1) << 41, std::numeric_limits<std::int32_t>::max() - 15},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pictures::LastPictureIndex(c.size), c.last) << "size " << c.size;
  }
}

TEST_F(PicturesTest, CountingOpensTheFileAndClosesIt) {
  const struct {
    const char* name;
    std::uintmax_t size;
    std::int32_t last;
  } files[] = {{"leer", 0, -1}, {"drei", 3, -1}, {"kurz", 576, 0}, {"eins", 577, 0}, {"riesig", 2147483647u, 3721808}};
  for (const auto& f : files) {
    const fs::path file = Folder() / (std::string(f.name) + ".shp");
    WriteFile(file, "");
    fs::resize_file(file, f.size);  // sparse
    EXPECT_EQ(pictures::CountPictures("a:\\bilder\\" + std::string(f.name) + ".shp"), f.last) << f.name;
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
  // The hint is in place although nothing failed here, so an error while opening the file would
  // already carry it.
  EXPECT_EQ(screen::ErrorHint(), "Bilder Disc einlegen !");
  EXPECT_TRUE(g_errors.empty());
}

// ---------------------------------------------------------------- the page

TEST_F(PicturesTest, SlotTableHoldsTheFifteenSlots) {
  // Columns are x, y and the byte address of the slot's top-left pixel. For these places the
  // address is y / 4 * 90 + x / 8: slot 1 gives 5 * 90 + 41 = 491, slot 5 gives 19 * 90 + 57 =
  // 1767. Each x is a multiple of 8, so a picture line starts on a whole byte.
  const int expected[15][3] = {{328, 20, 491},   {456, 20, 507},   {584, 20, 523},   {328, 76, 1751},
                               {456, 76, 1767},  {584, 76, 1783},  {328, 132, 3011}, {456, 132, 3027},
                               {584, 132, 3043}, {328, 188, 4271}, {456, 188, 4287}, {584, 188, 4303},
                               {328, 244, 5531}, {456, 244, 5547}, {584, 244, 5563}};
  pictures::WriteSlotTable();
  for (int s = 1; s <= 15; ++s) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(screen::SlotAt(s, j), expected[s - 1][j]) << "slot " << s << " column " << j;
    EXPECT_EQ(screen::SlotAt(s, 2), screen::PixelAddress(screen::SlotAt(s, 0), screen::SlotAt(s, 1)));
  }
  // Slots count from 1 to 15. The entries on either side must still be zero, which shows that the
  // table was not written one row too far.
  EXPECT_EQ(screen::SlotAt(0, 0), 0);
  EXPECT_EQ(screen::SlotAt(16, 2), 0);
}

TEST_F(PicturesTest, LoadingAPageReplacesTheSlotsAndClearsTheEmptyOnes) {
  WritePictureFile(Folder() / "tiere.shp", 20);
  pictures::WriteSlotTable();
  // Earlier contents everywhere in the work area: none may show through.
  for (int y = 16; y < 344; ++y) screen::DrawLine(290, y, 715, y, 1);
  const std::string file = "a:\\bilder\\tiere.shp";

  // The result is the position of the next page, first + 15, and not the number of pictures shown.
  EXPECT_EQ(pictures::LoadPage(file, 0, 19), 15);
  for (int s = 1; s <= 15; ++s) ExpectSlot(s, s - 1);
  EXPECT_EQ(platform::OpenFileCount(), 0);

  // Pictures 15 to 19 fill slots 1 to 5, yet the result is still 15 + 15 = 30, beyond the last
  // index 19. A caller has to compare it with the last index before loading from there.
  EXPECT_EQ(pictures::LoadPage(file, 15, 19), 30);
  for (int s = 1; s <= 5; ++s) ExpectSlot(s, 14 + s);
  for (int s = 6; s <= 15; ++s) {
    ExpectSlot(s, -1);
    const int x = pictures::SlotX(s), y = pictures::SlotY(s);
    // The cleared rectangle is 89 x 53: one column and one line more.
    EXPECT_EQ(screen::ReadPixel(x + 88, y + 52), 0);
    EXPECT_EQ(screen::ReadPixel(x + 89, y), 1);
    EXPECT_EQ(screen::ReadPixel(x, y + 53), 1);
    EXPECT_EQ(screen::ReadPixel(x - 1, y), 1);
  }
  // The gap between slots 1 and 2 was not touched.
  EXPECT_EQ(screen::ReadPixel(pictures::SlotX(1) + 100, pictures::SlotY(1) + 10), 1);
  EXPECT_EQ(platform::OpenFileCount(), 0);
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(PicturesTest, AShortLastPictureStoresWhatThereIsThenFails) {
  // 870 bytes count two pictures; the second has 289 of its 572 bytes.
  std::string bytes = testing_support::PictureFileBytes(2);
  // After the 4 leading bytes and the 577 of the first picture, 870 - 581 = 289 bytes are left.
  // That is just enough for the second picture to be counted, so the load tries to read it and
  // meets the end of the file.
  bytes.resize(870);
  WriteFile(Folder() / "kurz.shp", bytes);
  pictures::WriteSlotTable();
  auto& page = platform::Page();
  // Bytes that the load does not store keep this value, which marks where it stopped.
  page.fill(0xFF);
  ASSERT_EQ(pictures::CountPictures("a:\\bilder\\kurz.shp"), 1);
  // Called directly and not through RunF2, so the exception that follows from the Abandon outcome
  // arrives here.
  EXPECT_THROW(pictures::LoadPage("a:\\bilder\\kurz.shp", 0, 1), platform::AbandonFunction);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, ErrorCode::PastEnd);
  ExpectSlot(1, 0);
  int address = screen::SlotAt(2, 2);
  for (int r = 0; r < 52; ++r, address = screen::LineStep(address)) {
    for (int j = 0; j < 11; ++j) {
      const int n = r * 11 + j;
      const int want = n < 289 ? testing_support::PictureByte(1, r, j) : 0xFF;
      ASSERT_EQ(page[std::size_t(address + j)], want) << "byte " << n;
    }
  }
}

TEST_F(PicturesTest, TheMainLoopClosesTheFileOfAnAbandonedLoad) {
  std::string bytes = testing_support::PictureFileBytes(2);
  bytes.resize(870);
  WriteFile(Folder() / "kurz.shp", bytes);
  WriteFile(dir_.path / "config.zmb",
            "Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\\r\nRaender\r\na:\\\r\nKarten\r\na:\\\r\n\r\nFX\r\n");
  // RunF2 calls PlacePictures without the main loop, so the script is installed by hand here and
  // shell::Run is started. That is also why this test writes a config.zmb with the picture path.
  platform::KeyScript script;
  platform::KeyScriptError error;
  ASSERT_TRUE(platform::ParseKeyScript("F2 CR", script, error));
  platform::UseKeyScript(script);
  EXPECT_THROW(shell::Run(), platform::ProgramEnd);  // at the main menu after the general error
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

// ---------------------------------------------------------------- rules

TEST(SlotCursor, MovesWrapDownAndRightAndStopAtSlotOne) {
  namespace key = screen::key;
  // Right goes from 15 back to 1. Down adds 3 and takes off 15 when past the end: 13 + 3 = 16
  // becomes 1, 15 + 3 = 18 becomes 3. Up and Left do not wrap; anything below 1 becomes 1, so Up
  // from slot 3 lands on slot 1 and not in the bottom row. Other keys leave the slot as it is.
  const struct {
    int slot, code, after;
  } cases[] = {
      {1, key::Right, 2},  {3, key::Right, 4},   {15, key::Right, 1}, {1, key::Down, 4},    {13, key::Down, 1},
      {14, key::Down, 2},  {15, key::Down, 3},   {5, key::Up, 2},     {2, key::Up, 1},      {3, key::Up, 1},
      {1, key::Up, 1},     {1, key::Left, 1},    {4, key::Left, 3},   {7, key::Enter, 7},   {7, key::F1, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pictures::MoveSlot(c.slot, c.code), c.after) << "slot " << c.slot << " key " << c.code;
  }
}

TEST(PlacementMoves, StepsGrowToTenPixelsAndTheCardKeepsThePicture) {
  namespace key = screen::key;
  // A move covers step + 1 pixels and then raises step, which stops at 9. So the distances are 1,
  // 2, 3 up to 10 and stay at 10: ten moves add up to 55 and reach 155, the next two 165 and 175.
  pictures::Placement at;  // (100, 150), step 0
  std::vector<int> xs;
  for (int i = 0; i < 12; ++i) {
    pictures::MovePlacement(at, key::Right);
    xs.push_back(at.x);
  }
  EXPECT_EQ(xs, (std::vector<int>{101, 103, 106, 110, 115, 121, 128, 136, 145, 155, 165, 175}));
  EXPECT_EQ(at.step, 9);
  EXPECT_EQ(at.y, 150);

  // The card spans x 3 to 282 and y 2 to 345, so the top-left pixel of an 88 x 52 picture may go
  // up to x = 282 - 87 = 195 and y = 345 - 51 = 294. A move that would pass a limit is shortened
  // to it: 190 + 10 becomes 195, and 5 - 10 becomes 2.
  const struct {
    int x, y, step, code;
    int want_x, want_y;
  } cases[] = {
      {190, 150, 9, key::Right, 195, 150},  // right edge of the picture at 282
      {100, 290, 9, key::Down, 100, 294},   // bottom edge at 345
      {8, 150, 9, key::Left, 3, 150},       {100, 5, 9, key::Up, 100, 2},
      {195, 294, 0, key::Right, 195, 294},  {3, 2, 0, key::Up, 3, 2},
      {50, 60, 4, key::F1, 50, 60},         // other keys leave the place, but count as a move
  };
  for (const auto& c : cases) {
    pictures::Placement p{c.x, c.y, c.step};
    pictures::MovePlacement(p, c.code);
    EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y << " key " << c.code;
    EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y << " key " << c.code;
    EXPECT_EQ(p.step, std::min(c.step + 1, 9));
  }
}

TEST_F(PicturesTest, SlotCursorOutlinesLeaveThePicturesAlone) {
  pictures::WriteSlotTable();
  screen::ClearPage();
  pictures::DrawSlotCursor(1, 1);
  // The cursor is two outlines. For slot 1, whose picture covers (328, 20) to (415, 71), the inner
  // one lies 2 pixels outside, and the outer one 5 pixels outside at the sides and 4 above and
  // below. The outer bottom line, 75, is the last one before slot 4 begins at 76, so there is no
  // room for a larger cursor.
  for (auto [x, y] : {std::pair{326, 18}, {417, 73}, {323, 16}, {420, 75}}) EXPECT_EQ(screen::ReadPixel(x, y), 1);
  pictures::DrawSlotCursor(1, 0);
  pictures::DrawSlotCursor(15, 1);
  for (auto [x, y] : {std::pair{582, 242}, {673, 297}, {579, 240}, {676, 299}}) EXPECT_EQ(screen::ReadPixel(x, y), 1);
  pictures::DrawSlotCursor(15, 0);

  // Drawn and removed on every slot of a full page, the cursor changes no
  // picture and leaves nothing behind.
  WritePictureFile(Folder() / "tiere.shp", 15);
  pictures::LoadPage("a:\\bilder\\tiere.shp", 0, 14);
  const Pixels page = Snapshot();
  for (int s = 1; s <= 15; ++s) {
    SCOPED_TRACE("cursor on slot " + std::to_string(s));
    // The pictures are checked while the cursor is visible, since an outline that ran through a
    // neighbouring slot could be gone again once the cursor is removed.
    pictures::DrawSlotCursor(s, 1);
    for (int t = 1; t <= 15; ++t) ExpectSlot(t, t - 1);
    pictures::DrawSlotCursor(s, 0);
    EXPECT_TRUE(Snapshot() == page);
  }
}

TEST_F(PicturesTest, NegateTwiceAndFlipTwiceRestoreTheSlot) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  pictures::WriteSlotTable();
  pictures::LoadPage("a:\\bilder\\tiere.shp", 0, 2);
  const Pixels loaded = Snapshot();
  pictures::FlipSlot(2);
  for (int y = 0; y < 52; ++y) {
    for (int x = 0; x < 88; ++x) {
      ASSERT_EQ(screen::ReadPixel(pictures::SlotX(2) + x, pictures::SlotY(2) + y), PicturePixel(1, 87 - x, y));
    }
  }
  pictures::FlipSlot(2);
  pictures::NegateSlot(3);
  // One pixel is checked between the two calls, because a NegateSlot that did nothing would also
  // leave the page equal to the snapshot.
  EXPECT_EQ(screen::ReadPixel(pictures::SlotX(3), pictures::SlotY(3)), 1 - PicturePixel(2, 0, 0));
  pictures::NegateSlot(3);
  EXPECT_TRUE(Snapshot() == loaded);
}

// ---------------------------------------------------------------- F2

TEST_F(PicturesTest, TwentyPicturesPageForwardAndBackWithNotesAtBothEnds) {
  WritePictureFile(Folder() / "tiere.shp", 20);
  // The answers j n n account for two beeps. In the third case the five are the end note after the
  // first PgDn, two for the questions, the end note again after the placement, and one for the
  // second PgDn. In the fifth case they are two for the questions and one for the note at the
  // beginning of the file.
  const struct {
    const char* keys;
    int first;       // picture in slot 1; the page shows first .. first + 14 as far as there are
    int beeps;       // notes and questions
    bool negated;    // slot 1 shows its picture negated: the page was not loaded again
  } cases[] = {
      {"CR", 0, 0, false},
      {"CR PGDN", 15, 1, false},                           // " -DATEIENDE- "
      {"CR PGDN CR j n n ESC PGDN", 15, 5, true},          // the note again, without loading
      {"CR PGDN PGUP", 0, 1, false},
      {"CR CR j n n ESC PGUP", 0, 3, true},                // "-DATEIBEGINN-", the page stays
      {"CR PGDN PGUP PGUP PGDN", 15, 3, false},            // after the note PgDn shows the next page
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // The names F2 lists are kept in the shared arrays. Making these anew gives the cases the same
    // start, whatever the one before left behind.
    screen::CreateSharedArrays();
    screen::ConfigEntry(screen::kPicturePath) = "a:\\bilder\\";
    // The counter runs on from one run to the next, so the difference is what counts.
    const std::uint64_t beeps = platform::BeepCount();
    EXPECT_EQ(RunF2(c.keys), Ending::ScriptDone);
    EXPECT_EQ(platform::BeepCount() - beeps, std::uint64_t(c.beeps));
    for (int s = 1; s <= 15; ++s) {
      const int k = c.first + s - 1;
      if (s == 1 && c.negated) {
        // Loading the page again would bring back the plain picture, so a negated pixel shows that
        // the slot was kept.
        EXPECT_EQ(screen::ReadPixel(pictures::SlotX(1) + 5, pictures::SlotY(1) + 5), 1 - PicturePixel(k, 5, 5));
      } else {
        ExpectSlot(s, k < 20 ? k : -1);
      }
    }
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(PicturesTest, ASmallFileShowsTheEndNoteAfterLoadingAndAfterEveryPlacement) {
  WritePictureFile(Folder() / "drei.shp", 3);
  std::uint64_t beeps = platform::BeepCount();
  EXPECT_EQ(RunF2("CR"), Ending::ScriptDone);
  EXPECT_EQ(platform::BeepCount() - beeps, 1u);
  screen::CreateSharedArrays();
  screen::ConfigEntry(screen::kPicturePath) = "a:\\bilder\\";
  beeps = platform::BeepCount();
  EXPECT_EQ(RunF2("CR CR n n ESC CR n n CR"), Ending::ScriptDone);
  // One end note after loading, then twice two questions and the end note that follows a
  // placement, whether Esc or CR ended it.
  EXPECT_EQ(platform::BeepCount() - beeps, 1u + 3u + 3u);
}

TEST_F(PicturesTest, CrLeavesThePictureByOrAndEscRestoresTheCardExactly) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  DrawTestCard();
  const Pixels card = Snapshot();
  // Moved about and taken off again: not a pixel of the card changes.
  EXPECT_EQ(RunF2("CR CR n n RIGHT*5 DOWN*3 IDLE LEFT UP*2 ESC ESC ESC"), Ending::Returned);
  ExpectCard(card, {});
  EXPECT_EQ(RunF2("CR CR n n RIGHT RIGHT RIGHT CR ESC ESC"), Ending::Returned);
  // Three moves without a pause cover 1 + 2 + 3 = 6 pixels, from 100 to 106.
  ExpectCard(card, {{0, 106, 150}});
}

TEST_F(PicturesTest, IdleResetsTheStepAndOnlyTheNewestTypedAheadKeyActs) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  const Pixels card = Snapshot();
  // In the first case 1 + 2 + 3 leads to 106, IDLE sets the step back, and the last move adds 1:
  // 107. In the third the keys in braces are waiting together, so the two RIGHTs are dropped and
  // LEFT moves one pixel, to 99.
  const struct {
    const char* moves;
    int x, y;
  } cases[] = {
      {"RIGHT RIGHT RIGHT IDLE RIGHT", 107, 150},
      {"DOWN IDLE DOWN IDLE DOWN", 100, 153},
      {"{ RIGHT RIGHT LEFT }", 99, 150},
      {"RIGHT*40 DOWN*40", 195, 294},
      {"LEFT*40 UP*40", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    // Takes away the picture that the case before left on the card, so the snapshot made at the
    // start is valid for this case too.
    screen::ClearPage();
    screen::DrawCardFrame();
    EXPECT_EQ(RunF2(std::string("CR CR n n ") + c.moves + " CR ESC ESC"), Ending::Returned);
    ExpectCard(card, {{0, c.x, c.y}});
  }
}

TEST_F(PicturesTest, EachMovePausesATenthOfASecond) {
  WritePictureFile(Folder() / "tiere.shp", 20);
  double start = platform::Now();
  RunF2("CR CR n n CR ESC ESC");
  // The same run without moves. Subtracting it leaves the time of the moves alone: 7 + 3 = 10
  // moves of 0.1 seconds make 1.0, and IDLE adds nothing. The clock is virtual, so the tolerance
  // has to cover rounding of the sums and no real delay.
  const double still = platform::Now() - start;
  start = platform::Now();
  RunF2("CR CR n n RIGHT*7 IDLE LEFT*3 CR ESC ESC");
  EXPECT_NEAR(platform::Now() - start - still, 1.0, 1e-9);
}

TEST_F(PicturesTest, ANegatedPictureCoversItsRectangleExceptItsLines) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  DrawTestCard();
  const Pixels card = Snapshot();
  // Slot 2 negated and flipped; the next CR takes the changed slot again.
  EXPECT_EQ(RunF2("CR RIGHT CR j n j n CR CR n n DOWN*3 CR ESC ESC"), Ending::Returned);
  // The first put stays at the starting place (100, 150); the second starts there again and goes
  // down 1 + 2 + 3 = 6 lines to 156. Both are negated and flipped although the second was answered
  // n n, because the changes were made to the slot itself.
  ExpectCard(card, {{1, 100, 150, true, true}, {1, 100, 156, true, true}});
}

TEST_F(PicturesTest, AnEmptyFileShowsClearedSlotsWhoseNegativeCoversTheCard) {
  WriteFile(Folder() / "leer.shp", "");
  DrawTestCard();
  const Pixels card = Snapshot();
  // An empty slot placed as it is changes nothing; negated it is all set.
  EXPECT_EQ(RunF2("CR CR n n CR DOWN CR j n n RIGHT CR"), Ending::ScriptDone);
  // Down leads from slot 1 to slot 4, the one that was negated. The script runs out inside F2, so
  // the slots are still on the page.
  for (int s = 1; s <= 15; ++s) ExpectSlot(s, -1, s == 4);
  ExpectCard(card, {{-1, 101, 150, true}});
}

// ---------------------------------------------------------------- failures

TEST_F(PicturesTest, DiskFailuresTakeTheDiskPathWithThePicturesHint) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  fs::remove(Folder() / "bilder");
  // The picture file is there, but the missing marker stops F2 before it gets to the list.
  EXPECT_EQ(RunF2("CR"), Ending::Abandoned);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, ErrorCode::FileNotFound);
  EXPECT_EQ(g_errors[0].hint, "Bilder Disc einlegen !");

  // A search path whose folder is a file; a drive without a diskette.
  fs::remove_all(dir_.path / "a");
  fs::create_directories(dir_.path / "a");
  WriteFile(dir_.path / "a" / "bilder", "");
  // Both paths must raise an error of their own, which also shows that an abandoned F2 does not
  // count as the first one: the disk is checked again next time.
  for (const auto& [path, code] : {std::pair{"a:\\bilder\\", ErrorCode::PathNotFound}, {"b:\\", ErrorCode::NotReady}}) {
    g_errors.clear();
    screen::ConfigEntry(screen::kPicturePath) = path;
    EXPECT_EQ(RunF2("CR"), Ending::Abandoned);
    ASSERT_EQ(g_errors.size(), 1u) << path;
    EXPECT_EQ(g_errors[0].code, code) << path;
    EXPECT_EQ(g_errors[0].hint, "Bilder Disc einlegen !");
  }
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(PicturesTest, AVanishedPictureFileIsFoundAgainAfterJ) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  EXPECT_EQ(RunF2("ESC"), Ending::Returned);  // the list is made
  fs::remove(Folder() / "tiere.shp");
  // Runs inside RecordError, before the failed operation is repeated, so the repeat finds the
  // file. The lambda refers to this fixture object; SetUp of the next test drops it.
  g_answer = [&](ErrorCode) {
    WritePictureFile(Folder() / "tiere.shp", 3);  // the disk is put back
    return true;
  };
  EXPECT_EQ(RunF2("CR"), Ending::ScriptDone);
  // A single entry means that the first repeat succeeded.
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, ErrorCode::FileNotFound);
  EXPECT_EQ(g_errors[0].hint, "Bilder Disc einlegen !");
  ExpectSlot(3, 2);
  ExpectSlot(4, -1);
}

TEST_F(PicturesTest, TheSecondF2OfARunNeitherChecksTheDiskNorListsAgain) {
  WritePictureFile(Folder() / "tiere.shp", 3);
  EXPECT_EQ(RunF2("ESC"), Ending::Returned);
  fs::remove(Folder() / "bilder");
  // Listing the folder writes bild.dir, so if the file is still missing after the second F2, no
  // listing took place.
  fs::remove(Folder() / "bild.dir");
  WritePictureFile(Folder() / "affen.shp", 3);
  EXPECT_EQ(RunF2("ESC"), Ending::Returned);
  EXPECT_TRUE(g_errors.empty());
  EXPECT_FALSE(fs::exists(Folder() / "bild.dir"));
  // Names are kept from entry 1 on, in capitals, without the extension and filled up to 8
  // characters. A new listing would have put AFFEN before TIERE.
  EXPECT_EQ(screen::Shared().PictureNames[1], "TIERE   ");
  EXPECT_EQ(screen::Shared().PictureNames[2], "");
}

TEST_F(PicturesTest, AnEmptyListWaitsOnCrAndLeavesOnEsc) {
  // With no name to choose, CR neither loads anything nor raises an error; F2 goes on waiting for
  // keys until Esc.
  EXPECT_EQ(RunF2("CR CR DOWN CR ESC"), Ending::Returned);
  EXPECT_TRUE(g_errors.empty());
  EXPECT_EQ(screen::Shared().PictureNames[1], "");
  // The listing did run and found nothing, so the empty entry 1 is its result and not a list that
  // was left out.
  EXPECT_TRUE(fs::exists(Folder() / "bild.dir"));
}

}  // namespace
