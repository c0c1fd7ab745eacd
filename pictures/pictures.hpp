// Pictures: listings and the file picker, picture files, placing pictures.
#pragma once

#include "screen/ui.hpp"

namespace pictures {

void PlacePictures();  // F2
void PlaceFrame();     // F1
void DrawOnCard();     // "Zeichnen": the drawing tools on the card
void CardRegion();     // "Ausschnitt": move, copy, mirror ... a part of the card

}  // namespace pictures
