// The drawing tools: shapes on a raster against reference drawings made
// another way, and drawing on the card in the designer (clamped at every
// edge of the card, nothing outside it touched, each stroke one undo step).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "pictures/card_view.hpp"
#include "pictures/pictures.hpp"
#include "screen/raster.hpp"
#include "screen/screen_page.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

using screen::Point;
using screen::Raster;
using PointSet = std::set<std::pair<int, int>>;

PointSet InkOf(const Raster& r) {
  PointSet ink;
  for (int y = 0; y < screen::RasterHeight(r); ++y) {
    for (int x = 0; x < screen::RasterWidth(r); ++x) {
      if (screen::RasterPixel(r, {x, y}) == 1) ink.insert({x, y});
    }
  }
  return ink;
}

// ---------------------------------------------------------------- lines

// The ideal line: one pixel for every step along the longer axis, each no
// more than half a pixel from the true line, both ends included.
void ExpectIdealLine(const PointSet& ink, Point a, Point b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  ASSERT_EQ(ink.size(), std::size_t(steps + 1));
  EXPECT_TRUE(ink.count({a.x, a.y}) && ink.count({b.x, b.y}));
  if (steps == 0) return;
  for (const auto& [x, y] : ink) {
    if (std::abs(dx) >= std::abs(dy)) {
      const double ideal = a.y + double(dy) * (x - a.x) / dx;
      EXPECT_LE(std::abs(y - ideal), 0.5) << x << "," << y;
    } else {
      const double ideal = a.x + double(dx) * (y - a.y) / dy;
      EXPECT_LE(std::abs(x - ideal), 0.5) << x << "," << y;
    }
  }
}

TEST(RasterShapes, LinesInEveryDirectionAreTheIdealLine) {
  const Point centre{40, 30};
  const Point ends[] = {{40, 30}, {79, 30}, {0, 30}, {40, 0}, {40, 59}, {79, 59}, {0, 0},  {70, 41},
                        {10, 19}, {51, 0},  {29, 59}, {75, 33}, {5, 27}, {42, 59}, {38, 1}, {77, 58}};
  for (const Point end : ends) {
    SCOPED_TRACE(std::to_string(end.x) + "," + std::to_string(end.y));
    Raster r = screen::MakeRaster(80, 60);
    screen::RasterLine(r, centre, end, 1);
    ExpectIdealLine(InkOf(r), centre, end);
    // Drawn the other way round it is the ideal line just the same.
    Raster back = screen::MakeRaster(80, 60);
    screen::RasterLine(back, end, centre, 1);
    ExpectIdealLine(InkOf(back), end, centre);
  }
}

// ---------------------------------------------------------------- ellipses

// The midpoint ellipse as the textbooks write it, in floating point: the
// first quadrant's points, offsets from the centre.
PointSet TextbookQuadrant(int rx, int ry) {
  PointSet q;
  const double a2 = double(rx) * rx, b2 = double(ry) * ry;
  double x = 0, y = ry;
  double d1 = b2 - a2 * ry + 0.25 * a2, dx = 0, dy = 2 * a2 * y;
  while (dx < dy) {
    q.insert({int(x), int(y)});
    if (d1 < 0) {
      ++x;
      dx += 2 * b2;
      d1 += dx + b2;
    } else {
      ++x;
      --y;
      dx += 2 * b2;
      dy -= 2 * a2;
      d1 += dx - dy + b2;
    }
  }
  double d2 = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1) * (y - 1) - a2 * b2;
  int tip = 0;
  while (y >= 0) {
    q.insert({int(x), int(y)});
    tip = int(x);
    if (d2 > 0) {
      --y;
      dy -= 2 * a2;
      d2 += a2 - dy;
    } else {
      --y;
      ++x;
      dx += 2 * b2;
      dy -= 2 * a2;
      d2 += dx - dy + a2;
    }
  }
  // The textbook steps end short of the tip of a flat ellipse; the row of
  // the long axis reaches it.
  for (++tip; tip <= rx; ++tip) q.insert({tip, 0});
  return q;
}

