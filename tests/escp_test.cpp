// The ESC/P printer model: head movements, paper and page breaks, dots on
// rasters, streams cut short, Ghostscript's printer streams, the preview files.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "platform/preview_files.hpp"
#include "escp/render.hpp"
#include "support/cannot_run.hpp"
#include "support/run_zimbelo.hpp"

namespace {

using escp::Model;
using escp::Paper;
using Bytes = std::vector<std::uint8_t>;

constexpr int ESC = 27;
constexpr std::int64_t kInch = escp::kUnitsPerInch;

Bytes B(std::initializer_list<int> values) {
  Bytes b;
  for (const int v : values) b.push_back(std::uint8_t(v));
  return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = out + b;
  return out;
}

escp::Printer Fed(const Bytes& bytes, Model model, Paper paper = Paper::Fanfold12) {
  escp::Printer p = escp::PowerOn(escp::DefaultSetup(model, paper));
  escp::Feed(p, bytes);
  return p;
}

// Rows of '#' and '.' for the pixels of a raster window.
std::string Window(const escp::Raster& r, int x0, int y0, int w, int h) {
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) s += r.Ink(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// ---------------------------------------------------------------- head movement

struct Move {
  const char* what;
  Model model;
  Bytes bytes;
  std::int64_t dx;  // where the head ends, from where it started
  std::int64_t dy;
};

TEST(EscpModel, CommandsMoveTheHeadByTheirPrintersUnits) {
  const Model P9 = Model::Pins9, P24 = Model::Pins24;
  const std::vector<Move> moves = {
      {"LF", P9, B({10}), 0, 360},
      {"LF", P24, B({10}), 0, 360},
      {"ESC 0 LF", P9, B({ESC, '0', 10}), 0, 270},
      {"ESC 1 LF", P9, B({ESC, '1', 10}), 0, 210},
      {"ESC 1 is no 24-pin command", P24, B({ESC, '1', 10}), 0, 360},
      {"ESC 3 24 LF", P9, B({ESC, '3', 24, 10}), 0, 240},
      {"ESC 3 24 LF", P24, B({ESC, '3', 24, 10}), 0, 288},
      {"ESC 3 1 ESC 2 LF", P9, B({ESC, '3', 1, ESC, '2', 10}), 0, 360},
      {"ESC A 12 LF", P9, B({ESC, 'A', 12, 10}), 0, 360},
      {"ESC A 12 LF", P24, B({ESC, 'A', 12, 10}), 0, 432},
      {"ESC + 60 LF", P24, B({ESC, '+', 60, 10}), 0, 360},
      {"ESC + takes its argument on 9 pins too", P9, B({ESC, '+', 'A', 10}), 0, 360},
      {"ESC J 36", P9, B({ESC, 'J', 36}), 0, 360},
      {"ESC J 36", P24, B({ESC, 'J', 36}), 0, 432},
      {"ESC J 36 ESC j 6", P9, B({ESC, 'J', 36, ESC, 'j', 6}), 0, 300},
      {"ESC f 1 2", P9, B({ESC, 'f', 1, 2}), 0, 720},
      {"VT without tabs", P9, B({11}), 0, 360},
      {"ESC B 2 5 NUL VT VT", P9, B({ESC, 'B', 2, 5, 0, 11, 11}), 0, 1800},
      {"ESC K 2 columns", P9, B({ESC, 'K', 2, 0, 1, 1}), 72, 0},
      {"ESC L 3 columns", P9, B({ESC, 'L', 3, 0, 1, 1, 1}), 54, 0},
      {"ESC Y 3 columns", P24, B({ESC, 'Y', 3, 0, 1, 1, 1}), 54, 0},
      {"ESC Z 3 columns", P9, B({ESC, 'Z', 3, 0, 1, 1, 1}), 27, 0},
      {"ESC ? K 1 reassigns ESC K", P9, B({ESC, '?', 'K', 1, ESC, 'K', 2, 0, 1, 1}), 36, 0},
      {"ESC * 0", P9, B({ESC, '*', 0, 1, 0, 1}), 36, 0},
      {"ESC * 1", P9, B({ESC, '*', 1, 1, 0, 1}), 18, 0},
      {"ESC * 2", P9, B({ESC, '*', 2, 1, 0, 1}), 18, 0},
      {"ESC * 3", P9, B({ESC, '*', 3, 1, 0, 1}), 9, 0},
      {"ESC * 4", P9, B({ESC, '*', 4, 1, 0, 1}), 27, 0},
      {"ESC * 5", P9, B({ESC, '*', 5, 1, 0, 1}), 30, 0},
      {"ESC * 6", P9, B({ESC, '*', 6, 1, 0, 1}), 24, 0},
      {"ESC * 7", P9, B({ESC, '*', 7, 1, 0, 1}), 15, 0},
      {"ESC * 0", P24, B({ESC, '*', 0, 1, 0, 1}), 36, 0},
      {"ESC * 32", P24, B({ESC, '*', 32, 1, 0, 1, 1, 1}), 36, 0},
      {"ESC * 33", P24, B({ESC, '*', 33, 1, 0, 1, 1, 1}), 18, 0},
      {"ESC * 38", P24, B({ESC, '*', 38, 1, 0, 1, 1, 1}), 24, 0},
      {"ESC * 39", P24, B({ESC, '*', 39, 1, 0, 1, 1, 1}), 12, 0},
      {"ESC * 40", P24, B({ESC, '*', 40, 2, 0, 1, 1, 1, 1, 1, 1}), 12, 0},
      {"ESC * 40 skipped whole on 9 pins", P9, B({ESC, '*', 40, 1, 0, 'A', 'B', 'C'}), 0, 0},
      {"ESC ^ 1 (nine pins)", P9, B({ESC, '^', 1, 2, 0, 1, 0x80, 1, 0x80}), 36, 0},
      {"text at 10 cpi", P9, Text("A"), 216, 0},
      {"ESC M text", P9, B({ESC, 'M', 'A'}), 180, 0},
      {"ESC g text", P24, B({ESC, 'g', 'A'}), 144, 0},
      {"SI text", P9, B({15, 'A'}), 126, 0},
      {"ESC M SI text", P9, B({ESC, 'M', 15, 'A'}), 108, 0},
      {"SI DC2 text", P9, B({15, 18, 'A'}), 216, 0},
      {"ESC W 1 text", P9, B({ESC, 'W', 1, 'A'}), 432, 0},
      {"SO text", P24, B({14, 'A'}), 432, 0},
      {"ESC ! 1 text", P9, B({ESC, '!', 1, 'A'}), 180, 0},
      {"text BS", P9, B({'A', 'B', 8}), 216, 0},
      {"text CR", P9, B({'A', 'B', 13}), 0, 0},
      {"ESC l 5 CR", P9, B({ESC, 'l', 5, 13}), 1080, 0},
      {"HT", P9, B({9}), 1728, 0},
      {"ESC D 5 NUL HT", P9, B({ESC, 'D', 5, 0, 9}), 1080, 0},
      {"ESC D 5 NUL ESC M HT: stops stay", P9, B({ESC, 'D', 5, 0, ESC, 'M', 9}), 1080, 0},
      {"ESC l 2 HT: tabs count from the margin", P9, B({ESC, 'l', 2, 9}), 432 + 1728, 0},
      {"ESC $ 60 0", P9, B({ESC, '$', 60, 0}), 2160, 0},
      {"ESC \\ 120 0", P9, B({ESC, '\\', 120, 0}), 2160, 0},
      {"ESC \\ 180 0", P24, B({ESC, '\\', 180, 0}), 2160, 0},
      {"ESC \\ back 24", P9, Text("AAAA") + B({ESC, '\\', 0xE8, 0xFF}), 864 - 24 * 18, 0},
      {"ESC f 0 3", P9, B({ESC, 'f', 0, 3}), 648, 0},
      {"text wraps at ESC Q", P9, B({ESC, 'Q', 2, 'A', 'B', 'C'}), 216, 360},
      {"unknown ESC ( U skipped by its length", P24, B({ESC, '(', 'U', 1, 0, 10, 'A'}), 216, 0},
      {"ESC & with one character", P9, B({ESC, '&', 0, 65, 65}) + Bytes(12, 'x') + Text("A"), 216, 0},
      {"ESC & with one character", P24, B({ESC, '&', 0, 65, 65, 0, 2, 0}) + Bytes(6, 'x') + Text("A"), 216, 0},
      {"ESC . run-length raster skipped", P24, B({ESC, '.', 1, 10, 10, 1, 16, 0, 0xFF, 'x', 'A'}), 216, 0},
      {"ESC E ESC x 1 text", P24, B({ESC, 'E', ESC, 'x', 1, 'A'}), 216, 0},
      {"unknown ESC y: the letter only", P9, B({ESC, 'y', 'A'}), 216, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.what) + (m.model == Model::Pins24 ? " (24 pins)" : " (9 pins)"));
    const escp::Printer p = Fed(m.bytes, m.model);
    EXPECT_EQ(p.x, m.dx);
    EXPECT_EQ(p.pos, m.dy);
    EXPECT_TRUE(p.pending.empty());
  }
}

// ---------------------------------------------------------------- paper

// One dot at the head (ESC K with the top pin), then CR LF.
const Bytes kMarkLine = B({ESC, 'K', 1, 0, 0x80, 13, 10});

// Where each line's dot landed, measured down the paper: sheet * height + y.
std::vector<std::int64_t> MarkPositions(const escp::Printout& out) {
  std::vector<std::int64_t> at;
  for (std::size_t page = 0; page < out.pages.size(); ++page) {
    for (const escp::Dot& d : out.pages[page].dots) at.push_back(std::int64_t(page) * out.sheet.height + d.y);
  }
  return at;
}

TEST(EscpPaper, SixtySixSixthsOfAnInchFillElevenInchesExactly) {
  struct Case {
    const char* what;
    Model model;
    Paper paper;
    Bytes prefix;
  };
  const std::vector<Case> cases = {
      {"letter sheets, default spacing", Model::Pins9, Paper::Letter, {}},
      {"letter sheets, ESC 3 36", Model::Pins9, Paper::Letter, B({ESC, '3', 36})},
      {"letter sheets, ESC A 12", Model::Pins9, Paper::Letter, B({ESC, 'A', 12})},
      {"letter sheets, 24 pins ESC 3 30", Model::Pins24, Paper::Letter, B({ESC, '3', 30})},
      {"letter sheets, 24 pins ESC A 10", Model::Pins24, Paper::Letter, B({ESC, 'A', 10})},
      {"letter sheets, 24 pins ESC + 60", Model::Pins24, Paper::Letter, B({ESC, '+', 60})},
      {"fanfold, ESC C 66", Model::Pins9, Paper::Fanfold12, B({ESC, 'C', 66})},
      {"fanfold, ESC C 0 11", Model::Pins24, Paper::Fanfold12, B({ESC, 'C', 0, 11})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    escp::Printer p = Fed(c.prefix + Repeat(kMarkLine, 66), c.model, c.paper);
    EXPECT_EQ(p.pos, 11 * kInch);
    EXPECT_EQ(p.pos, p.form_top) << "the 67th line is the first of the next page";
    escp::Feed(p, kMarkLine);
    const escp::Printout out = escp::Finish(p);
    const std::vector<std::int64_t> at = MarkPositions(out);
    ASSERT_EQ(at.size(), 67u);
    EXPECT_EQ(at[65], 65 * 360);
    if (c.paper == Paper::Letter) {
      ASSERT_EQ(out.pages.size(), 2u);
      EXPECT_EQ(out.pages[0].dots.size(), 66u);
      EXPECT_EQ(out.pages[1].dots[0].y, 0);
    } else {
      EXPECT_EQ(at[66], 11 * kInch);  // the form is 11 inches on 12-inch paper
    }
  }
}

TEST(EscpPaper, PerforationSkipAndPageLength) {
  struct Case {
    const char* what;
    Bytes prefix;
    int lines;
    std::vector<std::pair<int, std::int64_t>> expect;  // line, position down the paper
  };
  const std::int64_t L = 360, page = 12 * kInch;
  const std::vector<Case> cases = {
      {"no skip: lines run on over the fold", {}, 80, {{71, 71 * L}, {72, page}, {79, 79 * L}}},
      {"ESC N 6 skips 6 lines at the fold", B({ESC, 'N', 6}), 80, {{65, 65 * L}, {66, page}, {67, page + L}}},
      {"ESC O cancels the skip", B({ESC, 'N', 6, ESC, 'O'}), 80, {{66, 66 * L}, {72, page}}},
      {"ESC C cancels the skip", B({ESC, 'N', 6, ESC, 'C', 72}), 80, {{66, 66 * L}, {72, page}}},
      {"ESC N counts the spacing it was given in",
       B({ESC, '0', ESC, 'N', 8, ESC, '2'}),
       70,
       {{65, 65 * L}, {66, page}}},
      {"ESC N 0 and a skip of the whole page are ignored",
       B({ESC, 'N', 0, ESC, 'N', 72}),
       80,
       {{66, 66 * L}, {72, page}}},
      {"ESC C makes the current line the top of form",
       Repeat(B({10}), 5) + B({ESC, 'C', 12, ESC, 'N', 2}),
       12,
       {{0, 5 * L}, {9, 14 * L}, {10, 17 * L}, {11, 18 * L}}},
      {"ESC C 0 n sets inches", B({ESC, 'C', 0, 2, ESC, 'N', 2}), 12, {{9, 9 * L}, {10, 12 * L}}},
      {"ESC @ makes the current line the top of form and resets the form",
       Repeat(B({10}), 3) + B({ESC, 'C', 0, 1, ESC, '@', ESC, 'N', 6}),
       70,
       {{0, 3 * L}, {65, 68 * L}, {66, 3 * L + page}}},
      {"FF goes to the next top of form", B({ESC, 'C', 0, 3}) + kMarkLine + B({12}), 1, {{0, 0}, {1, 3 * kInch}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const escp::Printout out =
        escp::Interpret(c.prefix + Repeat(kMarkLine, c.lines), escp::DefaultSetup(Model::Pins9, Paper::Fanfold12));
    const std::vector<std::int64_t> at = MarkPositions(out);
    for (const auto& [line, where] : c.expect) {
      ASSERT_LT(std::size_t(line), at.size());
      EXPECT_EQ(at[std::size_t(line)], where) << "line " << line;
    }
  }
}

TEST(EscpPaper, SingleSheetsEndAtTheirBottomAndDropTheEmptyLastSheet) {
  // A4 is 25257 units: 70 lines fit, the 71st starts a new sheet. A band
  // struck on the last line loses the pins below the edge; on fanfold they
  // go on over the fold.
  const Bytes band = B({ESC, 'K', 1, 0, 0xFF});
  const Bytes stream = Repeat(B({10}), 70) + band + B({10}) + kMarkLine + B({12, 13, 10});
  const escp::Printout a4 = escp::Interpret(stream, escp::DefaultSetup(Model::Pins9, Paper::A4));
  ASSERT_EQ(a4.pages.size(), 2u) << "the FF and CR LF after the last mark make no third sheet";
  ASSERT_EQ(a4.pages[0].dots.size(), 2u);
  EXPECT_EQ(a4.pages[0].dots[1].y, 70 * 360 + 30);
  EXPECT_EQ(a4.pages[1].dots[0].y, 0);

  const escp::Printout fanfold = escp::Interpret(stream, escp::DefaultSetup(Model::Pins9, Paper::Fanfold12));
  ASSERT_EQ(fanfold.pages.size(), 1u);
  EXPECT_EQ(fanfold.pages[0].dots.size(), 9u);

  EXPECT_TRUE(escp::Interpret(Repeat(B({10, 12}), 5), escp::DefaultSetup(Model::Pins24)).pages.empty());
  // A blank sheet between two printed ones stays.
  const escp::Printout gap = escp::Interpret(kMarkLine + B({12, 12}) + kMarkLine, escp::DefaultSetup(Model::Pins9));
  ASSERT_EQ(gap.pages.size(), 3u);
  EXPECT_TRUE(gap.pages[1].dots.empty());
}

// ---------------------------------------------------------------- rasters

TEST(EscpRaster, BitImageColumnsLandOnTheirDots) {
  // ESC L: 120 columns an inch, pins 1/72 inch apart, bit 7 the top pin.
  const Bytes l = B({ESC, 'L', 6, 0, 0x80, 0x41, 0x22, 0x14, 0x08, 0xFF});
  const escp::Printout nine = escp::Interpret(l, escp::DefaultSetup(Model::Pins9));
  ASSERT_EQ(nine.pages.size(), 1u);
  EXPECT_EQ(Window(escp::RenderPage(nine, nine.pages[0], {120, 72, escp::DotShape::Cell}), 0, 0, 7, 9),
            "#....#.\n"
            ".#...#.\n"
            "..#..#.\n"
            "...#.#.\n"
            "....##.\n"
            "...#.#.\n"
            "..#..#.\n"
            ".#...#.\n"
            ".......\n");
  // On 24 pins ESC L uses every third pin, 1/60 inch apart.
  const escp::Printout lq = escp::Interpret(l, escp::DefaultSetup(Model::Pins24));
  const escp::Raster r24 = escp::RenderPage(lq, lq.pages[0], {120, 60, escp::DotShape::Cell});
  EXPECT_EQ(Window(r24, 0, 0, 2, 3), "#.\n.#\n..\n");

  // Round dots of 0.33 mm at 360 dpi: neighbours 1/120 inch apart overlap,
  // pins 1/72 inch apart just touch.
  const Bytes dots = B({ESC, '$', 1, 0, ESC, 'J', 3, ESC, 'L', 2, 0, 0x80, 0xC0});
  const escp::Printout round = escp::Interpret(dots, escp::DefaultSetup(Model::Pins9));
  EXPECT_EQ(Window(escp::RenderPage(round, round.pages[0]), 3, 2, 11, 12),
            "...........\n"
            "..######...\n"
            ".########..\n"
            ".########..\n"
            ".########..\n"
            "..######...\n"
            ".....###...\n"
            "....#####..\n"
            "....#####..\n"
            "....#####..\n"
            ".....###...\n"
            "...........\n");
}

TEST(EscpRaster, Esc40LeavesOutADotWhosePinFiredInTheColumnBefore) {
  // Pin 1 asked for in every column, pin 2 in columns 1 and 3 and pin 3 in
  // columns 0, 2 and 3.
  const Bytes columns = B({ESC, '*', 40, 5, 0, 0xA0, 0, 0, 0xC0, 0, 0, 0xA0, 0, 0, 0xE0, 0, 0, 0x80, 0, 0});
  auto render = [&](bool rule) {
    escp::Setup setup = escp::DefaultSetup(Model::Pins24);
    setup.adjacent_dot_rule = rule;
    const escp::Printout out = escp::Interpret(columns, setup);
    return Window(escp::RenderPage(out, out.pages[0], {360, 180, escp::DotShape::Cell}), 0, 0, 6, 3);
  };
  EXPECT_EQ(render(false),
            "#####.\n"
            ".#.#..\n"
            "#.##..\n");
  EXPECT_EQ(render(true),
            "#.#.#.\n"
            ".#.#..\n"
            "#.#...\n");
  EXPECT_TRUE(escp::DefaultSetup(Model::Pins24).adjacent_dot_rule);
  EXPECT_FALSE(escp::DefaultSetup(Model::Pins9).adjacent_dot_rule);
}

// Every pixel of the rectangle is ink.
bool Solid(const escp::Raster& r, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!r.Ink(x, y)) return false;
    }
  }
  return true;
}

TEST(EscpRaster, SolidAreasStaySolidWithDotsOfRealSize) {
  // 24 pins, ESC * 40 with the adjacent dot rule: every other column is
  // struck, yet the 0.2 mm dots close up at 360 and 720 dpi.
  const Bytes lq = B({ESC, 'J', 10, ESC, '$', 1, 0, ESC, '*', 40, 120, 0}) + Bytes(360, 0xFF);
  const escp::Printout out24 = escp::Interpret(lq, escp::DefaultSetup(Model::Pins24));
  const escp::Raster at360 = escp::RenderPage(out24, out24.pages[0], {360, 360});
  EXPECT_TRUE(Solid(at360, 6 + 2, 20 + 2, 6 + 116, 20 + 44));
  const escp::Raster at720 = escp::RenderPage(out24, out24.pages[0], {720, 720});
  EXPECT_TRUE(Solid(at720, 12 + 3, 40 + 3, 12 + 236, 40 + 90));

  // 9 pins, a band struck twice 1/216 inch apart as the poster does: the
  // 0.3 mm dots leave no gap between the pin rows or between bands.
  const Bytes strike = B({ESC, '$', 1, 0, ESC, 'L', 60, 0}) + Bytes(60, 0xFF) + B({13, 10});
  const Bytes band = B({ESC, '3', 1}) + strike + B({ESC, '3', 23}) + strike;
  const Bytes poster = B({ESC, 'J', 10}) + Repeat(band, 3);
  const escp::Printout out9 = escp::Interpret(poster, escp::DefaultSetup(Model::Pins9));
  for (const int dpi : {360, 720}) {
    SCOPED_TRACE(dpi);
    const int k = dpi / 360;  // pixels of 1/360 inch
    const escp::Raster r9 = escp::RenderPage(out9, out9.pages[0], {dpi, dpi});
    EXPECT_TRUE(Solid(r9, k * 9, k * 19, k * 182, k * 130));
  }
  // Struck once, the pin rows 1/72 inch apart show pinholes between the dots.
  const escp::Printout once = escp::Interpret(B({ESC, 'J', 10}) + strike, escp::DefaultSetup(Model::Pins9));
  EXPECT_FALSE(Solid(escp::RenderPage(once, once.pages[0], {720, 720}), 10, 40, 100, 90));
}

// The ink's bounding box on a raster: x0, y0, x1, y1 (inclusive).
std::array<int, 4> InkBox(const escp::Raster& r) {
  std::array<int, 4> box{r.width, r.height, -1, -1};
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (!r.Ink(x, y)) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST(EscpRaster, CrispSquaresCloseUpWhereRoundDotsLeavePinholesAndKeepTheirSize) {
  // 9 pins struck once: pin rows 1/72 inch apart, wider than a dot, and
  // columns 1/120 inch apart. Round dots leave pinholes; squares of the grid
  // close up, and their ink ends half a step outside the outermost dots,
  // within a dot of where the round dots end.
  const Bytes strike = B({ESC, 'J', 10, ESC, '$', 1, 0, ESC, 'L', 60, 0}) + Bytes(60, 0xFF) + B({13, 10});
  const escp::Printout out = escp::Interpret(strike, escp::DefaultSetup(Model::Pins9));
  const escp::Raster round = escp::RenderPage(out, out.pages[0], {720, 720, escp::DotShape::Round});
  const escp::Raster square = escp::RenderPage(out, out.pages[0], {720, 720, escp::DotShape::Square});
  EXPECT_FALSE(Solid(round, 10, 40, 100, 90));
  const std::array<int, 4> r = InkBox(round), s = InkBox(square);
  // Units of 1/2160 inch, 3 to a pixel: dot centres from x = 36 (ESC $ 1)
  // to 36 + 59 * 18 and from y = 100 (ESC J 10) to 100 + 7 * 30; each square
  // reaches half a step (9 across, 15 down) to either side, and a pixel is
  // ink when its sampling point (3 units apart) lies in a square.
  const auto first = [](int from) { return (from + 2) / 3; };
  const auto last = [](int to) { return (to + 2) / 3 - 1; };
  EXPECT_EQ(s, (std::array<int, 4>{first(36 - 9), first(100 - 15), last(36 + 59 * 18 + 9), last(100 + 210 + 15)}));
  EXPECT_TRUE(Solid(square, s[0], s[1], s[2], s[3]));
  const int dot = out.dot_diameter / 3;  // in pixels
  for (int k = 0; k < 4; ++k) EXPECT_LE(std::abs(r[std::size_t(k)] - s[std::size_t(k)]), dot) << k;

  // A lone dot is a square of the dot's size.
  const escp::Printout lone = escp::Interpret(B({ESC, 'J', 10, ESC, '$', 1, 0, ESC, 'L', 1, 0, 0x80}),
                                              escp::DefaultSetup(Model::Pins9));
  const std::array<int, 4> one = InkBox(escp::RenderPage(lone, lone.pages[0], {720, 720, escp::DotShape::Square}));
  EXPECT_NEAR(one[2] - one[0] + 1, lone.dot_diameter / 3, 1);
  EXPECT_NEAR(one[3] - one[1] + 1, lone.dot_diameter / 3, 1);
}

// ---------------------------------------------------------------- streams cut short

std::vector<std::int64_t> Flat(const escp::Printout& out) {
  std::vector<std::int64_t> all;
  for (std::size_t p = 0; p < out.pages.size(); ++p) {
    for (const escp::Dot& d : out.pages[p].dots) all.push_back((std::int64_t(p) * out.sheet.height + d.y) * 100000 + d.x);
  }
  return all;
}

TEST(EscpModel, AStreamCutShortNeverReadsPastItsEnd) {
  const Bytes stream = B({ESC, '@', ESC, 'l', 2, ESC, 'D', 4, 9, 0, 9}) + Text("Hi") +
                       B({ESC, 'L', 4, 0, 0xFF, 0x81, 0x42, 0x24, 13, 10}) +
                       B({ESC, '*', 39, 2, 0, 1, 2, 3, 4, 5, 6}) + B({ESC, '(', 'U', 1, 0, 10}) +
                       B({ESC, '^', 0, 1, 0, 0xFF, 0x80}) + B({ESC, 'C', 0, 5, ESC, 'J', 30}) + Text("x") +
                       B({ESC, '&', 0, 65, 65}) + Bytes(12, 1) + B({ESC, '.', 1, 10, 10, 1, 16, 0, 0xFE, 7, 12}) +
                       Text("y");
  for (const Model model : {Model::Pins9, Model::Pins24}) {
    const escp::Setup setup = escp::DefaultSetup(model);
    const std::vector<std::int64_t> whole = Flat(escp::Interpret(stream, setup));
    for (std::size_t n = 0; n <= stream.size(); ++n) {
      SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
      // Bytes beyond the cut that would print plenty if they were read.
      Bytes buffer(stream.begin(), stream.begin() + std::ptrdiff_t(n));
      buffer.resize(n + 64, 0xFF);
      const std::vector<std::int64_t> part = Flat(escp::Interpret(std::span(buffer.data(), n), setup));
      ASSERT_LE(part.size(), whole.size());
      ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
      // Fed in two pieces, the stream prints as it does whole.
      escp::Printer p = escp::PowerOn(setup);
      escp::Feed(p, std::span(stream.data(), n));
      escp::Feed(p, std::span(stream.data() + n, stream.size() - n));
      ASSERT_EQ(Flat(escp::Finish(p)), whole);
    }
  }
  // An image whose columns never all arrive prints nothing of it.
  EXPECT_TRUE(escp::Interpret(B({ESC, 'L', 4, 0, 0xFF, 0xFF}), escp::DefaultSetup(Model::Pins9)).pages.empty());
}

// ---------------------------------------------------------------- Ghostscript

struct Gray {
  escp::Raster raster;
  bool ok = false;
};

// A one-bit PNG read back: dark pixels are ink.
Gray ReadPng(const std::filesystem::path& file) {
  Gray g;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return g;
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return g;
  g.raster = escp::BlankRaster(int(image.width), int(image.height));
  for (int y = 0; y < g.raster.height; ++y) {
    for (int x = 0; x < g.raster.width; ++x) {
      if (pixels[std::size_t(y) * image.width + std::size_t(x)] < 128) g.raster.Set(x, y);
    }
  }
  g.ok = true;
  return g;
}

bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

bool Gs(const std::string& device_and_resolution, const std::filesystem::path& out, const std::filesystem::path& ps) {
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device_and_resolution + " -sOutputFile='" +
                              out.string() + "' '" + ps.string() + "' > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A letter page of shapes: a frame, bars, a checkerboard, a triangle, a
// ring and lettering. `origin` moves the drawing by whole points, to lay
// the page on the raster as a printer device with margins does.
std::string TestPage(double origin_x, double origin_y) {
  return "%!PS\n<< /PageSize [612 792] >> setpagedevice\n" + std::to_string(origin_x) + " " +
         std::to_string(origin_y) +
         " translate\n"
         "newpath 60 60 moveto 552 60 lineto 552 732 lineto 60 732 lineto closepath\n"
         "70 70 moveto 70 722 lineto 542 722 lineto 542 70 lineto closepath fill\n"
         "0 1 9 { /i exch def 100 i 30 mul add 600 i 1 add 2 mul 80 rectfill } for\n"
         "0 1 15 { /i exch def 0 1 15 { /j exch def i j add 2 mod 0 eq "
         "{ 100 i 12 mul add 300 j 12 mul add 12 12 rectfill } if } for } for\n"
         "newpath 320 120 moveto 520 130 lineto 420 280 lineto closepath fill\n"
         "12 setlinewidth newpath 430 420 70 0 360 arc stroke\n"
         "/Helvetica findfont 40 scalefont setfont 110 500 moveto (ZIMBELO) show\n"
         "showpage\n";
}

TEST(EscpGhostscript, ItsPrinterStreamsPrintItsOwnPicture) {
  if (!HaveGhostscript()) {
    if (testing_support::InCi()) FAIL() << "Ghostscript (gs) is not installed (CI=true: a test that cannot run fails)";
    GTEST_SKIP() << "Ghostscript (gs) is not installed";
  }
  struct Case {
    const char* device;
    const char* resolution;
    int x_dpi, y_dpi;
    Model model;
    // Where the device's raster starts on the page, in points: epson's
    // margins of 0.25 and 0.4 inch, the left one taken at its built-in 240
    // dpi as 60 pixels whatever the resolution; eps9high's 0.2 inch.
    double origin_x, origin_y;
    double missing_share;  // ink of gs's own picture that its stream may leave out
  };
  const std::vector<Case> cases = {
      {"epson", "-r60x72", 60, 72, Model::Pins9, -72.0, 28.8, 0.0},
      {"epson", "-r120x72", 120, 72, Model::Pins9, -36.0, 28.8, 0.0},
      {"epson", "-r240x72", 240, 72, Model::Pins9, -18.0, 28.8, 0.0},
      {"eps9high", "-r240x216", 240, 216, Model::Pins9, -14.4, 0.0, 0.0},
      // lq850 (ESC + 1, ESC * 40) clears the last but one dot of every run
      // of dots in its stream, for printers that cannot fire a pin twice.
      {"lq850", "-r360x360", 360, 360, Model::Pins24, 0.0, 0.0, 0.03},
  };
  const testing_support::TempDir tmp;
  const std::filesystem::path failures = std::filesystem::path(ZIMBELO_BINARY_DIR) / "test-output" / "escp";
  const std::filesystem::path page_ps = tmp.path / "page.ps";
  testing_support::WriteFile(page_ps, TestPage(0, 0));
  for (const Case& c : cases) {
    const std::string name = std::string(c.device) + c.resolution;
    SCOPED_TRACE(name);
    const std::filesystem::path prn = tmp.path / (name + ".prn"), ref = tmp.path / (name + ".png");
    const std::filesystem::path shifted_ps = tmp.path / (name + ".ps");
    testing_support::WriteFile(shifted_ps, TestPage(c.origin_x, c.origin_y));
    ASSERT_TRUE(Gs(std::string(c.device) + " " + c.resolution, prn, page_ps));
    ASSERT_TRUE(Gs(std::string("pngmono ") + c.resolution, ref, shifted_ps));
    const Gray reference = ReadPng(ref);
    ASSERT_TRUE(reference.ok);

    const std::string bytes = testing_support::ReadFile(prn);
    escp::Setup setup = escp::DefaultSetup(c.model, Paper::Letter);
    setup.adjacent_dot_rule = false;  // the reference has every pixel
    const escp::Printout out = escp::Interpret(Bytes(bytes.begin(), bytes.end()), setup);
    ASSERT_FALSE(out.pages.empty());
    EXPECT_EQ(out.pages.size(), 1u);
    const escp::Raster ours = escp::RenderPage(out, out.pages[0], {c.x_dpi, c.y_dpi, escp::DotShape::Cell});

    std::int64_t ink = 0, extra = 0, missing = 0;
    const int w = std::min(ours.width, reference.raster.width), h = std::min(ours.height, reference.raster.height);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool want = reference.raster.Ink(x, y), got = ours.Ink(x, y);
        ink += want;
        extra += got && !want;
        missing += want && !got;
      }
    }
    EXPECT_GT(ink, 10000);
    const bool close = extra <= ink / 10000 && double(missing) <= double(ink) * c.missing_share + double(ink) / 10000;
    if (!close) {
      std::error_code ec;
      std::filesystem::create_directories(failures, ec);
      std::string error;
      std::filesystem::copy_file(ref, failures / (name + ".png"), std::filesystem::copy_options::overwrite_existing,
                                 ec);
      platform::WriteSheetPng(ours, c.x_dpi, c.y_dpi, failures / (name + "-ACTUAL.png"), error);
      ADD_FAILURE() << extra << " pixels of ink too many and " << missing << " missing of " << ink << "; compare "
                    << (failures / (name + ".png")).string() << " with its -ACTUAL.png";
    }
  }
}

// ---------------------------------------------------------------- preview files

TEST(EscpPreview, EachRunGetsTheNextNumberAndItsFiles) {
  const testing_support::TempDir tmp;
  const std::filesystem::path dir = tmp.path / "druck";
  const Bytes run = B({ESC, 'O', ESC, '3', 24, ESC, '*', 40, 3, 0}) + Bytes(9, 0xFF) + B({13, 10}) + Text("Karte");
  std::string error;
  ASSERT_TRUE(platform::WritePreview(run, Model::Pins24, dir, error)) << error;
  EXPECT_EQ(testing_support::ReadFile(dir / "0001.prn"), std::string(run.begin(), run.end()));
  const Gray png = ReadPng(dir / "0001-1.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.raster.width, 2977);  // A4 at 360 dpi
  EXPECT_EQ(png.raster.height, 4210);
  EXPECT_GT(escp::InkCount(png.raster), 0);
  const std::string pdf = testing_support::ReadFile(dir / "0001.pdf");
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.2"), std::string::npos) << "A4 is 595.3 x 841.9 points";

  testing_support::WriteFile(dir / "0041-2.png", "");
  platform::PreviewFiles files;
  ASSERT_TRUE(platform::WritePreview(run + B({12}) + Text("two"), escp::DefaultSetup(Model::Pins9), dir, error, files));
  EXPECT_EQ(files.number, 42);
  EXPECT_EQ(files.pngs.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "0042-2.png"));
  EXPECT_GT(files.first_page_reduced.width, 0);

  // Nothing on paper: the bytes are kept, no picture is made.
  ASSERT_TRUE(platform::WritePreview(B({ESC, 'O', 13, 10, 12}), escp::DefaultSetup(Model::Pins9), dir, error, files));
  EXPECT_EQ(files.number, 43);
  EXPECT_TRUE(files.pdf.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "0043.prn"));
  EXPECT_FALSE(std::filesystem::exists(dir / "0043-1.png"));

