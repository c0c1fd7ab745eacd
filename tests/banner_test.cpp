// SPDX-License-Identifier: GPL-3.0-or-later
// Banners read back through the printer model on fanfold paper: the dots
// on paper are the composed strip, row for row across every perforation;
// the letters come in order, at their size, turned so that their tops face
// the right edge; the frame and the end pictures; the run's discipline;
// the preview of continuous paper; and zimbelo-banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "escp/writers.hpp"
#include "platform/printer_channel.hpp"
#include "printing/banner.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using platform::PrinterPins;

constexpr int kInch = escp::kUnitsPerInch;

// A font of 8 rows: 'A' inks the top half, 'B' the bottom half, 'C' every
// row, each with a blank column after its ink; ' ' is blank.
struct Glyph {
  char code;
  int ink_columns;
  int first_row, last_row;
};
constexpr Glyph kGlyphs[] = {{'A', 4, 0, 3}, {'B', 6, 4, 7}, {'C', 3, 0, 7}};

printing::BannerFont TestFont() {
  printing::BannerFont font;
  font.height = 8;
  font.row_bytes = 1;
  font.records.assign(256 * 8, 0);
  for (const Glyph& g : kGlyphs) {
    font.widths[std::size_t(g.code)] = g.ink_columns + 1;
    for (int row = g.first_row; row <= g.last_row; ++row) {
      font.records[std::size_t(g.code) * 8 + std::size_t(row)] = std::uint8_t(0xFF << (8 - g.ink_columns));
    }
  }
  font.widths[' '] = 2;
  return font;
}

const Glyph& GlyphOf(char c) { return *std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [&](const Glyph& g) { return g.code == c; }); }

constexpr char kText[] = "ABCABCABCABCABCABCAB";  // 20 letters, some 60 inches

struct Grid {
  PrinterPins pins;
  int column_units, row_units;  // of the composed strip
  int printed_every;            // rows: every third on 9 pins
  escp::Model model;
};
void PrintTo(const Grid& g, std::ostream* os) { *os << (g.pins == PrinterPins::Nine ? "9 pins" : "24 pins"); }
const Grid kGrids[] = {{PrinterPins::Nine, kInch / 120, kInch / 216, 3, escp::Model::Pins9},
                       {PrinterPins::TwentyFour, kInch / 180, kInch / 180, 1, escp::Model::Pins24}};

struct PrintedRun {
  std::vector<Bytes> pieces;
  escp::Printout printout;
  // Every dot of the strip, its height counted down the paper from the top
  // of the first sheet.
  std::vector<std::pair<std::int64_t, std::int32_t>> dots;  // (down, across)
};

class Banners : public ::testing::TestWithParam<Grid> {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      run.pieces.emplace_back(piece.begin(), piece.end());
      return platform::ErrorCode::None;
    });
  }
  void TearDown() override { platform::UsePrinterDouble({}); }

  printing::Banner Print(const printing::BannerOptions& given, const char* text = kText) {
    printing::BannerOptions options = given;
    options.pins = GetParam().pins;
    const auto banner = printing::ComposeBanner(text, TestFont(), options);
    EXPECT_TRUE(banner.has_value());
    run = {};
    EXPECT_EQ(testing_support::CodeRaisedBy([&] { printing::PrintBanner(*banner); }), platform::ErrorCode::None);
    Bytes all;
    for (const Bytes& p : run.pieces) all.insert(all.end(), p.begin(), p.end());
    run.printout = escp::Interpret(all, escp::DefaultSetup(GetParam().model, escp::Paper::Fanfold12));
    for (std::size_t p = 0; p < run.printout.pages.size(); ++p) {
      for (const escp::Dot& d : run.printout.pages[p].dots) {
        run.dots.emplace_back(std::int64_t(p) * run.printout.sheet.height + d.y, d.x);
      }
    }
    return *banner;
  }

  PrintedRun run;
};