TEST(RasterShapes, EllipsesAreTheTextbookMidpointEllipseOutlinedAndFilled) {
  const std::pair<int, int> radii[] = {{0, 0}, {1, 1}, {5, 0},  {0, 7},  {1, 9},   {9, 1},
                                       {10, 6}, {6, 10}, {30, 29}, {57, 8}, {139, 171}};
  for (const auto& [rx, ry] : radii) {
    SCOPED_TRACE(std::to_string(rx) + " x " + std::to_string(ry));
    const Point c{140, 172};
    PointSet outline, filled;
    const PointSet quadrant = ry == 0 ? PointSet{} : TextbookQuadrant(rx, ry);
    for (const auto& [x, y] : quadrant) {
      for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1}) outline.insert({c.x + sx * x, c.y + sy * y});
        for (int fx = -x; fx <= x; ++fx) {
          filled.insert({c.x + fx, c.y + y});
          filled.insert({c.x + fx, c.y - y});
        }
      }
    }
    if (ry == 0) {
      for (int x = -rx; x <= rx; ++x) outline.insert({c.x + x, c.y});
      filled = outline;
    }
    Raster r = screen::MakeRaster(280, 344);
    screen::RasterEllipse(r, c, rx, ry, 1, false);
    EXPECT_TRUE(InkOf(r) == outline);
    Raster f = screen::MakeRaster(280, 344);
    screen::RasterEllipse(f, c, -rx, ry, 1, true);  // the sign of a half axis does not matter
    EXPECT_TRUE(InkOf(f) == filled);
    // The outline reaches the four ends of the axes.
    for (const Point p : {Point{c.x - rx, c.y}, Point{c.x + rx, c.y}, Point{c.x, c.y - ry}, Point{c.x, c.y + ry}}) {
      EXPECT_EQ(screen::RasterPixel(r, p), 1);
    }
  }
}

TEST(RasterShapes, ShapesAreClippedAtEveryEdge) {
  Raster r = screen::MakeRaster(20, 10);
  screen::RasterEllipse(r, {0, 0}, 30, 30, 1, true);
  screen::RasterBox(r, {-5, -5}, {25, 15}, 1, false);
  screen::RasterLine(r, {-100, 5}, {100, 5}, 1);
  screen::RasterSquare(r, {18, 8}, 4, 1);
  EXPECT_EQ(r.size(), std::size_t(screen::BlockSize(20, 10)));
  EXPECT_EQ(screen::RasterPixel(r, {19, 5}), 1);
  EXPECT_EQ(screen::RasterPixel(r, {20, 5}), -1);
}

// ---------------------------------------------------------------- fill

// Reference: a plain breadth-first search over the 4 neighbours.
PointSet ReferenceFill(const Raster& r, Point seed) {
  const int old = screen::RasterPixel(r, seed);
  PointSet seen{{seed.x, seed.y}};
  std::queue<Point> todo;
  todo.push(seed);
  while (!todo.empty()) {
    const Point p = todo.front();
    todo.pop();
    for (const Point n : {Point{p.x + 1, p.y}, Point{p.x - 1, p.y}, Point{p.x, p.y + 1}, Point{p.x, p.y - 1}}) {
      if (screen::RasterPixel(r, n) == old && seen.insert({n.x, n.y}).second) todo.push(n);
    }
  }
  return seen;
}

TEST(RasterShapes, FillTakesExactlyTheFourConnectedArea) {
  std::mt19937 random(29);
  for (int round = 0; round < 40; ++round) {
    Raster r = screen::MakeRaster(37, 23);
    // Random walls: lines, boxes and ellipses, diagonal ones leaking only
    // through their corners (which 4-connected filling must not pass).
    for (int k = 0; k < 6; ++k) {
      const Point a{int(random() % 37), int(random() % 23)}, b{int(random() % 37), int(random() % 23)};
      if (k % 3 == 0) screen::RasterLine(r, a, b, 1);
      if (k % 3 == 1) screen::RasterBox(r, a, b, 1, false);
      if (k % 3 == 2) screen::RasterEllipse(r, a, int(random() % 12), int(random() % 9), 1, false);
    }
    const Point seed{int(random() % 37), int(random() % 23)};
    const int old = screen::RasterPixel(r, seed);
    const PointSet area = ReferenceFill(r, seed);
    Raster filled = r;
    screen::RasterFill(filled, seed, 1 - old);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        const int expected = area.count({x, y}) ? 1 - old : screen::RasterPixel(r, {x, y});
        ASSERT_EQ(screen::RasterPixel(filled, {x, y}), expected) << "round " << round << " at " << x << "," << y;
      }
    }
    // Filling with the colour already there changes nothing.
    Raster same = r;
    screen::RasterFill(same, seed, old);
    EXPECT_EQ(same, r);
  }
}

