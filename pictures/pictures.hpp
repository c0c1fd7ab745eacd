// Pictures: listings and the file picker, picture files, placing pictures.
#pragma once

#include <cstdint>
#include <string>

#include "screen/raster.hpp"
#include "screen/ui.hpp"

namespace pictures {

void PlacePictures();  // F2
void PlaceFrame();     // F1
void DrawOnCard();     // "Zeichnen": the drawing tools on the card
void CardRegion();     // "Ausschnitt": move, copy, mirror ... a part of the card
void NewPicture();     // "Bild zeichnen": the picture editor on a new picture
// The picture editor on picture `index` of the picture file (-1 and "" for
// a new picture).
void EditPicture(const std::string& file, std::int32_t index, const screen::Raster& picture);

}  // namespace pictures