TEST_P(Banners, ThePaperCarriesTheComposedStripRowForRowAcrossEveryPerforation) {
  const Grid& g = GetParam();
  const printing::Banner banner = Print({}, "ABCABCABCA");
  ASSERT_GE(run.printout.pages.size(), 3u) << "the banner must cross perforations";
  // The dots expected: every ink pixel of the strip on a struck row.
  std::vector<std::pair<std::int64_t, std::int32_t>> expected;
  for (int r = 0; r < banner.dots.height; r += g.printed_every) {
    for (int c = 0; c < banner.dots.width; ++c) {
      if (banner.dots.At(c, r)) expected.emplace_back(std::int64_t(r) * g.row_units, c * g.column_units);
    }
  }
  std::vector<std::pair<std::int64_t, std::int32_t>> got = run.dots;
  std::sort(got.begin(), got.end());  // expected is sorted already
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "a dot row lost, doubled or moved";
  // The run: ESC "O" first, one line spacing for every band, the only form
  // feed at the end.
  EXPECT_EQ(run.pieces.front(), (Bytes{27, 'O'}));
  EXPECT_EQ(run.pieces.back(), (Bytes{12}));
  for (std::size_t i = 1; i + 1 < run.pieces.size(); ++i) {
    const Bytes& p = run.pieces[i];
    if (p.size() == 3) {
      EXPECT_EQ(p, (Bytes{27, '3', 24})) << "piece " << i;
    } else {
      ASSERT_GT(p.size(), 5u) << "piece " << i;
      EXPECT_EQ(p[0], 27);
      EXPECT_EQ(p[1], '*');
      EXPECT_EQ(p[p.size() - 2], 13);
      EXPECT_EQ(p.back(), 10);
    }
  }
}

TEST_P(Banners, LettersComeInOrderAtTheirSizeWithTheirTopsTowardsTheRightEdge) {
  const Grid& g = GetParam();
  Print({});
  // One font row is an inch across (8 rows on 8 inches); one font column
  // 1/1.25 of that down the paper; the text begins half an inch down.
  const double row_inch = 1.0, column_inch = row_inch / 1.25, lead = 0.5;
  // Cut the dots into letters at the blank column between them.
  std::map<std::int64_t, std::pair<std::int32_t, std::int32_t>> across_of_row;  // row -> (min, max) across
  for (const auto& [down, across] : run.dots) {
    auto [it, fresh] = across_of_row.try_emplace(down, across, across);
    it->second.first = std::min(it->second.first, across);
    it->second.second = std::max(it->second.second, across);
  }
  struct Letter {
    double top, bottom, left, right;  // inches: down the paper, across
  };
  std::vector<Letter> letters;
  std::int64_t last = -kInch;
  const double gap = column_inch / 2 * kInch;
  for (const auto& [down, range] : across_of_row) {
    if (down - last > gap) letters.push_back({double(down) / kInch, 0, 8, 0});
    Letter& l = letters.back();
    l.bottom = double(down) / kInch;
    l.left = std::min(l.left, double(range.first) / kInch);
    l.right = std::max(l.right, double(range.second) / kInch);
    last = down;
  }
  ASSERT_EQ(letters.size(), std::string(kText).size());
  const double dot_down = double(g.row_units * g.printed_every) / kInch, dot_across = double(g.column_units) / kInch;
  int start = 0;  // font columns
  for (std::size_t k = 0; k < letters.size(); ++k) {
    SCOPED_TRACE(std::string("letter ") + std::to_string(k) + " " + kText[k]);
    const Glyph& glyph = GlyphOf(kText[k]);
    EXPECT_NEAR(letters[k].top, lead + start * column_inch, dot_down + 1e-9);
    EXPECT_NEAR(letters[k].bottom - letters[k].top + dot_down, glyph.ink_columns * column_inch, 2 * dot_down);
    // Font row 0 is at the right edge, 8 inches across.
    EXPECT_NEAR(letters[k].right + dot_across, 8 - glyph.first_row * row_inch, dot_across + 1e-9);
    EXPECT_NEAR(letters[k].left, 8 - (glyph.last_row + 1) * row_inch, dot_across + 1e-9);
    start += glyph.ink_columns + 1;
  }
}