// ---------------------------------------------------------------- on the card

class DrawOnCardTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::ResetPlatform(); }
  void TearDown() override { testing_support::ReleasePlatform(); }
  // Runs the drawing function on a card holding `card` until ESC or the
  // keys are used up; the card area afterwards as a raster of card points.
  Raster Draw(const std::string& keys) {
    screen::DrawScreenFrame();
    screen::DrawCardFrame();
    testing_support::RunFunction(pictures::DrawOnCard, keys);
    Raster card = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
    screen::GetBlock(screen::kCardArea.x1, screen::kCardArea.y1, screen::kCardArea.x2, screen::kCardArea.y2, card);
    return card;
  }
};

TEST_F(DrawOnCardTest, TheCursorStopsAtEveryEdgeOfTheCard) {
  // From the middle far past each edge, a line back to the far side: it
  // runs along the card's outermost pixels and the card frame stays whole.
  struct Case {
    const char* keys;
    Point a, b;
  };
  const Case cases[] = {
      {"LEFT*200 SPACE RIGHT*300 SPACE", {0, 172}, {279, 172}},
      {"HOME*40 UP*400 SPACE END*40 SPACE", {0, 0}, {279, 0}},
      {"PGDN*60 END*60 SPACE HOME*60 SPACE", {279, 343}, {0, 343}},
      {"END*60 PGUP*60 SPACE PGDN*60 SPACE", {279, 0}, {279, 343}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    screen::ClearPage();
    const Raster card = Draw(std::string("L ") + c.keys + " ESC");
    Raster expected = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
    screen::RasterLine(expected, c.a, c.b, 1);
    EXPECT_EQ(card, expected);
    // The card frame: three outlines around the card, untouched.
    for (int x = 0; x <= 285; ++x) EXPECT_EQ(screen::ReadPixel(x, 0), 1) << x;
    for (int y = 1; y <= 346; ++y) EXPECT_EQ(screen::ReadPixel(2, y) + screen::ReadPixel(283, y), 2) << y;
  }
}

TEST_F(DrawOnCardTest, EachToolDrawsItsShapeAndEscTakesAPendingOneBack) {
  // The cursor starts at (140, 172).
  auto expect = [](auto&& draw) {
    Raster r = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
    draw(r);
    return r;
  };
  EXPECT_EQ(Draw("SPACE RIGHT*3 DOWN*2 SPACE ESC"), expect([](Raster& r) {
              screen::RasterLine(r, {140, 172}, {143, 172}, 1);
              screen::RasterLine(r, {143, 172}, {143, 174}, 1);
            }));
  screen::ClearPage();
  EXPECT_EQ(Draw("R SPACE END PGDN SPACE V SPACE HOME SPACE ESC"), expect([](Raster& r) {
              screen::RasterBox(r, {140, 172}, {148, 180}, 1, false);
              screen::RasterBox(r, {148, 180}, {140, 180}, 1, true);
            }));
  screen::ClearPage();
  EXPECT_EQ(Draw("E SPACE END*2 PGUP SPACE F HOME*2 PGDN CR ESC"), expect([](Raster& r) {
              screen::RasterEllipse(r, {140, 172}, 16, 8, 1, false);
              screen::RasterFill(r, {140, 172}, 1);
            }));
  // The eraser of 4 clears its square along the stroke; G cycles 1, 2, 4.
  screen::ClearPage();
  EXPECT_EQ(Draw("R V SPACE END*2 PGDN*2 SPACE G G G CR RIGHT*3 CR ESC"), expect([](Raster& r) {
              screen::RasterBox(r, {140, 172}, {156, 188}, 1, true);
              screen::RasterBox(r, {156, 188}, {159, 191}, 0, true);
              screen::RasterBox(r, {156, 188}, {162, 191}, 0, true);
            }));
  // ESC with a shape or stroke pending takes it back; the next ESC leaves.
  screen::ClearPage();
  EXPECT_EQ(Draw("L SPACE RIGHT*9 ESC S SPACE DOWN*9 ESC ESC"), expect([](Raster&) {}));
}

// Undo in the real program, compared by whole pages.
class DrawingUndoTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkspace(dir.path / "ws"); }
  testing_support::PageDump Page(const std::string& keys) {
    const auto run = testing_support::RunZimbelo(dir.path / "ws", keys + " IDLE");
    EXPECT_EQ(run.status, 0) << keys << "\n" << run.err;
    return run.page;
  }
  testing_support::TempDir dir;
};

