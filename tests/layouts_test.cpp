// SPDX-License-Identifier: GPL-3.0-or-later
// Every print layout read back by the printer model: each card pixel comes
// out as the block of dots its layout promises, at its place and size
// within one dot, turned where the layout turns the card, and nothing of
// what lies around the card reaches the paper. Also the printer channel's
// discipline in every layout, and the smoothing of the 4-fold postcard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "platform/printer_channel.hpp"
#include "printing/dot_grid.hpp"
#include "escp/model.hpp"
#include "printing/printing.hpp"
#include "screen/screen_page.hpp"
#include "support/in_process.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::ErrorCode;

constexpr int kUnitsPerBlank = escp::kUnitsPerInch / 10;  // margin blanks at 10 characters per inch
constexpr int kMarginBlanks = 3;
// One dot, and a little more for the rounding of block edges that fall
// exactly on a dot's centre.
constexpr double kOneDot = 1 + 1e-9;

struct Layout {
  const char* name;
  void (*print)(const std::string& margin);
  escp::Model model;
  bool adjacent_dot_rule;  // as the printer model reads the run back
  bool turned;             // the card turned a quarter turn clockwise
  int enlarge;             // picture pixels per card pixel each way
  int column_dpi, row_dpi;
  int rows_per_pin;        // grid rows between two pins of one strike
  int strikes;             // of these rows, the first so many are printed
  int lead_in_columns;     // blank columns before the picture
  int columns, rows;       // the printed picture in dots
  double width_mm, height_mm;  // as the README names the size
  bool form_feed;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

using escp::Model;
const Layout kLayouts[] = {
    // The two layouts fixed byte for byte; their 24-pin run leans on the
    // printer's adjacent dot rule, so it is read back without it.
    {"9 pins Poster DIN A4", printing::PrintPosterA4, Model::Pins9, false, false, 1, 120, 216, 3, 2, 60, 840, 2064,
     177.8, 242.7, true},
    {"24 pins Midi Karte", printing::PrintMidiCard, Model::Pins24, false, false, 1, 360, 180, 1, 1, 0, 840, 688, 59.3,
     97.1, false},
    {"9 pins Karte hoch", printing::PrintTallCardPins9, Model::Pins9, true, false, 1, 120, 216, 3, 2, 0, 496, 1259,
     105.0, 148.0, true},
    {"9 pins Postkarte", printing::PrintPostcardPins9, Model::Pins9, true, true, 4, 240, 216, 3, 3, 0, 1398, 893, 148.0,
     105.0, true},
    {"24 pins Poster DIN A4", printing::PrintPosterA4Pins24, Model::Pins24, true, false, 1, 180, 360, 2, 2, 0, 1400,
     3784, 197.6, 267.0, true},
    {"24 pins Postkarte quer", printing::PrintPostcardAcrossPins24, Model::Pins24, true, true, 1, 360, 360, 2, 2, 0,
     2098, 1488, 148.0, 105.0, true},
    {"24 pins Karte hoch", printing::PrintTallCardPins24, Model::Pins24, true, false, 1, 360, 360, 2, 2, 0, 1488, 2098,
     105.0, 148.0, true},
    {"24 pins Mini Karte", printing::PrintMiniCardPins24, Model::Pins24, true, false, 1, 360, 180, 1, 1, 0, 420, 344,
     29.6, 48.5, false},
};

// The picture a layout prints, pixel (u, v): the card upright or turned.
struct Picture {
  bool turned;
  int Width() const { return turned ? 344 : 280; }
  int Height() const { return turned ? 280 : 344; }
  void Set(int u, int v) const {
    if (turned) {
      screen::SetPixel(3 + v, 345 - u, 1);  // the card's bottom row is the print's left column
    } else {
      screen::SetPixel(3 + u, 2 + v, 1);
    }
  }
};

// The dots of a run on the layout's grid, one byte a dot.
struct Dots {
  int columns = 0, rows = 0;
  std::vector<std::uint8_t> ink;
  int strays = 0;  // dots off the grid or outside the picture
  std::size_t count = 0;
  bool At(int c, int r) const { return ink[std::size_t(r) * std::size_t(columns) + std::size_t(c)] != 0; }
};

class Layouts : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      pieces.emplace_back(piece.begin(), piece.end());
      return ErrorCode::None;
    });
  }
  void TearDown() override { platform::UsePrinterDouble({}); }

  Bytes Run(const std::string& margin) {
    pieces.clear();
    EXPECT_EQ(testing_support::CodeRaisedBy([&] { GetParam().print(margin); }), ErrorCode::None);
    Bytes all;
    for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  // Reads the run back with the printer model and lays its dots on the grid.
  Dots ReadBack(const Bytes& stream, int margin_blanks) {
    const Layout& l = GetParam();
    escp::Setup setup = escp::DefaultSetup(l.model);
    setup.adjacent_dot_rule = l.adjacent_dot_rule;
    const escp::Printout out = escp::Interpret(stream, setup);
    EXPECT_LE(out.pages.size(), 1u) << "the picture fits one sheet";
    Dots d;
    d.columns = l.columns;
    d.rows = l.rows;
    d.ink.assign(std::size_t(l.columns) * std::size_t(l.rows), 0);
    if (out.pages.empty()) return d;
    const int ux = escp::kUnitsPerInch / l.column_dpi, uy = escp::kUnitsPerInch / l.row_dpi;
    const int x0 = margin_blanks * kUnitsPerBlank + l.lead_in_columns * ux;
    for (const escp::Dot& dot : out.pages.front().dots) {
      const int dx = dot.x - x0;
      if (dx < 0 || dx % ux != 0 || dot.y % uy != 0 || dx / ux >= l.columns || dot.y / uy >= l.rows) {
        ++d.strays;
        continue;
      }
      std::uint8_t& cell = d.ink[std::size_t(dot.y / uy) * std::size_t(l.columns) + std::size_t(dx / ux)];
      d.count += cell == 0;
      cell = 1;
    }
    return d;
  }

  bool PrintedRow(int r) const { return r % GetParam().rows_per_pin < GetParam().strikes; }

  std::vector<Bytes> pieces;
};

