// SPDX-License-Identifier: GPL-3.0-or-later
// F2 in the real program, headless: picture files made here, key scripts,
// and the page dump compared pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/picture_files.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::PageDump;
using testing_support::PicturePixel;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WritePictureFile;

constexpr int kCardLeft = 3, kCardTop = 2, kCardRight = 282, kCardBottom = 345;

int SlotX(int s) { return 328 + 128 * ((s - 1) % 3); }
int SlotY(int s) { return 20 + 56 * ((s - 1) / 3); }

// A workspace of our own: the picture folder "a:\proben\" with its marker
// and a config.zmb that points at it.
struct PictureWorkspace {
  PictureWorkspace() {
    testing_support::MakeWorkspace(dir.path / "ws");
    fs::create_directories(Folder());
    WriteFile(Folder() / "bilder", "");
    WriteFile(dir.path / "ws" / "config.zmb",
              "Bilder\r\na:\\proben\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
              "Karten\r\na:\\karten\\\r\n\r\nFX\r\n");
  }
  fs::path Folder() const { return dir.path / "ws" / "a" / "proben"; }
  testing_support::RunResult Run(const std::string& keys) const {
    auto result = RunZimbelo(dir.path / "ws", keys);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.page.width, 720);
    return result;
  }
  TempDir dir;
};

// Pixels of the slot that differ from picture k (k < 0: an empty slot).
int SlotMismatches(const PageDump& page, int slot, int k) {
  int wrong = 0;
  for (int y = 0; y < 52; ++y) {
    for (int x = 0; x < 88; ++x) wrong += page.At(SlotX(slot) + x, SlotY(slot) + y) != (k < 0 ? 0 : PicturePixel(k, x, y));
  }
  return wrong;
}

struct Put {
  int k, x, y;
  bool negated = false;
};
// Pixels of the card that differ from an empty card with the pictures put
// on it by OR.
int CardMismatches(const PageDump& page, const std::vector<Put>& puts) {
  int wrong = 0;
  for (int y = kCardTop; y <= kCardBottom; ++y) {
    for (int x = kCardLeft; x <= kCardRight; ++x) {
      int want = 0;
      for (const Put& p : puts) {
        const int dx = x - p.x, dy = y - p.y;
        if (dx < 0 || dy < 0 || dx >= 88 || dy >= 52) continue;
        want |= p.negated ? 1 - PicturePixel(p.k, dx, dy) : PicturePixel(p.k, dx, dy);
      }
      wrong += page.At(x, y) != want;
    }
  }
  return wrong;
}

