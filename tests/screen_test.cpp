// SPDX-License-Identifier: GPL-3.0-or-later
// The screen page: byte layout, blocks, drawing limits, text cells and the
// status band.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "screen/screen_page.hpp"
#include "support/in_process.hpp"

namespace {

using platform::ErrorCode;
using screen::Action;
using testing_support::CodeRaisedBy;

// Many cases below write the page's edges as plain numbers (719, 347, 720, 348), so a change of
// page size has to be carried into them as well.
constexpr int W = screen::kPageWidth;
constexpr int H = screen::kPageHeight;

// The page as one value a pixel, read through ReadPixel.
using Pixels = std::vector<std::uint8_t>;

// Holds only what ReadPixel can see. Tests that must also notice writes to page bytes that show no
// pixel compare platform::Page() instead.
Pixels Snapshot() {
  Pixels p(std::size_t(W) * H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) p[std::size_t(y) * W + std::size_t(x)] = std::uint8_t(screen::ReadPixel(x, y));
  }
  return p;
}

std::uint8_t& PixelOf(Pixels& p, int x, int y) { return p[std::size_t(y) * W + std::size_t(x)]; }

// Fills the raw memory, including bytes that belong to no pixel, so a stray write there shows up
// when whole pages are compared.
void RandomPage(std::mt19937& rng) {
  for (auto& b : platform::Page()) b = std::uint8_t(rng());
}

// A block with random pixels; the unused bits of each row's last byte are
// random too, so that a PutBlock letting them through is caught.
std::vector<std::uint8_t> RandomBlock(std::mt19937& rng, int w, int h) {
  // A block is a four-byte header, width then height with the low byte first, followed by the
  // rows. A width of 280 is stored as 24, 1 (24 + 256).
  std::vector<std::uint8_t> block(std::size_t(screen::BlockSize(w, h)));
  block[0] = std::uint8_t(w);
  block[1] = std::uint8_t(w >> 8);
  block[2] = std::uint8_t(h);
  block[3] = std::uint8_t(h >> 8);
  for (std::size_t i = 4; i < block.size(); ++i) block[i] = std::uint8_t(rng());
  return block;
}

// Reads bit i of row j, the leftmost pixel being bit 7. With w = 9 a row takes 2 bytes, so pixel 8
// of row 1 is the top bit of byte 4 + 2 + 1 = 7. i may run past w to the end of the row's last
// byte, which GetBlockMatchesThePixelModel uses to look at the unused bits.
int BlockPixel(const std::vector<std::uint8_t>& block, int w, int i, int j) {
  const std::size_t at = 4 + std::size_t(j) * std::size_t(screen::BlockRowBytes(w)) + std::size_t(i / 8);
  return (block[at] >> (7 - i % 8)) & 1;
}

// The reference for one pixel, with page and block each 0 or 1. Pset and Preset ignore what the
// page held; the other three need its old value.
int Combined(Action action, int page, int block) {
  switch (action) {
    case Action::Xor: return page ^ block;
    case Action::Or: return page | block;
    case Action::And: return page & block;
    case Action::Pset: return block;
    case Action::Preset: return 1 - block;
  }
  return -1;
}

class ScreenPageTest : public ::testing::Test {
 protected:
  // Some tests, BoxesAreClippedLikeLines among them, expect an all-zero page at the start without
  // clearing it themselves.
  void SetUp() override { testing_support::ResetPlatform(); }
};

// ---------------------------------------------------------------- byte layout