TEST_F(DrawingUndoTest, EveryStrokeAndShapeIsOneStep) {
  const std::string card = "F4 CR";  // a stored card to draw over
  const std::string tools[] = {
      "SPACE RIGHT*30 DOWN*9 SPACE",       "L SPACE END*4 PGDN*9 SPACE",        "R SPACE HOME*9 PGUP*3 SPACE",
      "R V SPACE END*3 PGUP*3 SPACE",      "E SPACE END*3 PGDN*2 SPACE",        "E V T SPACE END*5 PGUP*4 SPACE",
      "F HOME*9 SPACE",                    "G G G SPACE UP*40 SPACE",
  };
  const auto before = Page(card);
  for (const std::string& tool : tools) {
    SCOPED_TRACE(tool);
    const auto drawn = Page(card + " F12 " + tool + " ESC");
    ASSERT_FALSE(drawn == before);
    EXPECT_TRUE(Page(card + " F12 " + tool + " ESC CTRL+Z") == before);
    EXPECT_TRUE(Page(card + " F12 " + tool + " ESC CTRL+Z CTRL+Y") == drawn);
  }
  // Two shapes in one visit are two steps; Ctrl+D reaches the same tools.
  const std::string two = card + " CTRL+D " + tools[1] + " " + tools[2] + " ESC";
  const std::string first = card + " F12 " + tools[1] + " ESC";
  EXPECT_TRUE(Page(two + " CTRL+Z") == Page(first));
  EXPECT_TRUE(Page(two + " CTRL+Z CTRL+Z") == before);
}

}  // namespace

// ---------------------------------------------------------------- a part of the card

namespace region {

// A card with something of its own in every corner, so mirroring and
// turning show: a filled box, a line, an ellipse.
Raster SampleCard() {
  Raster r = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
  screen::RasterBox(r, {100, 150}, {120, 160}, 1, true);
  screen::RasterLine(r, {100, 190}, {150, 200}, 1);
  screen::RasterEllipse(r, {140, 175}, 8, 5, 1, false);
  return r;
}

// The keys that choose (100, 150)-(159, 209) from the cursor's start (140, 172).
constexpr const char* kChoose = "HOME*5 PGUP*2 UP*6 SPACE END*7 RIGHT*3 PGDN*7 DOWN*3 SPACE";

}  // namespace region

class CardRegionTest : public DrawOnCardTest {
 protected:
  Raster Region(const std::string& keys) {
    screen::ClearPage();
    pictures::ShowOnCard(region::SampleCard());
    screen::DrawScreenFrame();
    screen::DrawCardFrame();
    testing_support::RunFunction(pictures::CardRegion, keys);
    Raster card = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
    screen::GetBlock(screen::kCardArea.x1, screen::kCardArea.y1, screen::kCardArea.x2, screen::kCardArea.y2, card);
    return card;
  }
};

TEST_F(CardRegionTest, EachChangeOfThePartIsThePartChanged) {
  const Raster card = region::SampleCard();
  const Point a{100, 150}, b{159, 209};
  auto changed = [&](auto&& change) {
    Raster expected = card;
    Raster part = screen::CutRaster(card, a, b);
    change(part);
    screen::PasteRaster(expected, part, a, false);
    return expected;
  };
  const std::string choose = std::string(region::kChoose) + " ";
  EXPECT_EQ(Region(choose + "M ESC ESC"), changed(screen::MirrorLeftRight));
  EXPECT_EQ(Region(choose + "U ESC ESC"), changed(screen::MirrorUpDown));
  EXPECT_EQ(Region(choose + "D ESC ESC"), changed(screen::HalfTurn));
  EXPECT_EQ(Region(choose + "N ESC ESC"), changed(screen::NegateRaster));
  EXPECT_EQ(Region(choose + "DEL ESC ESC"), changed([](Raster& part) { part = screen::MakeRaster(60, 60); }));
  // Twice is the part as it was; the corners may be set in any order.
  EXPECT_EQ(Region(choose + "M M D D ESC ESC"), card);
  EXPECT_EQ(Region("END*2 RIGHT*3 PGDN*4 DOWN*5 SPACE HOME*7 LEFT*3 PGUP*7 UP*3 SPACE N ESC ESC"), changed(screen::NegateRaster));

  // Moved by (-40, +60): its place cleared; copied: the card kept; ORed
  // in over the line, or replacing what is under it.
  const Raster part = screen::CutRaster(card, a, b);
  Raster moved = card;
  screen::RasterBox(moved, a, b, 0, true);
  screen::PasteRaster(moved, part, {60, 210}, false);
  EXPECT_EQ(Region(choose + "V HOME*5 PGDN*7 DOWN*4 CR ESC ESC"), moved);
  Raster copied = card;
  screen::PasteRaster(copied, part, {60, 210}, false);
  EXPECT_EQ(Region(choose + "K HOME*5 PGDN*7 DOWN*4 CR ESC ESC"), copied);
  Raster ored = card;
  screen::PasteRaster(ored, part, {120, 170}, true);
  EXPECT_EQ(Region(choose + "K O END*2 RIGHT*4 PGDN*2 DOWN*4 CR ESC ESC"), ored);
  // ESC while it follows the cursor leaves the card as it was.
  EXPECT_EQ(Region(choose + "V PGDN*9 ESC ESC ESC"), card);
}