TEST(PicturesEndToEnd, TwentyPicturesPageByPage) {
  PictureWorkspace ws;
  WritePictureFile(ws.Folder() / "tiere.shp", 20);
  const struct {
    const char* keys;
    int first;
  } cases[] = {{"F2 CR", 0}, {"F2 CR PGDN", 15}, {"F2 CR PGDN PGDN", 15}, {"F2 CR PGDN PGUP PGUP", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto run = ws.Run(c.keys);
    for (int s = 1; s <= 15; ++s) {
      const int k = c.first + s - 1;
      EXPECT_EQ(SlotMismatches(run.page, s, k < 20 ? k : -1), 0) << "slot " << s;
    }
  }
}

TEST(PicturesEndToEnd, PlacedPicturesStayAndATakenBackOneLeavesNoTrace) {
  PictureWorkspace ws;
  WritePictureFile(ws.Folder() / "tiere.shp", 5);
  const std::string place = "F2 CR CR n n RIGHT RIGHT RIGHT CR ";
  const auto placed = ws.Run(place + "ESC ESC");
  EXPECT_EQ(CardMismatches(placed.page, {{0, 106, 150}}), 0);
  // A second picture, negated, moved over the first and taken back.
  const auto taken_back = ws.Run(place + "RIGHT CR j n n DOWN*4 LEFT IDLE LEFT ESC ESC ESC");
  EXPECT_TRUE(taken_back.page == placed.page);
}

TEST(PicturesEndToEnd, ANegatedPictureLetsTheCardShowThroughItsLines) {
  PictureWorkspace ws;
  WritePictureFile(ws.Folder() / "tiere.shp", 5);
  const auto run = ws.Run("F2 CR CR n n CR RIGHT CR j n n DOWN*2 CR ESC ESC");
  EXPECT_EQ(CardMismatches(run.page, {{0, 100, 150}, {1, 100, 153, true}}), 0);
}

TEST(PicturesEndToEnd, PicturesStopAtTheEdgesOfTheCard) {
  PictureWorkspace ws;
  WritePictureFile(ws.Folder() / "tiere.shp", 5);
  const auto run = ws.Run("F2 CR CR n n RIGHT*30 DOWN*40 CR LEFT CR n n LEFT*30 UP*40 CR ESC ESC");
  // Slot 1 again after Left: the same picture at both far corners.
  EXPECT_EQ(CardMismatches(run.page, {{0, 195, 294}, {0, 3, 2}}), 0);
  EXPECT_EQ(run.page.At(282, 345), PicturePixel(0, 87, 51));
}

TEST(PicturesEndToEnd, OddSizedFilesAndAShortOneThatIsClosedAgain) {
  PictureWorkspace ws;
  // In name order: a-leer, b-drei, c-eins, d-kurz, e-riesig, f-gut.
  WriteFile(ws.Folder() / "a-leer.shp", "");
  WriteFile(ws.Folder() / "b-drei.shp", "abc");
  std::string one = testing_support::PictureFileBytes(1);
  one.resize(576);
  WriteFile(ws.Folder() / "c-eins.shp", one);
  std::string short_file = testing_support::PictureFileBytes(2);
  short_file.resize(870);
  WriteFile(ws.Folder() / "d-kurz.shp", short_file);
  WriteFile(ws.Folder() / "e-riesig.shp", "");
  fs::resize_file(ws.Folder() / "e-riesig.shp", 2147483647u);
  WritePictureFile(ws.Folder() / "f-gut.shp", 3);

  for (const char* pick : {"F2 CR", "F2 RIGHT CR", "F2 RIGHT*4 CR PGUP PGDN"}) {
    SCOPED_TRACE(pick);
    const auto run = ws.Run(pick);
    for (int s = 1; s <= 15; ++s) EXPECT_EQ(SlotMismatches(run.page, s, -1), 0) << "slot " << s;
  }
  const auto one_picture = ws.Run("F2 DOWN CR");
  EXPECT_EQ(SlotMismatches(one_picture.page, 1, 0), 0);
  EXPECT_EQ(SlotMismatches(one_picture.page, 2, -1), 0);
  // The short file ends F2 with the general error; the next F2 finds no
  // file left open and shows the good file.
  const auto after_error = ws.Run("F2 RIGHT*3 CR F2 DOWN DOWN RIGHT CR");
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(SlotMismatches(after_error.page, s, s - 1), 0) << "slot " << s;
  EXPECT_EQ(SlotMismatches(after_error.page, 4, -1), 0);
}

TEST(PicturesEndToEnd, FortyFilesListThirtyFiveInNameOrder) {
  PictureWorkspace ws;
  for (int i = 0; i < 40; ++i) {
    // File i holds one picture: picture i of the pattern.
    std::string bytes = testing_support::PictureFileBytes(i + 1);
    bytes.erase(4, std::size_t(577 * i));
    WriteFile(ws.Folder() / ("bild" + std::to_string(10 + i) + ".shp"), bytes);
  }
  WriteFile(ws.Folder() / "zu-langer-name.shp", testing_support::PictureFileBytes(1));
  // Up from entry 1 wraps to the last name, entry 35: bild44.
  const auto run = ws.Run("F2 UP CR");
  EXPECT_EQ(SlotMismatches(run.page, 1, 34), 0);
}

}  // namespace