TEST_F(ScreenPageTest, WorkedAddressesHitTheRightByteAndBit) {
  struct Case {
    int x, y, byte;
    std::uint8_t bit;
  };
  // Lines are spread over four banks of 8192 bytes: the byte is (y % 4) * 8192 + (y / 4) * 90 + x
  // / 8 and the bit is 0x80 >> (x % 8). For (719,347) that is 24576 + 86 * 90 + 89 = 32405 with
  // bit 0x01.
  for (const Case c : {Case{0, 0, 0, 0x80}, Case{8, 1, 8193, 0x80}, Case{719, 347, 32405, 0x01},
                       Case{7, 2, 16384, 0x01}, Case{3, 7, 24576 + 90 + 0, 0x10}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << "," << c.y << ")");
    screen::ClearPage();
    EXPECT_EQ(screen::PixelAddress(c.x, c.y), c.byte);
    screen::SetPixel(c.x, c.y, 1);
    // Looks at the whole memory, so a second byte changed by SetPixel fails too.
    for (int i = 0; i < screen::kPageBytes; ++i) {
      ASSERT_EQ(platform::Page()[std::size_t(i)], i == c.byte ? c.bit : 0) << "byte " << i;
    }
    EXPECT_EQ(screen::ReadPixel(c.x, c.y), 1);
  }
}

TEST_F(ScreenPageTest, LineStepWalksDownThroughTheBanks) {
  // From the last bank the step goes back to the first bank and one 90-byte row further; from the
  // other banks it only adds 8192, as on the next line.
  EXPECT_EQ(screen::LineStep(24576 + 90 * 5 + 3), 90 * 6 + 3);
  EXPECT_EQ(screen::LineStep(3), 8192 + 3);
  // From the top of any column, LineStep reaches every line of the page.
  for (int column : {0, 44, 89}) {
    int address = screen::PixelAddress(column * 8, 0);
    for (int y = 1; y < H; ++y) {
      address = screen::LineStep(address);
      ASSERT_EQ(address, screen::PixelAddress(column * 8, y)) << "line " << y;
    }
  }
}

TEST_F(ScreenPageTest, PixelsOffThePageAreIgnoredAndColoursUseTheLowestBit) {
  for (auto [x, y] : {std::pair{-1, 0}, {720, 0}, {0, -1}, {0, 348}, {-1, 4}, {720, 347}, {100000, 3}}) {
    screen::SetPixel(x, y, 1);
    EXPECT_EQ(screen::ReadPixel(x, y), -1);
  }
  EXPECT_TRUE(std::all_of(platform::Page().begin(), platform::Page().end(), [](auto b) { return b == 0; }));
  // 3 is binary 11, so the pixel is lit; 2 is binary 10, so it is cleared although the colour is
  // not zero.
  screen::SetPixel(10, 10, 3);
  EXPECT_EQ(screen::ReadPixel(10, 10), 1);
  screen::SetPixel(10, 10, 2);
  EXPECT_EQ(screen::ReadPixel(10, 10), 0);
}

// ---------------------------------------------------------------- blocks

struct BlockCase {
  int x, y, w, h;
};

// Every bit offset with widths around the byte boundaries, at the left,
// right, top and bottom edges and across the banks.
std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  for (int offset = 0; offset < 8; ++offset) {
    for (int w : {1, 2, 7, 8, 9, 15, 16, 17, 31, 63}) {
      cases.push_back({offset, 0, w, 3});                 // left and top edge
      cases.push_back({8 * 40 + offset, 101, w, 6});      // inside, every bank
      cases.push_back({W - w, H - 5, w, 5});              // right and bottom edge
      if (W - w - offset >= 0) cases.push_back({W - w - offset, 1, w, 2});
    }
  }
  cases.push_back({3, 2, 280, 344});   // the whole card
  cases.push_back({440, 0, 280, 52});  // last column 719
  cases.push_back({0, 0, W, H});       // the whole page
  return cases;
}