// A whole card of ink is one solid block of the promised size, and that
// size is the one the README names.
TEST_P(Layouts, AFullCardIsOneSolidBlockOfThePromisedSize) {
  const Layout& l = GetParam();
  EXPECT_NEAR(l.columns * 25.4 / l.column_dpi, l.width_mm, 0.3);
  EXPECT_NEAR(l.rows * 25.4 / l.row_dpi, l.height_mm, 0.3);
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) screen::SetPixel(x, y, 1);
  }
  const Bytes stream = Run(std::string(kMarginBlanks, ' '));
  const Dots d = ReadBack(stream, kMarginBlanks);
  EXPECT_EQ(d.strays, 0);
  std::size_t printed_rows = 0;
  for (int r = 0; r < l.rows; ++r) printed_rows += PrintedRow(r);
  EXPECT_EQ(d.count, std::size_t(l.columns) * printed_rows);
  const auto tail = stream.size() >= 3 ? Bytes(stream.end() - 3, stream.end()) : stream;
  EXPECT_EQ(std::find(tail.begin(), tail.end(), 12) != tail.end(), l.form_feed);
}

// Isolated pixels of random ink, three pixels apart: each inked one is a
// block of dots at its place and of its size, within one dot; a blank one
// leaves its place blank; nothing else is printed.
TEST_P(Layouts, EachCardPixelBecomesItsBlockOfDots) {
  const Layout& l = GetParam();
  const Picture picture{l.turned};
  std::mt19937 rng(17);
  std::vector<std::pair<int, int>> inked, blank;
  for (int v = 1; v < picture.Height(); v += 3) {
    for (int u = 1; u < picture.Width(); u += 3) {
      if (rng() & 1) {
        inked.emplace_back(u, v);
        picture.Set(u, v);
      } else {
        blank.emplace_back(u, v);
      }
    }
  }
  const Dots d = ReadBack(Run(std::string(kMarginBlanks, ' ')), kMarginBlanks);
  EXPECT_EQ(d.strays, 0);
  const double kx = double(l.columns) / picture.Width(), ky = double(l.rows) / picture.Height();
  // The grid cells whose centres lie within one dot of the pixel's block.
  auto window = [&](int u, int v, auto&& each) {
    const int c0 = std::max(0, int(std::floor(u * kx - 1.5))), c1 = std::min(l.columns - 1, int(std::ceil((u + 1) * kx + 0.5)));
    const int r0 = std::max(0, int(std::floor(v * ky - 1.5))), r1 = std::min(l.rows - 1, int(std::ceil((v + 1) * ky + 0.5)));
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        if (std::abs(c + 0.5 - std::clamp(c + 0.5, u * kx, (u + 1) * kx)) <= kOneDot &&
            std::abs(r + 0.5 - std::clamp(r + 0.5, v * ky, (v + 1) * ky)) <= kOneDot) {
          each(c, r);
        }
      }
    }
  };
  std::size_t attributed = 0;
  int wrong = 0;
  const int row_gap = l.rows_per_pin - l.strikes;  // rows a strike leaves out
  for (const auto& [pu, pv] : inked) {
    const int u = pu, v = pv;
    int cmin = l.columns, cmax = -1, rmin = l.rows, rmax = -1;
    window(u, v, [&](int c, int r) {
      if (!d.At(c, r)) return;
      ++attributed;
      cmin = std::min(cmin, c), cmax = std::max(cmax, c), rmin = std::min(rmin, r), rmax = std::max(rmax, r);
    });
    // The block reaches its edges within one dot, and is solid inside.
    bool ok = cmax >= 0 && cmin + 0.5 <= u * kx + kOneDot && cmax + 0.5 >= (u + 1) * kx - kOneDot &&
              rmin + 0.5 <= v * ky + kOneDot + row_gap && rmax + 0.5 >= (v + 1) * ky - kOneDot - row_gap;
    for (int r = int(std::ceil(v * ky + 0.5)); ok && r + 0.5 <= (v + 1) * ky - 1; ++r) {
      for (int c = int(std::ceil(u * kx + 0.5)); ok && c + 0.5 <= (u + 1) * kx - 1; ++c) {
        ok = !PrintedRow(r) || d.At(c, r);
      }
    }
    if (!ok && ++wrong <= 5) ADD_FAILURE() << "pixel (" << u << ", " << v << "): dots " << cmin << ".." << cmax << " x "
                                           << rmin << ".." << rmax;
  }
  for (const auto& [pu, pv] : blank) {
    const int u = pu, v = pv;
    window(u, v, [&](int c, int r) {
      if (d.At(c, r) && ++wrong <= 5) ADD_FAILURE() << "ink for the blank pixel (" << u << ", " << v << ")";
    });
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(attributed, d.count) << "dots that belong to no inked pixel";
}

