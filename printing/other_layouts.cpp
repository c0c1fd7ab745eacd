// The print menus' entries whose layouts are not built yet: each goes back
// to the main loop without printing.
#include "printing/printing.hpp"

namespace printing {

void PrintTallCardPins9() {}
void PrintPostcardPins9() {}
void PrintPosterA4Pins24() {}
void PrintPostcardAcrossPins24() {}
void PrintTallCardPins24() {}
void PrintMiniCardPins24() {}

}  // namespace printing
