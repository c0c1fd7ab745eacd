// SPDX-License-Identifier: GPL-3.0-or-later
// Frames: the frames list, frame files and their half-size preview, F1
// putting a frame on the card, run in this process on a headless page;
// the tile builder, the frame tool and the frames of the starter disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "screen/file_picker.hpp"
#include "pictures/frames.hpp"
#include "pictures/pictures.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"
#include "programs/common/image_io.hpp"
#include "programs/frame/frame_art.hpp"
#include "programs/frame/starter_frames.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using screen::ListKind;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A row of 280 pixels takes 35 bytes, so a frame's data is 4 + 35 * 344 = 12044 bytes, the length
// that the cases further down vary by one.
constexpr int kW = 280, kH = 344;
// Frame pixel (0, 0) lands on page pixel (3, 2); the card checks add this offset to go from frame
// to page coordinates.
constexpr int kCardX = 3, kCardY = 2;

using Pixels = std::function<int(int x, int y)>;

// A pattern in which neighbouring pixels differ unpredictably, so that a
// preview taking the wrong pixels or rows shows.
int Scatter(int seed, int x, int y) {
  // The arithmetic is unsigned so that the large products wrap around in a defined way. A
  // different seed gives a different picture, which lets a test tell by the pixels which frame it
  // sees.
  unsigned v = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return int((v >> 15) & 1u);
}

// The bytes of a shape file holding a w x h block of the pixels; n is the
// length field (-1: the block's size), `end` the closing byte.
std::string ShapeBytes(int w, int h, const Pixels& pixel, int n = -1, int end = 0x1A) {
  // Rows are rounded up to whole bytes: 279 and 280 pixels both take 35 bytes, 281 takes 36.
  const int row = (w + 7) / 8;
  // The data opens with width and height, two bytes each, low byte first; the rows follow without
  // gaps.
  std::string data(std::size_t(4 + row * h), '\0');
  data[0] = char(w & 0xFF), data[1] = char(w >> 8), data[2] = char(h & 0xFF), data[3] = char(h >> 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel of a byte is its top bit: x = 10 sets 0x20 in the row's second byte.
      if (pixel(x, y)) data[std::size_t(4 + y * row + x / 8)] |= char(0x80 >> (x % 8));
    }
  }
  if (n < 0) n = int(data.size());
  // A given n changes the data as well as the length field: a shorter one cuts the last bytes off,
  // a longer one adds zero bytes. The field therefore agrees with the bytes that follow, and a
  // refusal must come from the size itself.
  data.resize(std::size_t(n), '\0');
  // Seven bytes stand before the data: the marker 0xFD, four zeros and the length, low byte first.
  // For a frame 12044 is 0x2F0C, stored as 0x0C, 0x2F.
  std::string file = {char(0xFD), 0, 0, 0, 0, char(n & 0xFF), char(n >> 8)};
  return file + data + (end >= 0 ? std::string(1, char(end)) : std::string());
}

std::string FrameBytes(const Pixels& pixel) { return ShapeBytes(kW, kH, pixel); }

// Filled by Record, one entry in both lists per error, and emptied in SetUp so that a test counts
// its own errors alone.
std::vector<ErrorCode> g_codes;
std::vector<std::string> g_hints;

// Stands in for the program's error handler: it notes the code with the hint in force at that
// moment and abandons the function, so no message has to be answered by the key script.
platform::Outcome Record(ErrorCode code) {
  g_codes.push_back(code);
  g_hints.push_back(screen::ErrorHint());
  return platform::Outcome::Abandon;
}

// Gives a test its own work folder, in which "a:\rand\" is the folder a/rand, with the marker file
// in place and Record as error handler. Tests that want the real message install
// screen::ErrorHandler themselves.
class FramesTest : public ::testing::Test {
 protected:
  using End = testing_support::Ending;