TEST_F(CardRegionTest, AMovedPartStaysWholeOnTheCardAtEveryEdge) {
  const Raster card = region::SampleCard();
  const Point a{100, 150}, b{159, 209};
  const Raster part = screen::CutRaster(card, a, b);
  const std::pair<const char*, Point> edges[] = {
      {"HOME*50", {0, 150}}, {"END*50", {220, 150}}, {"PGUP*50", {100, 0}}, {"PGDN*50", {100, 284}}};
  for (const auto& [keys, at] : edges) {
    SCOPED_TRACE(keys);
    Raster expected = card;
    screen::PasteRaster(expected, part, at, false);
    EXPECT_EQ(Region(std::string(region::kChoose) + " K " + keys + " CR ESC ESC"), expected);
  }
}

TEST_F(DrawingUndoTest, EveryChangeOfAPartIsOneStep) {
  const std::string card = "F4 CR";
  const std::string choose = " CTRL+A HOME*12 PGUP*12 SPACE END*20 PGDN*16 SPACE ";
  const auto before = Page(card);
  for (const char* change : {"M", "U", "D", "N", "DEL", "V PGDN*5 CR", "K HOME*2 CR", "K O PGUP*3 CR"}) {
    SCOPED_TRACE(change);
    const std::string keys = card + choose + change + " ESC ESC";
    const auto changed = Page(keys);
    ASSERT_FALSE(changed == before);
    EXPECT_TRUE(Page(keys + " CTRL+Z") == before);
    EXPECT_TRUE(Page(keys + " CTRL+Z CTRL+Y") == changed);
  }
  // Mirrored, then moved: two steps.
  const std::string two = card + choose + "M V PGDN*5 CR ESC ESC";
  EXPECT_TRUE(Page(two + " CTRL+Z") == Page(card + choose + "M ESC ESC"));
  EXPECT_TRUE(Page(two + " CTRL+Z CTRL+Z") == before);
}

// ---------------------------------------------------------------- the picture editor

class PictureEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkspace(ws()); }
  std::filesystem::path ws() const { return dir.path / "ws"; }
  std::filesystem::path Pictures() const { return ws() / "a" / "bilder"; }
  void Run(const std::string& keys) {
    const auto run = testing_support::RunZimbelo(ws(), keys + " IDLE");
    ASSERT_EQ(run.status, 0) << keys << "\n" << run.err;
    page = run.page;
  }
  // Picture k of a picture file as a raster.
  Raster PictureOf(const std::string& name, int k) {
    const std::string bytes = testing_support::ReadFile(Pictures() / name);
    Raster r = screen::MakeRaster(88, 52);
    const std::size_t at = 4 + 577 * std::size_t(k);
    EXPECT_GE(bytes.size(), at + 572) << name;
    if (bytes.size() >= at + 572) std::copy_n(bytes.begin() + long(at), 572, r.begin() + 4);
    return r;
  }
  testing_support::TempDir dir;
  testing_support::PageDump page;
};

