// SPDX-License-Identifier: GPL-3.0-or-later
// The 8 x 14 glyphs of code page 437: the text grid prints them, and the
// printer model draws the characters of a text stream with them.
#pragma once

#include <array>
#include <cstdint>

namespace escp {

constexpr int kGlyphRows = 14;
extern const std::array<std::array<std::uint8_t, kGlyphRows>, 256> kTextFont;

}  // namespace escp
