// The narrow address font: code page 437 in cells 6 pixels wide and as tall
// as the system font's, on its baseline. An address line too long for the
// system font is lettered in it (made at build time from a free bitmap font).
#pragma once

#include <array>
#include <cstdint>

#include "cards/cards.hpp"

namespace cards {

constexpr int kNarrowGlyphColumns = 6;
extern const std::array<std::array<std::uint8_t, kSystemGlyphRows>, 256> kNarrowFont;

}  // namespace cards
