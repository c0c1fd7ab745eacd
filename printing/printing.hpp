// Printing: the print menus, the left margin and the bit-image layouts.
#pragma once

namespace printing {

void PrintMenu();  // F7

}  // namespace printing