TEST_F(PictureEditorTest, AStarterPictureChangedGoesToANewFileAndTheStarterFileStaysAsItWas) {
  std::map<std::string, std::string> starter;
  for (const auto& e : std::filesystem::directory_iterator(Pictures())) {
    starter[e.path().filename().string()] = testing_support::ReadFile(e.path());
  }
  Raster expected = PictureOf("blumen.shp", 1);
  screen::NegateRaster(expected);
  // F2's first file is BLUMEN; its second picture, negated. F5 offers a
  // name; typing a starter file's name is refused, then NEU is taken.
  Run("F2 CR RIGHT F12 N F5 BS*7 \"tiere\" CR BS*7 \"neu\" CR ESC ESC ESC");
  EXPECT_EQ(std::filesystem::file_size(Pictures() / "NEU.shp"), 4u + 577u);
  EXPECT_EQ(PictureOf("NEU.shp", 0), expected);
  for (const auto& [name, bytes] : starter) {
    if (name != "bild.dir") {
      EXPECT_EQ(testing_support::ReadFile(Pictures() / name), bytes) << name;
    }
  }
  // F2 lists a new file at once, also when it was listed before in the run.
  Run("F2 ESC CTRL+B F SPACE F5 BS*7 \"zwei\" CR ESC F2 ESC");
  EXPECT_NE(testing_support::ReadFile(Pictures() / "bild.dir").find("ZWEI     SHP"), std::string::npos);
}

TEST_F(PictureEditorTest, AUsersOwnFileIsChangedInPlaceOrGrowsByAPicture) {
  for (const auto& e : std::filesystem::directory_iterator(Pictures())) {
    if (e.path().extension() == ".shp") std::filesystem::remove(e.path());
  }
  // A new picture: a line; saved as EIGENE1, the name offered.
  Run("CTRL+B L SPACE END*4 SPACE F5 CR ESC");
  Raster line = screen::MakeRaster(88, 52);
  screen::RasterLine(line, {44, 26}, {76, 26}, 1);
  ASSERT_EQ(PictureOf("EIGENE1.shp", 0), line);
  // Opened again from F2 (EIGENE1 is listed first), a box added, "j": the
  // picture in its place. Then a picture added after it with "n", the
  // file's name and "j".
  Run("F2 CR F12 R SPACE PGDN SPACE F5 j ESC ESC ESC");
  Raster boxed = line;
  screen::RasterBox(boxed, {44, 26}, {44, 34}, 1, false);
  EXPECT_EQ(std::filesystem::file_size(Pictures() / "EIGENE1.shp"), 4u + 577u);
  EXPECT_EQ(PictureOf("EIGENE1.shp", 0), boxed);
  Run("F2 CR F12 N F5 n BS*7 \"eigene1\" CR j ESC ESC ESC");
  EXPECT_EQ(std::filesystem::file_size(Pictures() / "EIGENE1.shp"), 4u + 2u * 577u);
  Raster negated = boxed;
  screen::NegateRaster(negated);
  EXPECT_EQ(PictureOf("EIGENE1.shp", 0), boxed);
  EXPECT_EQ(PictureOf("EIGENE1.shp", 1), negated);
}

TEST_F(PictureEditorTest, UndoInsideTheEditorAndTheCardTakenAsThePicture) {
  // A box, taken back; a line, taken back and brought again; a mirror, undone.
  Run("CTRL+B R V SPACE END PGDN SPACE CTRL+Z L SPACE END*2 SPACE CTRL+Z CTRL+Y M CTRL+Z CTRL+Z CTRL+Y F5 CR ESC");
  Raster line = screen::MakeRaster(88, 52);
  screen::RasterLine(line, {52, 34}, {68, 34}, 1);
  EXPECT_EQ(PictureOf("EIGENE1.shp", 0), line);
  // A stored card, then A and CR: the picture is the card's 88 x 52 at
  // card point (97, 148) (page 100, 150), where F2 starts a picture.
  Run("F4 CR IDLE");
  const testing_support::PageDump card = page;
  Run("F4 CR CTRL+B A CR F5 BS*7 \"karte\" CR ESC");
  Raster taken = screen::MakeRaster(88, 52);
  for (int y = 0; y < 52; ++y) {
    for (int x = 0; x < 88; ++x) screen::SetRasterPixel(taken, {x, y}, card.At(100 + x, 150 + y));
  }
  EXPECT_EQ(PictureOf("KARTE.shp", 0), taken);
  // ESC with the picture not saved asks first; "n" stays in the editor.
  Run("CTRL+B SPACE ESC n ESC j");
  EXPECT_EQ(testing_support::DumpText(page, 3, 50, 13), "F1   >   Rand");
}