  void SetUp() override {
    testing_support::ResetPlatform();
    platform::UseHostSetup({.workdir = dir_.path});
    platform::InstallErrorHandler(Record);
    g_codes.clear();
    g_hints.clear();
    fs::create_directories(Folder());
    // The empty file "rand" is the marker that the frames list looks for; without it listing
    // raises FileNotFound.
    WriteFile(Folder() / "rand", "");
    // The path ends in a backslash because file names are joined straight onto it, as in
    // "a:\rand\ZWEITER.rnd".
    screen::ConfigEntry(screen::kFramePath) = "a:\\rand\\";
  }
  // Script, open files and error handler belong to the process and not to the fixture, so they are
  // put back here lest they reach into the next test.
  void TearDown() override {
    platform::EndWhenScriptDone(false);
    platform::UseKeyScript({});
    platform::CloseAllFiles();
    platform::InstallErrorHandler(screen::ErrorHandler);
  }

  fs::path Folder() const { return dir_.path / "a" / "rand"; }

  // Runs F1 with a key script, as the main loop would.
  End Run(const std::string& keys) { return testing_support::RunFunction(pictures::PlaceFrame, keys); }

  TempDir dir_;
};

// ---------------------------------------------------------------- the list

TEST_F(FramesTest, TheListNeedsTheMarkerShowsRndFilesOnlyAndIsMadeOncePerRun) {
  // Written in reverse order, so that ERSTER as entry 1 shows that the list is sorted. The .shp
  // and .rn files must not add to the count of two.
  WriteFile(Folder() / "zweiter.rnd", FrameBytes([](int, int) { return 0; }));
  WriteFile(Folder() / "erster.rnd", FrameBytes([](int, int) { return 0; }));
  WriteFile(Folder() / "bild.shp", "");
  WriteFile(Folder() / "alt.rn", "");
  fs::remove(Folder() / "rand");
  EXPECT_EQ(testing_support::CodeRaisedBy([] { screen::MakeListing(ListKind::Frames); }), ErrorCode::FileNotFound);
  // Record has to be the handler for this run, since the next checks read the hint it notes.
  platform::InstallErrorHandler(Record);
  Run("ESC");
  ASSERT_EQ(g_hints.size(), 1u);
  EXPECT_EQ(g_hints[0], "Rand Disc einlegen !");
  EXPECT_FALSE(fs::exists(Folder() / "rand.dir")) << "no listing without the marker";

  WriteFile(Folder() / "rand", "");
  screen::MakeListing(ListKind::Frames);
  EXPECT_TRUE(fs::exists(Folder() / "rand.dir"));
  ASSERT_EQ(screen::NameCount(ListKind::Frames), 2);
  // Entries count from 1, and names are in capitals, filled up with blanks to eight characters.
  EXPECT_EQ(screen::Shared().FrameNames[1], "ERSTER  ");
  EXPECT_EQ(screen::ChosenFile(ListKind::Frames, 2), "a:\\rand\\ZWEITER.rnd");
  EXPECT_TRUE(screen::Shared().PictureNames[1].empty()) << "frames have a name list of their own";

  // Later uses in the run neither look at the disk nor list again.
  WriteFile(Folder() / "dritter.rnd", "");
  // With a third frame on the disk and the marker gone, a new listing would either count three or
  // raise an error. Two names and still a single recorded code show that neither happened.
  fs::remove(Folder() / "rand");
  screen::MakeListing(ListKind::Frames);
  EXPECT_EQ(screen::NameCount(ListKind::Frames), 2);
  EXPECT_EQ(g_codes.size(), 1u);
}

// ---------------------------------------------------------------- frame files