// The frame and everything outside the card area never reach the paper;
// the page is left as it was. (The two rows below the card stay blank: the
// print menu has erased the frame there, and the "Midi Karte" reads them.)
TEST_P(Layouts, NothingAroundTheCardIsPrinted) {
  for (int y = 0; y < screen::kPageHeight; ++y) {
    for (int x = 0; x < screen::kPageWidth; ++x) {
      const bool card = x >= 3 && x <= 282 && y >= 2 && y <= 347;
      if (!card) screen::SetPixel(x, y, 1);
    }
  }
  const platform::PageMemory before = platform::Page();
  const Dots d = ReadBack(Run(""), 0);
  EXPECT_EQ(d.count, 0u);
  EXPECT_EQ(d.strays, 0);
  EXPECT_TRUE(platform::Page() == before);
}

// ESC "O" first; every graphics line a piece of its own with the margin in
// front of it; a line ends with CR LF, or with CR alone when a second pass
// over the same line follows.
TEST_P(Layouts, PiecesKeepTheChannelsDiscipline) {
  std::mt19937 rng(3);
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) screen::SetPixel(x, y, int(rng() & 1));
  }
  const std::string margin(7, ' ');
  Run(margin);
  ASSERT_GT(pieces.size(), 2u);
  EXPECT_EQ(pieces.front(), (Bytes{27, 'O'}));
  const Bytes blanks(margin.begin(), margin.end());
  std::size_t lines = 0;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const Bytes& p = pieces[i];
    const bool graphics = p.size() > 4 && p[0] == 27 && (p[1] == '*' || p[1] == 'L');
    if (!graphics) continue;
    ++lines;
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_EQ(pieces[i - 1], blanks);
    const bool crlf = p[p.size() - 2] == 13 && p.back() == 10;
    EXPECT_TRUE(crlf || p.back() == 13);
    if (!crlf) {  // the second pass: margin, then the same kind of line
      ASSERT_LT(i + 2, pieces.size());
      EXPECT_EQ(pieces[i + 1], blanks);
      EXPECT_EQ(Bytes(pieces[i + 2].begin(), pieces[i + 2].begin() + 5), Bytes(p.begin(), p.begin() + 5));
    }
  }
  EXPECT_GT(lines, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, Layouts, ::testing::ValuesIn(kLayouts));

