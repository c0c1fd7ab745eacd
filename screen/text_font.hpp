// The 8 x 14 glyphs of code page 437 that the text grid prints.
#pragma once

#include <array>
#include <cstdint>

namespace screen {

constexpr int kGlyphRows = 14;
extern const std::array<std::array<std::uint8_t, kGlyphRows>, 256> kTextFont;

}  // namespace screen