TEST_F(FramesTest, OnlyTheShapeFileOfOne280By344BlockIsAFrame) {
  const Pixels ink = [](int x, int y) { return Scatter(1, x, y); };
  const std::string good = FrameBytes(ink);
  // The cases differ from a frame in as little as possible. At 279 pixels the data is still 12044
  // bytes long, so only the width field gives it away; 343 rows make 12009 bytes, filled up to
  // 12044, so only the height does.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"279 pixels wide", ShapeBytes(279, kH, ink)},
      {"281 pixels wide", ShapeBytes(281, kH, ink)},
      {"343 rows", ShapeBytes(kW, 343, ink)},
      {"343 rows filled up to the length of a frame", ShapeBytes(kW, 343, ink, 12044)},
      {"a screen capture of 280 x 52", ShapeBytes(kW, 52, ink, 2000)},
      {"a length one short", ShapeBytes(kW, kH, ink, 12043)},
      {"a length one long", ShapeBytes(kW, kH, ink, 12045)},
      {"no closing 0x1A", good.substr(0, good.size() - 1)},
      {"another closing byte", ShapeBytes(kW, kH, ink, -1, 0x00)},
      {"a byte after the end", good + "x"},
      {"no marker", std::string(1, '\xFE') + good.substr(1)},
      {"a stored card", ShapeBytes(288, kH, ink, 12384)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Folder() / "falsch.rnd", c.bytes);
    // A loaded block would start with the low byte of its width, 0x18 for 280, so 0x55 still
    // standing there shows that the buffer was not written.
    screen::Shared().BlockBuffer.fill(0x55);
    const ErrorCode code = testing_support::CodeRaisedBy([] { pictures::LoadFrame("a:\\rand\\falsch.rnd"); });
    EXPECT_EQ(code, ErrorCode::BadFileMode);
    EXPECT_FALSE(screen::AsksToRepeat(code)) << "the general message, no retry";
    // A refusal part way through reading must still close the file.
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_EQ(screen::Shared().BlockBuffer[0], 0x55) << "nothing is loaded";
  }
  WriteFile(Folder() / "gut.rnd", good);
  EXPECT_EQ(testing_support::CodeRaisedBy([] { pictures::LoadFrame("a:\\rand\\gut.rnd"); }), ErrorCode::None);
  EXPECT_EQ(screen::BlockWidth(screen::Shared().BlockBuffer), kW);
  EXPECT_EQ(screen::BlockHeight(screen::Shared().BlockBuffer), kH);
}

TEST_F(FramesTest, AFileThatIsNoFrameEndsF1WithTheGeneralMessageAndLeavesTheCard) {
  WriteFile(Folder() / "kaputt.rnd", ShapeBytes(kW, 100, [](int, int) { return 1; }));
  for (int x = 10; x < 60; ++x) screen::SetPixel(x, 40, 1);
  // A copy, not a reference: the run below draws on the page itself.
  const platform::PageMemory before = platform::Page();
  // The real handler in place of Record, because the test looks for the message on the page.
  platform::InstallErrorHandler(screen::ErrorHandler);
  EXPECT_EQ(Run("CR CR"), End::Abandoned);
  EXPECT_EQ(testing_support::PageText(22, 48, 24), "      F E H L E R       ");
  for (int y = kCardY; y < kCardY + kH; ++y) {
    for (int x = kCardX; x < kCardX + kW; ++x) {
      // The copy is raw page memory, so the bit is picked by hand: for x = 10 it is bit 5 of the
      // byte. Only the card area is compared, as list and message are drawn beside it.
      ASSERT_EQ(screen::ReadPixel(x, y), (before[std::size_t(screen::PixelAddress(x, y))] >> (7 - x % 8)) & 1);
    }
  }
}

// ---------------------------------------------------------------- F1