TEST_P(Banners, TheFrameRunsAlongBothEdgesAndThePicturesStandAtBothEndsTurnedLikeTheLetters) {
  const Grid& g = GetParam();
  // A picture inked only in its top left quarter.
  printing::CardPicture picture{88, 52, std::vector<std::uint8_t>(88 * 52, 0)};
  for (int v = 0; v < 13; ++v) {
    for (int u = 0; u < 22; ++u) picture.ink[std::size_t(v) * 88 + std::size_t(u)] = 1;
  }
  printing::BannerOptions options;
  options.frame = true;
  options.end_picture = picture;
  const printing::Banner banner = Print(options, "C");
  const printing::BannerLayout& l = banner.layout;
  const int frame_columns = kInch / 10 / g.column_units;
  // Every struck row has both frame lines, whole.
  std::map<std::int64_t, std::set<std::int32_t>> rows;
  for (const auto& [down, across] : run.dots) rows[down].insert(across / g.column_units);
  EXPECT_EQ(int(rows.size()), (banner.dots.height + g.printed_every - 1) / g.printed_every);
  for (const auto& [down, columns] : rows) {
    for (int c = 0; c < frame_columns; ++c) {
      ASSERT_TRUE(columns.contains(c) && columns.contains(8 * kInch / g.column_units - 1 - c)) << down;
    }
  }
  // The letters keep clear of the frame.
  EXPECT_EQ(l.first_column, 2 * frame_columns);
  EXPECT_EQ(l.letters_across, 8 * kInch / g.column_units - 4 * frame_columns);
  // The pictures: their top left quarter lies at the right (their top) and
  // the start (their left) of their stretch, before and after the text.
  const double picture_inches = 88 * (l.letters_across * double(g.column_units) / kInch / 52) / 1.25;
  for (const double from : {0.5, 0.5 + picture_inches + 0.5 + double(l.text_rows) * g.row_units / kInch + 0.5}) {
    SCOPED_TRACE(from);
    double top = 1e9, bottom = 0, left = 1e9;
    for (const auto& [down, columns] : rows) {
      const double d = double(down) / kInch;
      if (d < from - 0.01 || d > from + picture_inches + 0.01) continue;
      for (const int c : columns) {
        if (c < frame_columns || c >= 8 * kInch / g.column_units - frame_columns) continue;
        top = std::min(top, d), bottom = std::max(bottom, d), left = std::min(left, double(c * g.column_units) / kInch);
      }
    }
    EXPECT_NEAR(top, from, 0.05);
    EXPECT_NEAR(bottom - top, picture_inches / 4, 0.08);
    EXPECT_NEAR(left, 0.2 + 7.6 * 3 / 4, 0.05);
  }
}

TEST_P(Banners, DrawnBandByBandTheStripAndTheRunAreThoseOfTheWholeStrip) {
  printing::CardPicture picture{30, 20, std::vector<std::uint8_t>(30 * 20, 0)};
  for (int v = 0; v < picture.height; ++v) {
    for (int u = 0; u < picture.width; ++u) picture.ink[std::size_t(v * picture.width + u)] = (u * u + 3 * v) % 7 < 3;
  }
  printing::BannerOptions framed;
  framed.frame = true;
  framed.end_picture = picture;
  for (const auto& [text, given] : {std::pair{"ABCABCABCA", printing::BannerOptions{}}, std::pair{"A B", framed}}) {
    SCOPED_TRACE(text);
    printing::BannerOptions options = given;
    options.pins = GetParam().pins;
    const printing::Banner whole = Print(options, text);
    const std::vector<Bytes> whole_run = run.pieces;
    const auto plan = printing::PlanBanner(text, TestFont(), options);
    ASSERT_TRUE(plan.has_value());
    // Bands of any height, each smoothed on its own, join into the strip.
    for (const int band : {1, 7, 24}) {
      std::vector<std::uint8_t> strip, rows;
      for (int first = 0; first < plan->rows; first += band) {
        printing::DrawBannerRows(*plan, first, std::min(band, plan->rows - first), rows);
        strip.insert(strip.end(), rows.begin(), rows.end());
      }
      EXPECT_TRUE(strip == whole.dots.ink) << "bands of " << band << " rows";
    }
    run = {};
    EXPECT_EQ(testing_support::CodeRaisedBy([&] { printing::PrintBanner(*plan); }), platform::ErrorCode::None);
    EXPECT_TRUE(run.pieces == whole_run);
  }
}

INSTANTIATE_TEST_SUITE_P(Pins, Banners, ::testing::ValuesIn(kGrids));

TEST(BannerText, ATextWithoutInkInTheFontGivesNoBanner) {
  const printing::BannerFont font = TestFont();
  for (const char* text : {"", " ", "  xyz"}) {
    EXPECT_FALSE(printing::ComposeBanner(text, font, {}).has_value()) << '"' << text << '"';
  }
  // Characters the font lacks take no room.
  const auto with = printing::ComposeBanner("AxB", font, {}), without = printing::ComposeBanner("AB", font, {});
  ASSERT_TRUE(with && without);
  EXPECT_TRUE(with->dots.ink == without->dots.ink);
}

// ---------------------------------------------------------------- the preview