TEST_F(ScreenPageTest, PutBlockMatchesThePixelModelForEveryAction) {
  std::mt19937 rng(7);
  for (const BlockCase& c : BlockCases()) {
    for (int a = 0; a <= 4; ++a) {
      const Action action = static_cast<Action>(a);
      SCOPED_TRACE(testing::Message() << "block " << c.w << "x" << c.h << " at (" << c.x << "," << c.y
                                      << ") action " << a);
      RandomPage(rng);
      const auto block = RandomBlock(rng, c.w, c.h);
      // The expected page, pixel by pixel; then the same start for PutBlock.
      const platform::PageMemory before = platform::Page();
      for (int j = 0; j < c.h; ++j) {
        for (int i = 0; i < c.w; ++i) {
          // The model draws on the live page through ReadPixel and SetPixel. Each pixel is visited
          // once, so the value read is still the one from before the block.
          const int page = screen::ReadPixel(c.x + i, c.y + j);
          screen::SetPixel(c.x + i, c.y + j, Combined(action, page, BlockPixel(block, c.w, i, j)));
        }
      }
      const platform::PageMemory expected = platform::Page();
      platform::Page() = before;
      ASSERT_EQ(CodeRaisedBy([&] { screen::PutBlock(c.x, c.y, block, action); }), ErrorCode::None);
      // Compares raw memory, so the neighbouring pixels in partly covered bytes and the bytes that
      // show nothing must be unchanged as well.
      ASSERT_TRUE(platform::Page() == expected);
    }
  }
}

TEST_F(ScreenPageTest, GetBlockMatchesThePixelModel) {
  std::mt19937 rng(11);
  for (const BlockCase& c : BlockCases()) {
    SCOPED_TRACE(testing::Message() << "block " << c.w << "x" << c.h << " at (" << c.x << "," << c.y << ")");
    RandomPage(rng);
    const std::size_t size = std::size_t(screen::BlockSize(c.w, c.h));
    // The target is eight bytes longer than the block and filled with a marker: a longer target is
    // accepted, and the bytes past the block must keep the marker.
    std::vector<std::uint8_t> target(size + 8, 0xA5);
    // Both corners belong to the block, hence the - 1: x = 3 with w = 280 ends at column 282.
    ASSERT_EQ(CodeRaisedBy([&] { screen::GetBlock(c.x, c.y, c.x + c.w - 1, c.y + c.h - 1, target); }),
              ErrorCode::None);
    const std::span<const std::uint8_t> block(target);
    ASSERT_EQ(screen::BlockWidth(block), c.w);
    ASSERT_EQ(screen::BlockHeight(block), c.h);
    const int row_bytes = screen::BlockRowBytes(c.w);
    for (int j = 0; j < c.h; ++j) {
      // Runs over the padding as well: for w = 9 the row has 16 bits, and bits 9 to 15 must come
      // out as 0 whatever the page holds beside the block.
      for (int i = 0; i < row_bytes * 8; ++i) {
        const int want = i < c.w ? screen::ReadPixel(c.x + i, c.y + j) : 0;  // unused bits are 0
        ASSERT_EQ(BlockPixel(target, c.w, i, j), want) << "pixel " << i << " of row " << j;
      }
    }
    for (std::size_t i = size; i < target.size(); ++i) ASSERT_EQ(target[i], 0xA5) << "byte after the block";
  }
}

TEST_F(ScreenPageTest, BlockRowsTakeWholeBytes) {
  for (auto [w, bytes] : {std::pair{1, 1}, {8, 1}, {9, 2}, {280, 35}}) EXPECT_EQ(screen::BlockRowBytes(w), bytes);
  // 280 pixels take 35 bytes, so the sizes are 4 + 35 * 52 = 1824 and 4 + 35 * 344 = 12044.
  EXPECT_EQ(screen::BlockSize(280, 52), 1824);
  EXPECT_EQ(screen::BlockSize(280, 344), 12044);
  EXPECT_LE(screen::BlockSize(280, 344), screen::kBlockBufferBytes);
}

TEST_F(ScreenPageTest, GetBlockTakesItsCornersInEitherOrder) {
  std::mt19937 rng(3);
  RandomPage(rng);
  std::vector<std::uint8_t> a(1824), b(1824), c(1824);
  screen::GetBlock(3, 2, 282, 53, a);
  screen::GetBlock(282, 53, 3, 2, b);
  screen::GetBlock(3, 53, 282, 2, c);
  EXPECT_EQ(screen::BlockWidth(a), 280);
  EXPECT_EQ(screen::BlockHeight(a), 52);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}