TEST_F(FramesTest, EveryMoveShowsTheSelectedFrameAtHalfSizeBelowTheList) {
  // The seeds 1 to 3 follow the order of the names in the list, so that "shown" serves both as
  // list entry and as Scatter seed.
  WriteFile(Folder() / "a-eins.rnd", FrameBytes([](int x, int y) { return Scatter(1, x, y); }));
  WriteFile(Folder() / "b-zwei.rnd", FrameBytes([](int x, int y) { return Scatter(2, x, y); }));
  WriteFile(Folder() / "c-drei.rnd", FrameBytes([](int x, int y) { return Scatter(3, x, y); }));
  // Two entries stand in a row: 1 and 2 above, 3 below. DOWN from 1 therefore reaches 3, LEFT from
  // 1 wraps round to 3, and a third RIGHT wraps back to 1.
  struct Case {
    const char* keys;
    int shown;
  } cases[] = {{"", 1}, {"RIGHT", 2}, {"RIGHT RIGHT", 3}, {"DOWN", 3}, {"LEFT", 3}, {"RIGHT RIGHT RIGHT", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Without this the preview of the case before could still stand there and let a run pass that
    // drew nothing.
    screen::ClearPage();
    ASSERT_EQ(Run(c.keys), End::ScriptDone);
    int wrong = 0;
    for (int j = 0; j < pictures::kFramePreviewHeight; ++j) {
      for (int i = 0; i < pictures::kFramePreviewWidth; ++i) {
        // Half size means every second pixel of every second row, neither averaged nor combined:
        // preview pixel (10, 4) must be frame pixel (20, 8).
        wrong += screen::ReadPixel(pictures::kFramePreviewX + i, pictures::kFramePreviewY + j) !=
                 Scatter(c.shown, 2 * i, 2 * j);
      }
    }
    EXPECT_EQ(wrong, 0);
    auto cell = [&](const char* name, int entry) {
      return std::string(c.shown == entry ? ">>" : "  ") + name + (c.shown == entry ? "<<" : "  ");
    };
    // A cell is 12 characters, marks included, and 8 blanks part the two columns: 12 + 8 + 12 =
    // 32.
    EXPECT_EQ(testing_support::PageText(3, 40, 32), cell("A-EINS  ", 1) + std::string(8, ' ') + cell("B-ZWEI  ", 2));
    EXPECT_EQ(testing_support::PageText(4, 40, 12), cell("C-DREI  ", 3));
    // Nothing of the preview reaches the card or the list rows above it.
    for (int y = kCardY; y < kCardY + kH; y += 3) {
      for (int x = kCardX; x < kCardX + kW; x += 3) ASSERT_EQ(screen::ReadPixel(x, y), 0);
    }
    // The row three pixels above the preview must be empty over the whole width beside the card.
    for (int x = 286; x <= 716; ++x) ASSERT_EQ(screen::ReadPixel(x, pictures::kFramePreviewY - 3), 0);
  }
}

TEST_F(FramesTest, CrOrsTheFrameOntoTheCardAndGoesBackToTheList) {
  // A solid border, six columns and five rows thick, makes sure there is ink right at the card's
  // edges, where an offset wrong by one would show; the scatter covers the inside.
  const Pixels frame = [](int x, int y) { return int(x < 6 || y < 5 || x >= kW - 6 || y >= kH - 5 || Scatter(4, x, y)); };
  WriteFile(Folder() / "a-leer.rnd", FrameBytes([](int, int) { return 0; }));
  WriteFile(Folder() / "b-rand.rnd", FrameBytes(frame));
  // Something on the card already, and the card frame around it.
  screen::DrawCardFrame();
  const Pixels card = [](int x, int y) { return int((x / 7 + y / 5) % 3 == 0); };
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) screen::SetPixel(kCardX + x, kCardY + y, card(x, y));
  }
  // RIGHT goes to b-rand, CR puts it on the card and returns to the list, and ESC then leaves F1,
  // hence Returned and not ScriptDone.
  EXPECT_EQ(Run("RIGHT CR ESC"), End::Returned);
  int wrong = 0;
  for (int y = 0; y < kH; ++y) {
    // With OR neither side erases the other: a pixel is set when the card or the frame has it.
    for (int x = 0; x < kW; ++x) wrong += screen::ReadPixel(kCardX + x, kCardY + y) != (card(x, y) | frame(x, y));
  }
  EXPECT_EQ(wrong, 0);
  for (int y = 0; y < 348; ++y) {
    // The card starts at x = 3, so its first pixels share a page byte with the card's outline in
    // columns 0 to 2. Writing that byte whole would wipe the outline.
    ASSERT_EQ(screen::ReadPixel(0, y), 1);
    // The inner line is one row shorter at both ends, from 1 to 346, so y is clamped to it.
    ASSERT_EQ(screen::ReadPixel(2, std::clamp(y, 1, 346)), 1);
  }
  // Back in the list, selection 1 and its preview again.
  screen::ClearPage();
  EXPECT_EQ(Run("RIGHT CR"), End::ScriptDone);
  EXPECT_EQ(testing_support::PageText(3, 40, 12), ">>A-LEER  <<");
  // The blank a-leer is in the preview; b-rand has ink at (0, 0), so a preview left on the chosen
  // frame would give 1 here.
  EXPECT_EQ(screen::ReadPixel(pictures::kFramePreviewX, pictures::kFramePreviewY), 0);
  EXPECT_EQ(screen::ReadPixel(kCardX, kCardY), 1) << "the frame is on the card";
}