TEST(ContinuousPreview, PerforationsAreMarkedWhereThePaperGoesOnAndAStripJoinsTheSheets) {
  std::vector<escp::Raster> sheets(3, escp::BlankRaster(16, 10));
  sheets[1].Set(3, 4);
  const escp::SheetSize fanfold = escp::SheetOf(escp::Paper::Fanfold12);
  const escp::PreviewPages apart = escp::LayOutPreview(sheets, fanfold, false);
  ASSERT_EQ(apart.pages.size(), 3u);
  EXPECT_EQ(apart.perforations, (std::vector<std::vector<int>>{{9}, {0, 9}, {0}}));
  const escp::PreviewPages strip = escp::LayOutPreview(sheets, fanfold, true);
  ASSERT_EQ(strip.pages.size(), 1u);
  EXPECT_EQ(strip.pages[0].height, 30);
  EXPECT_TRUE(strip.pages[0].Ink(3, 14));
  EXPECT_EQ(strip.perforations, (std::vector<std::vector<int>>{{10, 20}}));
  EXPECT_EQ(strip.page_size.height, 3 * fanfold.height);
  // Single sheets are left alone.
  const escp::PreviewPages a4 = escp::LayOutPreview(sheets, escp::SheetOf(escp::Paper::A4), true);
  EXPECT_EQ(a4.pages.size(), 3u);
  EXPECT_EQ(a4.perforations, (std::vector<std::vector<int>>(3)));
  // A marked sheet is a grey PNG (bit depth 2 in its header), an unmarked one black and white.
  Bytes png;
  std::string error;
  ASSERT_TRUE(escp::PngImage(apart.pages[1], 360, 360, png, error, apart.perforations[1]));
  EXPECT_EQ(png[24], 2);
  ASSERT_TRUE(escp::PngImage(apart.pages[1], 360, 360, png, error));
  EXPECT_EQ(png[24], 1);
}

// ---------------------------------------------------------------- zimbelo-banner

testing_support::ProgramRun BannerProgram(const std::string& args) {
  return testing_support::RunCommandLine(std::string(ZIMBELO_BANNER_BINARY) + " " + args);
}

TEST(ZimbeloBanner, PrintsTheLayersBannerToTheWorkspacePreviewAndRefusesBadInput) {
  testing_support::ResetPlatform();
  testing_support::TempDir dir;
  const printing::BannerFont font = TestFont();
  std::string widths;
  for (const int w : font.widths) widths += char(w + 1);
  testing_support::WriteFile(dir.path / "test08x1.fon", std::string(font.records.begin(), font.records.end()));
  testing_support::WriteFile(dir.path / "test08x1.brt", widths);
  const std::string common = " --font " + (dir.path / "test08x1.fon").string() + " --workdir " + dir.path.string();
  const auto ran = BannerProgram("'AB C' --pins 24 --frame" + common);
  ASSERT_EQ(ran.status, 0) << ran.err;

  Bytes expected;
  platform::UsePrinterDouble([&](std::span<const std::uint8_t> piece) {
    expected.insert(expected.end(), piece.begin(), piece.end());
    return platform::ErrorCode::None;
  });
  printing::BannerOptions options;
  options.pins = PrinterPins::TwentyFour;
  options.frame = true;
  printing::PrintBanner(*printing::ComposeBanner("AB C", font, options));
  platform::UsePrinterDouble({});
  const fs::path druck = dir.path / "druck";
  EXPECT_TRUE(testing_support::ReadFile(druck / "0001.prn") == std::string(expected.begin(), expected.end()));
  EXPECT_TRUE(fs::exists(druck / "0001-1.png") && fs::exists(druck / "0001-2.png") && fs::exists(druck / "0001.pdf"));

  ASSERT_EQ(BannerProgram("'AB C' --strip" + common).status, 0);
  EXPECT_TRUE(fs::exists(druck / "0002-1.png"));
  EXPECT_FALSE(fs::exists(druck / "0002-2.png")) << "one long page";

  // A bad command line is status 2; a font or picture file that cannot be
  // used, 1.
  const struct {
    std::string args;
    int status;
    const char* says;
  } wrong[] = {
      {common, 2, "no TEXT"},
      {"A B" + common, 2, "one TEXT"},
      {"A --pins 12" + common, 2, "--pins"},
      {"A --printer lpt1" + common, 2, "printer target"},
      {"A --font " + (dir.path / "none.fon").string() + " --workdir " + dir.path.string(), 2, "none"},
      {"A --font " + (dir.path / "test.fon").string() + " --workdir " + dir.path.string(), 2, "glyph size"},
      {"A --font " + (dir.path / "none08x1.fon").string() + " --workdir " + dir.path.string(), 1,
       "none08x1.fon: No such file or directory"},
      {"A --picture " + (dir.path / "bilder.shp") .string() + common, 2, "FILE.shp:N"},
      {"A --picture " + (dir.path / "none.shp:1").string() + common, 1, "none.shp: No such file or directory"},
      {"' '" + common, 2, "no letter"},
      {"A --colour red" + common, 2, "--colour"},
  };
  for (const auto& w : wrong) {
    const auto r = BannerProgram(w.args);
    EXPECT_EQ(r.status, w.status) << w.args << "\n" << r.err;
    EXPECT_NE(r.err.find(w.says), std::string::npos) << w.args << "\n" << r.err;
  }
  EXPECT_EQ(BannerProgram("--help").status, 0);
  EXPECT_EQ(BannerProgram("--version").status, 0);
}

}  // namespace