  testing_support::WriteFile(tmp.path / "file", "");
  EXPECT_FALSE(platform::WritePreview(run, Model::Pins9, tmp.path / "file" / "druck", error));
  EXPECT_NE(error.find("file"), std::string::npos);
}

TEST(EscpPreview, TheSheetReducedForTheScreenKeepsItsShapeAndItsGrey) {
  escp::Raster page = escp::BlankRaster(2977, 4210);
  // Left half solid, right half a fine checkerboard.
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (x < page.width / 2 || (x + y) % 2 == 0) page.Set(x, y);
    }
  }
  const escp::Raster small = escp::ReduceForScreen(page, 360, 360);
  ASSERT_LE(small.width + 2, escp::kPreviewWidth);
  ASSERT_LE(small.height + 2, escp::kPreviewHeight);
  EXPECT_EQ(small.height, escp::kPreviewHeight - 2);
  // On pixels 45/29 times as tall as wide, an A4 sheet is about 1.1 times
  // as many pixels across as down.
  EXPECT_NEAR(double(small.width) / small.height, 210.0 / 297.0 * 45.0 / 29.0, 0.01);
  std::int64_t left = 0, right = 0;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) (x < small.width / 2 ? left : right) += small.Ink(x, y);
  }
  const double half = double(small.height) * (small.width / 2);
  EXPECT_GT(left, half * 0.99);
  EXPECT_NEAR(right / half, 0.5, 0.05);
}

}  // namespace