// ---------------------------------------------------------------- tiles

TEST(FrameTiles, PiecesRunFromCornerToCornerWithoutGaps) {
  // The spans cover exact multiples, one pixel more and one less, and a span of just one piece.
  struct Case {
    int span, piece;
  } cases[] = {{30, 10}, {25, 10}, {240, 24}, {241, 24}, {239, 24}, {10, 10}, {1, 1}, {7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.span) + " / " + std::to_string(c.piece));
    const std::vector<int> starts = frames::PieceStarts(5, c.span, c.piece);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), 5);
    // Together with the first start this pins both ends. For 25 / 10 the last piece must start at
    // 20, and as 5 and 20 lie 15 apart, at least one more has to go between them.
    EXPECT_EQ(starts.back() + c.piece, 5 + c.span);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      EXPECT_GT(starts[i], starts[i - 1]);
      // Starts at most one piece apart leave no gap; closer ones overlap, which is how a span that
      // is no multiple gets filled.
      EXPECT_LE(starts[i] - starts[i - 1], c.piece);
    }
    if (c.span % c.piece == 0) {
      EXPECT_EQ(int(starts.size()) * c.piece, c.span) << "whole pieces join exactly";
    }
  }
  // A piece at 2 covers 2 to 11 and so reaches three pixels beyond the span 5 to 8 on both sides.
  // The start may thus lie before the one asked for.
  EXPECT_EQ(frames::PieceStarts(5, 4, 10), std::vector<int>{2}) << "a short span takes one piece in its middle";
}

TEST(FrameTiles, TheCornerIsMirroredIntoFourCornersAndTheEdgesRepeated) {
  frames::FrameTiles t;
  t.inset_x = 2;
  t.inset_y = 1;
  t.corner = frames::Bitmap(4, 3);
  t.corner.Set(0, 0), t.corner.Set(1, 0), t.corner.Set(0, 2);  // lopsided, to see the mirroring
  t.edge = frames::Bitmap(5, 2);
  // The full top row makes a gap between repeated pieces visible; the single dot below it keeps
  // the edge from being a plain line.
  for (int x = 0; x < 5; ++x) t.edge.Set(x, 0);
  t.edge.Set(2, 1);
  frames::Bitmap frame;
  std::string error;
  ASSERT_TRUE(frames::FrameFromTiles(t, frame, error)) << error;
  ASSERT_EQ(frame.width * 1000 + frame.height, 280344);
  // The outermost column and row of the mirrored tiles, 277 and 342: the inset counts from the
  // right and bottom edges too.
  const int r = kW - 1 - 2, b = kH - 1 - 1;
  // The corner's three set pixels moved by the inset of (2, 1). Mirrored to the right, (3, 1)
  // becomes (276, 1).
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {2, 3}}) {
    EXPECT_TRUE(frame.At(x, y));
    EXPECT_TRUE(frame.At(r - (x - 2), y)) << "top right";
    EXPECT_TRUE(frame.At(x, b - (y - 1))) << "bottom left";
    EXPECT_TRUE(frame.At(r - (x - 2), b - (y - 1))) << "bottom right";
  }
  // Corner pixels (2, 0) and (1, 2), which are not set; they would be if the corner were turned or
  // filled in.
  EXPECT_FALSE(frame.At(4, 1));
  EXPECT_FALSE(frame.At(3, 3));
  // The edge's top row runs on from corner to corner, on the top and
  // (mirrored) on the bottom; the edge turned a quarter serves the sides.
  for (int x = 6; x <= r - 4; ++x) {
    ASSERT_TRUE(frame.At(x, 1)) << x;
    ASSERT_TRUE(frame.At(x, b)) << x;
  }
  // From the first row below the top corner, 1 + 3 = 4, to the last one above the bottom corner,
  // which takes rows 340 to 342.
  for (int y = 4; y <= b - 3; ++y) {
    ASSERT_TRUE(frame.At(2, y)) << y;
    ASSERT_TRUE(frame.At(r, y)) << y;
  }
  EXPECT_FALSE(frame.At(1, 100));
  EXPECT_FALSE(frame.At(140, 172));

  // The inset counts as well: two corners of 139 alone take 278 columns and would fit, but with 2
  // on both sides they need 282.
  t.corner = frames::Bitmap(139, 3);
  EXPECT_FALSE(frames::FrameFromTiles(t, frame, error)) << "four corners must fit";
}

