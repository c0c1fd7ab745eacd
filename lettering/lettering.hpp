// Lettering: fonts and glyph output, typing and placing lines, erasing.
#pragma once

namespace lettering {

void Lettering();  // F3
void Erasing();    // F6

}  // namespace lettering