TEST_F(ScreenPageTest, GetBlockRefusesCornersOffThePageAndSmallTargets) {
  std::mt19937 rng(5);
  RandomPage(rng);
  const auto page = platform::Page();
  std::vector<std::uint8_t> target(1824, 0x5A);
  const auto untouched = target;
  struct Case {
    int x1, y1, x2, y2;
    std::size_t size;
  };
  // The last three cases are about size: 1823 is one byte short of a 280 by 52 block, 4 bytes hold
  // the header but not the one row byte of a single pixel, and 0 is an empty target.
  for (const Case c : {Case{-1, 0, 10, 10, 1824}, Case{0, 0, 720, 10, 1824}, Case{0, 0, 10, 348, 1824},
                       Case{0, -1, 10, 10, 1824}, Case{3, 2, 282, 53, 1823}, Case{0, 0, 0, 0, 4}, Case{0, 0, 7, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") into "
                                    << c.size);
    EXPECT_EQ(CodeRaisedBy([&] { screen::GetBlock(c.x1, c.y1, c.x2, c.y2, std::span(target).first(c.size)); }),
              ErrorCode::InvalidArgument);
    // The refusal has to come before the first write: not even the header may reach the target.
    EXPECT_EQ(target, untouched);
  }
  EXPECT_EQ(CodeRaisedBy([&] { screen::GetBlock(3, 2, 282, 53, std::span(target).first(1824)); }), ErrorCode::None);
  EXPECT_EQ(platform::Page(), page);
}

TEST_F(ScreenPageTest, PutBlockRefusesBlocksLeavingThePage) {
  std::mt19937 rng(9);
  const auto block = RandomBlock(rng, 280, 52);
  RandomPage(rng);
  const auto page = platform::Page();
  struct Case {
    int x, y;
    std::size_t size;
  };
  // 441 + 280 and 297 + 52 each pass the page's edge by one. Sizes 0 and 3 are too short for the
  // header, whereas 1823 has a whole header but lacks the last pixel byte.
  for (const Case c : {Case{441, 0, 1824}, Case{0, 297, 1824}, Case{-1, 0, 1824}, Case{0, -1, 1824},
                       Case{0, 0, 0}, Case{0, 0, 3}, Case{0, 0, 1823}}) {
    SCOPED_TRACE(testing::Message() << "at (" << c.x << "," << c.y << ") from " << c.size << " bytes");
    EXPECT_EQ(CodeRaisedBy([&] { screen::PutBlock(c.x, c.y, std::span(block).first(c.size), Action::Xor); }),
              ErrorCode::InvalidArgument);
    EXPECT_EQ(platform::Page(), page);
  }
  // The counterpart of the refusals: 440 + 280 = 720 and 296 + 52 = 348 end exactly at the edges
  // and must be accepted.
  EXPECT_EQ(CodeRaisedBy([&] { screen::PutBlock(440, 0, block, Action::Pset); }), ErrorCode::None);
  EXPECT_EQ(CodeRaisedBy([&] { screen::PutBlock(440, 296, block, Action::Pset); }), ErrorCode::None);
}

TEST_F(ScreenPageTest, BlockRoundTripRestoresThePageExactly) {
  std::mt19937 rng(13);
  RandomPage(rng);
  const auto page = platform::Page();
  auto& buffer = screen::Shared().BlockBuffer;
  const screen::Rect box = screen::kConfirmBox;
  screen::GetBlock(box.x1, box.y1, box.x2, box.y2, buffer);
  // FillRect draws its frame one pixel outside the rectangle it is given. Moving each side in by
  // one keeps the frame on the border of the saved box; with the box's own corners it would fall
  // outside and PutBlock could not restore those pixels.
  screen::FillRect(box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1, true);
  // Makes sure that something was drawn over, since otherwise the final comparison would hold
  // without PutBlock doing anything.
  EXPECT_NE(platform::Page(), page);
  screen::PutBlock(box.x1, box.y1, buffer, Action::Pset);
  EXPECT_EQ(platform::Page(), page);
}

// ---------------------------------------------------------------- the page on the display

TEST_F(ScreenPageTest, EveryPixelReachesTheDisplayInThePalettesColours) {
  std::mt19937 rng(23);
  RandomPage(rng);
  std::vector<std::uint32_t> pixels(std::size_t(W) * H);
  // Twice with each tint, in turn: a palette change must take effect.
  for (const platform::Tint tint : {platform::Tint::Amber, platform::Tint::Green, platform::Tint::Amber}) {
    const platform::Palette palette = platform::PaletteFor(tint);
    // With equal colours the comparison below would pass for any pixel.
    ASSERT_NE(palette.lit, palette.dark);
    platform::PageToPixels(platform::Page(), palette, pixels.data());
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        ASSERT_EQ(pixels[std::size_t(y) * W + std::size_t(x)], screen::ReadPixel(x, y) ? palette.lit : palette.dark)
            << "at (" << x << "," << y << ")";
      }
    }
  }
}