// ---------------------------------------------------------------- the frame tool

testing_support::ProgramRun RunFrameTool(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZIMBELO_FRAME_BINARY, args);
}

void WriteGreyPng(const fs::path& file, int w, int h, const Pixels& ink) {
  content::Grey grey(w, h);
  for (int y = 0; y < h; ++y) {
    // Ink is black, level 0, and paper is white, level 255.
    for (int x = 0; x < w; ++x) grey.level[std::size_t(y * w + x)] = ink(x, y) ? 0 : 255;
  }
  std::string error;
  // A failed ASSERT leaves only this helper; the calling test runs on and fails again where it
  // needs the picture.
  ASSERT_TRUE(content::WritePng(file, grey, error)) << error;
}

TEST_F(FramesTest, TheToolMakesFramesFromPicturesAndTilesThatF1Takes) {
  const Pixels ink = [](int x, int y) { return Scatter(5, x, y); };
  WriteGreyPng(dir_.path / "bild.png", kW, kH, ink);
  WriteGreyPng(dir_.path / "schmal.png", kW - 1, kH, ink);
  const auto picture = RunFrameTool({"picture", (dir_.path / "bild.png").string(), (Folder() / "bild.rnd").string()});
  ASSERT_EQ(picture.status, 0) << picture.err;
  // The whole file is compared, so header, length and closing byte must agree with ShapeBytes as
  // well as the pixels.
  EXPECT_EQ(ReadFile(Folder() / "bild.rnd"), FrameBytes(ink)) << "pixel for pixel";
  const auto narrow =
      RunFrameTool({"picture", (dir_.path / "schmal.png").string(), (Folder() / "schmal.rnd").string()});
  EXPECT_EQ(narrow.status, 1);
  EXPECT_NE(narrow.err.find("280 x 344"), std::string::npos) << narrow.err;
  EXPECT_FALSE(fs::exists(Folder() / "schmal.rnd"));
  // The same command as before, but now its target exists.
  EXPECT_EQ(RunFrameTool({"picture", (dir_.path / "bild.png").string(), (Folder() / "bild.rnd").string()}).status, 1)
      << "an existing frame stays without --force";

  // Corner, edge and side carry the same line, three columns wide upright and two rows thick
  // across, so that the joined tiles must give one unbroken rectangle.
  WriteGreyPng(dir_.path / "ecke.png", 12, 10, [](int x, int y) { return int(x < 3 || y < 2); });
  WriteGreyPng(dir_.path / "kante.png", 6, 10, [](int, int y) { return int(y < 2); });
  WriteGreyPng(dir_.path / "seite.png", 12, 6, [](int x, int) { return int(x < 3); });
  const auto tiles = RunFrameTool({"tiles", "--corner", (dir_.path / "ecke.png").string(), "--edge",
                                      (dir_.path / "kante.png").string(), "--side", (dir_.path / "seite.png").string(),
                                      "--inset", "4,3", (Folder() / "linie.rnd").string()});
  ASSERT_EQ(tiles.status, 0) << tiles.err;
  EXPECT_EQ(testing_support::CodeRaisedBy([] { pictures::LoadFrame("a:\\rand\\linie.rnd"); }), ErrorCode::None);
  std::string error;
  frames::Bitmap frame;
  const std::string bytes = ReadFile(Folder() / "linie.rnd");
  ASSERT_TRUE(frames::ReadFrameFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), frame, error)) << error;
  // A line three columns and two rows thick, four columns and three rows in.
  for (int x = 8; x < kW - 8; ++x) EXPECT_TRUE(frame.At(x, 3) && frame.At(x, 4) && !frame.At(x, 5)) << x;
  // The upright line fills columns 4 to 6, so 7 is empty; mirrored, its outermost column is 279 -
  // 4 = 275, which is kW - 5.
  for (int y = 6; y < kH - 6; ++y) EXPECT_TRUE(frame.At(6, y) && !frame.At(7, y) && frame.At(kW - 5, y)) << y;
  // One pixel outside the line, to the left and above: nothing is drawn in the inset.
  EXPECT_FALSE(frame.At(3, 100) || frame.At(100, 2));
}

