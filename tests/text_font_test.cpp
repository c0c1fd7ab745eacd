// SPDX-License-Identifier: GPL-3.0-or-later
// The 8 x 14 text font: a glyph for every one of the 256 codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "escp/text_font.hpp"

namespace {

using Glyph = std::array<std::uint8_t, escp::kGlyphRows>;

bool Blank(const Glyph& g) {
  return std::all_of(g.begin(), g.end(), [](std::uint8_t row) { return row == 0; });
}

TEST(TextFont, EveryCodeButTheThreeBlanksHasLitPixels) {
  for (int code = 0; code < 256; ++code) {
    const bool blank_code = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(Blank(escp::kTextFont[std::size_t(code)]), blank_code) << "code " << code;
  }
}

// A font assembled from several sources could fill a gap with a copy of
// another glyph; apart from the blanks no two codes look the same.
TEST(TextFont, NoTwoCodesShareAGlyph) {
  std::map<Glyph, int> seen;
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = escp::kTextFont[std::size_t(code)];
    if (Blank(g)) continue;
    const auto [it, fresh] = seen.emplace(g, code);
    EXPECT_TRUE(fresh) << "code " << code << " looks like code " << it->second;
  }
}

// The Nordic code page shows o-slash, O-slash and the currency sign where
// code page 437 has cent, yen and the right guillemet.
TEST(TextFont, CentYenAndGuillemetAreNotTheNordicSigns) {
  const std::map<int, Glyph> nordic = {
      {155, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7C, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00, 0x00}},
      {157, {0x00, 0x00, 0x04, 0x7C, 0xCE, 0xCE, 0xD6, 0xD6, 0xD6, 0xE6, 0xE6, 0x7C, 0x40, 0x00}},
      {175, {0x00, 0x00, 0x00, 0x00, 0x00, 0xC6, 0x7C, 0xC6, 0xC6, 0xC6, 0x7C, 0xC6, 0x00, 0x00}},
  };
  for (const auto& [code, glyph] : nordic) {
    EXPECT_NE(escp::kTextFont[std::size_t(code)], glyph) << "code " << code;
    EXPECT_FALSE(Blank(escp::kTextFont[std::size_t(code)])) << "code " << code;
  }
  // The right guillemet points the other way from the left one (174):
  // each of its rows has the same number of lit pixels.
  for (int row = 0; row < escp::kGlyphRows; ++row) {
    EXPECT_EQ(std::popcount(escp::kTextFont[175][std::size_t(row)]),
              std::popcount(escp::kTextFont[174][std::size_t(row)]))
        << "row " << row;
  }
  EXPECT_NE(escp::kTextFont[175], escp::kTextFont[174]);
}

}  // namespace