// ---------------------------------------------------------------- smoothing

// A 45-degree staircase edge on the 4-fold postcard. Plain enlargement
// would hold the edge for three rows (a card pixel is 3.2 rows of 1/216
// inch) and then jump by a whole pixel of four dots; smoothed, the edge
// moves on in nearly every row by a dot or two.
TEST(PostcardSmoothing, DiagonalEdgesComeOutSmooth) {
  testing_support::ResetPlatform();
  Bytes stream;
  platform::UsePrinterDouble([&](std::span<const std::uint8_t> piece) {
    stream.insert(stream.end(), piece.begin(), piece.end());
    return ErrorCode::None;
  });
  const Picture turned{true};
  for (int v = 0; v < 280; ++v) {
    for (int u = v + 20; u < 344; ++u) turned.Set(u, v);
  }
  printing::PrintPostcardPins9("");
  platform::UsePrinterDouble({});
  const escp::Printout out = escp::Interpret(stream, escp::DefaultSetup(Model::Pins9));
  ASSERT_EQ(out.pages.size(), 1u);
  // The leftmost dot of each grid row (1/216 inch) in the middle of the card.
  constexpr int kUx = escp::kUnitsPerInch / 240, kUy = escp::kUnitsPerInch / 216;
  std::vector<int> edge(893, 1 << 30);
  for (const escp::Dot& dot : out.pages.front().dots) {
    int& e = edge[std::size_t(dot.y / kUy)];
    e = std::min(e, dot.x / kUx);
  }
  int held = 0, jumped = 0, rows = 0;
  for (std::size_t r = 100; r + 1 < 800; ++r, ++rows) {
    const int step = edge[r + 1] - edge[r];
    ASSERT_GE(step, 0) << "row " << r;
    held += step == 0;
    jumped += step >= 4;
  }
  EXPECT_LT(held, rows / 4);
  EXPECT_LE(jumped, rows / 100);
}

TEST(PostcardSmoothing, Scale2xRoundsCornersButKeepsTheBorderAndSolidAreas) {
  printing::CardPicture p{4, 3, {0, 0, 0, 0,  //
                                 0, 1, 1, 0,  //
                                 1, 1, 1, 1}};
  const printing::CardPicture q = printing::Smoothed2x(p);
  ASSERT_EQ(q.width, 8);
  ASSERT_EQ(q.height, 6);
  std::string rows;
  for (int v = 0; v < q.height; ++v) {
    for (int u = 0; u < q.width; ++u) rows += q.At(u, v) ? '#' : '.';
    rows += '\n';
  }
  EXPECT_EQ(rows,
            "........\n"
            "........\n"
            "...##...\n"
            ".######.\n"
            "########\n"
            "########\n");
}

}  // namespace