// ---------------------------------------------------------------- the starter disk

TEST_F(FramesTest, TheStarterFramesAreFramesThatF1TakesAndLeaveTheMiddleFree) {
  const fs::path starter = ZIMBELO_STARTER_DIR;
  const std::string manifest = ReadFile(starter / "MANIFEST");
  std::set<std::string> seen;
  int count = 0;
  for (const auto& e : fs::directory_iterator(starter / "a" / "rand")) {
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_EQ(e.path().extension(), ".rnd");
    ++count;
    // The line end is part of the search, so a longer manifest entry that merely begins with this
    // name does not count.
    EXPECT_NE(manifest.find("a/rand/" + name + "\n"), std::string::npos) << "the workspace gets it";
    // LoadFrame finds its file through the a: path in the test's work folder, so the frame has to
    // be copied there first.
    fs::copy_file(e.path(), Folder() / name);
    EXPECT_EQ(testing_support::CodeRaisedBy([&] { pictures::LoadFrame("a:\\rand\\" + name); }), ErrorCode::None);
    // A reference to the shared buffer, which the next pass loads anew; the set below therefore
    // keeps a copy of the bytes.
    const auto& block = screen::Shared().BlockBuffer;
    EXPECT_TRUE(seen.insert(std::string(block.begin(), block.begin() + pictures::kFrameDataBytes)).second)
        << "every frame differs";
    // The buffer holds the data without the file's seven leading bytes, so only width and height,
    // four bytes, are skipped. Pixel (10, 2) is in byte 4 + 70 + 1 = 75, bit 5.
    auto ink = [&](int x, int y) { return (block[std::size_t(4 + y * 35 + x / 8)] >> (7 - x % 8)) & 1; };
    int middle = 0, top = 0, bottom = 0, left = 0, right = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (!ink(x, y)) continue;
        // Both leave out 50 pixels at either end, so ink in the corners counts for no edge and the
        // middle is 180 x 244 pixels.
        const bool across = x >= 50 && x < kW - 50, down = y >= 50 && y < kH - 50;
        middle += across && down;
        top += across && y < 30;
        bottom += across && y >= kH - 30;
        left += down && x < 30;
        right += down && x >= kW - 30;
      }
    }
    EXPECT_EQ(middle, 0) << "the middle stays free for the card";
    EXPECT_GT(std::min({top, bottom, left, right}), 100) << "ink along every edge";
    // Only the amounts of ink are compared, not the places: mirrored edges must have equal counts.
    EXPECT_EQ(top, bottom) << "mirrored";
    EXPECT_EQ(left, right) << "mirrored";
  }
  EXPECT_GE(count, 8);
  EXPECT_LE(count, 35) << "the frames list holds 35";
  // Ties the files on the disk to the frames the program can draw, so that one added on either
  // side alone shows up.
  EXPECT_EQ(count, int(frames::StarterFrames().size()));
}

}  // namespace
