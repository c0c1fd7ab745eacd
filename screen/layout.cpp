// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed screen layout: frames, work area and status band.
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace screen {

void DrawScreenFrame() {
  DrawBox(0, 0, 719, 347, 1);
  DrawBox(1, 1, 718, 346, 1);
  DrawBox(2, 1, 717, 346, 1);
  for (int x = 283; x <= 285; ++x) DrawLine(x, 2, x, 346, 1);
  DrawLine(286, 14, 719, 14, 1);
}

void DrawCardFrame(int colour) {
  DrawBox(0, 0, 285, 347, colour);
  DrawBox(1, 1, 284, 346, colour);
  DrawBox(2, 1, 283, 346, colour);
}

void ClearWorkArea() { FillRect(kWorkArea.x1, kWorkArea.y1, kWorkArea.x2, kWorkArea.y2); }

void ShowStatus(std::string_view text) {
  // Printed cells are opaque and take the top frame lines with them; the
  // topmost line is drawn again.
  PrintAt(1, 37, text, true);
  DrawLine(283, 0, 719, 0, 1);
}

}  // namespace screen
