// SPDX-License-Identifier: GPL-3.0-or-later
// Moving something over the card with the cursor keys (a picture, a line
// of lettering, the erase frame) follows one scheme: each move goes 1 + s
// pixels, s grows by one a move up to 9 and falls back to 0 when a poll
// finds no key, and each move ends with a pause of a tenth of a second.
// Each caller clamps the position to keep its object on the card.
#pragma once

#include <algorithm>

#include "screen/ui.hpp"

namespace screen {

constexpr int kLongestStep = 9;
constexpr double kMovePause = 0.1;

// Applies one cursor key (others leave the place) with step s.
constexpr void MoveByKey(int code, int step, int& x, int& y) {
  const int distance = 1 + step;
  switch (code) {
    case key::Up: y -= distance; break;
    case key::Down: y += distance; break;
    case key::Right: x += distance; break;
    case key::Left: x -= distance; break;
    default: break;
  }
}

constexpr int NextStep(int step) { return std::min(step + 1, kLongestStep); }

}  // namespace screen