// ---------------------------------------------------------------- FillRect

TEST_F(ScreenPageTest, FillRectClearsTheInsideAndFramesItOnePixelOut) {
  std::mt19937 rng(17);
  RandomPage(rng);
  Pixels expected = Snapshot();
  // The rectangle filled below is 101 to 619 by 165 to 184, passed with its corners reversed. The
  // frame lies one pixel out, at 100, 620, 164 and 185, and everything beyond it keeps its random
  // pixels.
  for (int y = 164; y <= 185; ++y) {
    for (int x = 100; x <= 620; ++x) {
      const bool frame = x == 100 || x == 620 || y == 164 || y == 185;
      PixelOf(expected, x, y) = frame ? 1 : 0;
    }
  }
  ASSERT_EQ(CodeRaisedBy([] { screen::FillRect(619, 184, 101, 165, true); }), ErrorCode::None);
  EXPECT_TRUE(Snapshot() == expected);

  RandomPage(rng);
  expected = Snapshot();
  for (int y = 15; y <= 345; ++y) {
    for (int x = 286; x <= 716; ++x) PixelOf(expected, x, y) = 0;
  }
  screen::ClearWorkArea();
  EXPECT_TRUE(Snapshot() == expected);
}

TEST_F(ScreenPageTest, FillRectRefusesDegenerateAndOffPageRectangles) {
  std::mt19937 rng(19);
  RandomPage(rng);
  const auto page = platform::Page();
  struct Case {
    int x1, y1, x2, y2;
  };
  // The first two cases have no width or no height. Unlike GetBlock, which takes a block one pixel
  // wide, FillRect refuses them, and it must do so before it changes the page.
  for (const Case c : {Case{10, 10, 10, 20}, Case{10, 10, 20, 10}, Case{-1, 10, 20, 20}, Case{10, 10, 720, 20},
                       Case{10, 10, 20, 348}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    EXPECT_EQ(CodeRaisedBy([&] { screen::FillRect(c.x1, c.y1, c.x2, c.y2, true); }), ErrorCode::InvalidArgument);
    EXPECT_EQ(platform::Page(), page);
  }
}

// ---------------------------------------------------------------- lines

// The points of a line by Bresenham's rule on an unbounded plane.
std::set<std::pair<int, int>> LinePoints(int x1, int y1, int x2, int y2) {
  // dy is kept negative, so err weighs steps in x against steps in y, and both may happen in one
  // round. From (0,0) to (3,1), err starts at 2 and the points are (0,0), (1,0), (2,1), (3,1).
  // Equal end points return after the first insert.
  std::set<std::pair<int, int>> points;
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (;;) {
    points.insert({x, y});
    if (x == x2 && y == y2) return points;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

TEST_F(ScreenPageTest, LinesOffThePageAreClippedToTheirVisiblePart) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // The expected pixels come from the whole line and are cut to the page afterwards. A DrawLine
  // that restarted the stepping from a rounded point at the edge could choose other pixels. One
  // line is drawn in both directions, two lie wholly off the page, and one is a single point.
  for (const Case c : {Case{-50, 10, 800, 10}, Case{10, -50, 10, 400}, Case{-100, -40, 800, 400},
                       Case{800, 400, -100, -40}, Case{719, -30, -30, 347}, Case{-5, 200, 30, 190},
                       Case{700, 340, 760, 360}, Case{-10, -10, -1, -1}, Case{720, 0, 900, 347},
                       Case{360, 174, 360, 174}, Case{0, 347, 719, 0}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    screen::ClearPage();
    screen::DrawLine(c.x1, c.y1, c.x2, c.y2, 1);
    Pixels expected(std::size_t(W) * H, 0);
    for (auto [x, y] : LinePoints(c.x1, c.y1, c.x2, c.y2)) {
      if (x >= 0 && x < W && y >= 0 && y < H) PixelOf(expected, x, y) = 1;
    }
    EXPECT_TRUE(Snapshot() == expected);
  }
}

TEST_F(ScreenPageTest, BoxesAreClippedLikeLines) {
  // All four sides lie off the page, so nothing may appear; moving the corners onto the page's
  // edge would draw a border instead.
  screen::DrawBox(-5, -5, 724, 352, 1);
  EXPECT_TRUE(std::all_of(platform::Page().begin(), platform::Page().end(), [](auto b) { return b == 0; }));
  screen::DrawBox(719, 347, 0, 0, 1);
  for (int x = 0; x < W; ++x) ASSERT_TRUE(screen::ReadPixel(x, 0) == 1 && screen::ReadPixel(x, 347) == 1);
  for (int y = 0; y < H; ++y) ASSERT_TRUE(screen::ReadPixel(0, y) == 1 && screen::ReadPixel(719, y) == 1);
  EXPECT_EQ(screen::ReadPixel(1, 1), 0);
  // Colour 0 on the same corners must erase exactly the pixels drawn before, which leaves the
  // whole memory zero again.
  screen::DrawBox(0, 0, 719, 347, 0);
  EXPECT_TRUE(std::all_of(platform::Page().begin(), platform::Page().end(), [](auto b) { return b == 0; }));
}

// ---------------------------------------------------------------- text grid

TEST_F(ScreenPageTest, EveryPrintedCellIsOpaqueWithTheNinthColumnRule) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    // On a fully lit page the dark pixels of a glyph appear only if DrawCell writes them, and the
    // ring of pixels around the cell shows whether it writes too far.
    platform::Page().fill(0xFF);
    screen::DrawCell(5, 10, static_cast<unsigned char>(code));
    // Rows and columns count from 1 and a cell is 9 by 14 pixels, so row 5, column 10 starts at x
    // = 81, y = 56.
    const int x0 = 9 * 9, y0 = 4 * 14;
    for (int dy = -1; dy <= 14; ++dy) {
      for (int dx = -1; dx <= 9; ++dx) {
        const bool inside = dx >= 0 && dx < 9 && dy >= 0 && dy < 14;
        const int want = inside ? testing_support::CellPixel(static_cast<unsigned char>(code), dx, dy) : 1;
        ASSERT_EQ(screen::ReadPixel(x0 + dx, y0 + dy), want) << "at (" << dx << "," << dy << ")";
      }
    }
  }
  // The rule itself on two known glyphs: the full block joins its
  // neighbour, a letter keeps a dark gap.
  screen::ClearPage();
  screen::DrawCell(1, 1, 219);
  screen::DrawCell(1, 2, 'H');
  for (int y = 0; y < 14; ++y) {
    // Pixel 8 is the ninth column of the first cell and must repeat the eighth. The second cell
    // covers 9 to 17, so pixel 17 is the letter's dark gap.
    EXPECT_EQ(screen::ReadPixel(8, y), screen::ReadPixel(7, y));
    EXPECT_EQ(screen::ReadPixel(17, y), 0);
  }
  // Two dark columns would also be equal, so one pixel of the block is checked to be lit.
  EXPECT_EQ(screen::ReadPixel(8, 5), 1);
}

TEST_F(ScreenPageTest, TheLastRowIsCutAtThePageBottom) {
  const auto before = platform::Page();
  screen::DrawCell(25, 80, 219);
  // Row 25 starts at y = 336 and would need 350 lines, so its last two are dropped. The cell
  // starts at x = 711; its pixel 4 is bit 7 - 4 = 3 of the font byte.
  for (int y = 336; y < 348; ++y) EXPECT_EQ(screen::ReadPixel(711 + 4, y), escp::kTextFont[219][y - 336] >> 3 & 1);
  // Nothing of the cell lands outside its twelve visible lines (the page
  // memory past the last line of each bank shows nothing but must stay).
  std::set<int> cell_bytes;
  for (int y = 336; y < 348; ++y) {
    // The nine pixels 711 to 719 touch bytes 88 and 89 of a line, so the two end pixels name all
    // the bytes the cell may change.
    cell_bytes.insert(screen::PixelAddress(711, y));
    cell_bytes.insert(screen::PixelAddress(719, y));
  }
  for (int i = 0; i < screen::kPageBytes; ++i) {
    if (platform::Page()[std::size_t(i)] != before[std::size_t(i)]) {
      EXPECT_TRUE(cell_bytes.count(i)) << "byte " << i;
    }
  }
}

TEST_F(ScreenPageTest, PrintMovesTheCursorAndWrapsAtTheLastColumn) {
  // "a" and "b" fill columns 79 and 80, and "c" goes to column 1 of the next row, leaving the
  // cursor at row 4, column 2.
  screen::PrintAt(3, 79, "abc");
  EXPECT_EQ(testing_support::PageText(3, 79, 2), "ab");
  EXPECT_EQ(testing_support::PageText(4, 1, 1), "c");
  EXPECT_EQ(screen::CursorRow(), 4);
  EXPECT_EQ(screen::CursorColumn(), 2);
  screen::Print("d", true);
  EXPECT_EQ(screen::CursorRow(), 5);
  EXPECT_EQ(screen::CursorColumn(), 1);
  // With true as second argument the line ends after the text, so an empty text still moves the
  // cursor down one row.
  screen::Print("", true);
  EXPECT_EQ(screen::CursorRow(), 6);
}

// ---------------------------------------------------------------- status band

TEST_F(ScreenPageTest, ANewStatusTextReplacesTheOldAndTheTopLineStaysWhole) {
  // Both frames come first because the checks at the end read their lines. The two status texts
  // follow, so anything left of the first would show up among the cells of the second.
  screen::DrawScreenFrame();
  screen::DrawCardFrame();
  screen::ShowStatus(screen::StatusMenu);
  screen::ShowStatus(screen::StatusPick);
  EXPECT_EQ(screen::CursorRow(), 2);
  EXPECT_EQ(screen::CursorColumn(), 1);
  // Row 1 reads the new text; its cells cover y = 0..13 (the top line is
  // drawn over their first pixel row). The 43rd cell keeps its blank.
  for (int i = 0; i < 42; ++i) {
    const unsigned char code = static_cast<unsigned char>(screen::StatusPick[std::size_t(i)]);
    for (int dy = 1; dy < 14; ++dy) {
      for (int dx = 0; dx < 9; ++dx) {
        // The text starts in column 37, at x = 324, and its 42 cells end at x = 701. The blank
        // 43rd cell, checked below, starts at 78 * 9 = 702.
        ASSERT_EQ(screen::ReadPixel(36 * 9 + i * 9 + dx, dy), testing_support::CellPixel(code, dx, dy))
            << "cell " << i << " (" << dx << "," << dy << ")";
      }
    }
  }
  for (int dy = 1; dy < 14; ++dy) {
    for (int dx = 0; dx < 9; ++dx) ASSERT_EQ(screen::ReadPixel(78 * 9 + dx, dy), 0);
  }
  for (int x = 283; x <= 719; ++x) ASSERT_EQ(screen::ReadPixel(x, 0), 1) << "x = " << x;
  // The line under the band and the divider are untouched.
  for (int x = 286; x <= 719; ++x) ASSERT_EQ(screen::ReadPixel(x, 14), 1) << "x = " << x;
}

}  // namespace
