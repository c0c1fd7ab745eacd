// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering: fonts and glyph output, typing and placing lines, erasing.
#pragma once

#include <string>

#include "screen/ui.hpp"

namespace lettering {

void Lettering();  // F3
void Erasing();    // F6
// Puts the sample of the font with this base name at (362, 294).
void ShowFontSample(const std::string& base_name);

}  // namespace lettering
