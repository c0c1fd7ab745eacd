// SPDX-License-Identifier: GPL-3.0-or-later
// F1 in the real program, headless: a workspace from --init-workspace with
// the starter frames, pictures made here, key scripts, and the page dump
// compared pixel by pixel with the frame files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/in_process.hpp"
#include "support/picture_files.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::PageDump;
using testing_support::PicturePixel;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kCardLeft = 3, kCardTop = 2, kCardW = 280, kCardH = 344;

// The starter workspace, with the picture folder "a:\proben\" of the
// pictures tests in place of the starter pictures.
struct FrameWorkspace {
  FrameWorkspace() {
    testing_support::MakeWorkspace(Root());
    fs::create_directories(Root() / "a" / "proben");
    WriteFile(Root() / "a" / "proben" / "bilder", "");
    testing_support::WritePictureFile(Root() / "a" / "proben" / "tiere.shp", 3);
    WriteFile(Root() / "config.zmb",
              "Bilder\r\na:\\proben\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
              "Karten\r\na:\\karten\\\r\n\r\nFX\r\n");
  }
  fs::path Root() const { return dir.path / "ws"; }
  // The frame files in the order F1 lists them.
  std::vector<fs::path> Frames() const {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(Root() / "a" / "rand")) {
      if (e.path().extension() == ".rnd") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  PageDump Run(const std::string& keys) const {
    auto result = RunZimbelo(Root(), keys);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.page.width, 720);
    return result.page;
  }
  TempDir dir;
};

// Pixel (x, y) of the card area in a frame file.
int FramePixel(const std::string& file, int x, int y) {
  return (static_cast<unsigned char>(file[std::size_t(7 + 4 + y * 35 + x / 8)]) >> (7 - x % 8)) & 1;
}

struct Put {
  int k, x, y;
};

// Pixels of the card that differ from the pictures and the frames, all
// combined by OR.
int CardMismatches(const PageDump& page, const std::vector<Put>& puts, const std::vector<std::string>& frames) {
  int wrong = 0;
  for (int y = 0; y < kCardH; ++y) {
    for (int x = 0; x < kCardW; ++x) {
      int want = 0;
      for (const std::string& f : frames) want |= FramePixel(f, x, y);
      for (const Put& p : puts) {
        const int dx = kCardLeft + x - p.x, dy = kCardTop + y - p.y;
        if (dx >= 0 && dy >= 0 && dx < 88 && dy < 52) want |= PicturePixel(p.k, dx, dy);
      }
      wrong += page.At(kCardLeft + x, kCardTop + y) != want;
    }
  }
  return wrong;
}

TEST(FramesEndToEnd, FramesGoOverThePicturesByOrAndThePreviewLeavesTheCard) {
  FrameWorkspace ws;
  const auto files = ws.Frames();
  ASSERT_GE(files.size(), 8u);
  const std::string first = ReadFile(files[0]), second = ReadFile(files[1]);
  // One picture in the middle, one in the top-left corner under the frame.
  const std::string pictures = "F2 CR CR n n CR RIGHT CR n n LEFT*30 UP*40 CR ESC ESC ";
  const std::vector<Put> puts = {{0, 100, 150}, {1, 3, 2}};
  const PageDump placed = ws.Run(pictures);
  EXPECT_EQ(CardMismatches(placed, puts, {}), 0);

  const PageDump framed = ws.Run(pictures + "F1 CR ESC");
  EXPECT_EQ(CardMismatches(framed, puts, {first}), 0);
  EXPECT_GT(CardMismatches(framed, puts, {}), 500) << "the frame is there";

  // Two frames one over the other, chosen after moving in the list.
  const PageDump both = ws.Run(pictures + "F1 CR RIGHT LEFT RIGHT CR ESC");
  EXPECT_EQ(CardMismatches(both, puts, {first, second}), 0);

  // Moving in the list and leaving with ESC changes nothing on the card.
  const PageDump looked = ws.Run(pictures + "F1 RIGHT DOWN ESC");
  EXPECT_EQ(CardMismatches(looked, puts, {}), 0);
}

TEST(FramesEndToEnd, WithoutTheFrameDiskF1AsksForItAndNGoesBackToTheMenu) {
  FrameWorkspace ws;
  fs::remove(ws.Root() / "a" / "rand" / "rand");
  const PageDump asked = ws.Run("F1");
  EXPECT_EQ(testing_support::DumpText(asked, 22, 48, 29), "     Fertig ? j/n            ");
  const PageDump menu = ws.Run("F1 n");
  EXPECT_EQ(testing_support::DumpText(menu, 3, 50, 13), "F1   >   Rand");
  for (int y = 0; y < kCardH; ++y) {
    for (int x = 0; x < kCardW; ++x) ASSERT_EQ(menu.At(kCardLeft + x, kCardTop + y), 0);
  }
}

}  // namespace
