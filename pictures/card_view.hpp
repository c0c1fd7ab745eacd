// The card as the drawing functions see it: a raster of the card area,
// put back on the page whole, with cursors drawn over it that never join
// the card (they are drawn inverted on the page and gone with the next
// showing of the raster).
#pragma once

#include <string_view>

#include "platform/platform.hpp"
#include "screen/raster.hpp"

namespace pictures {

// Card points: (0, 0) is the card area's top-left pixel, (3, 2) on the page.
screen::Raster TakeCardRaster();
void ShowOnCard(const screen::Raster& card);
// Inverts a small cross around the point: four arms of 4 pixels, 2 away
// from it, so the point itself stays to be seen.
void InvertCross(screen::Point p);
// Inverts the outline of the rectangle with corners a and b.
void InvertOutline(screen::Point a, screen::Point b);

// The card point under a pointer event, kept on the card; whether the
// event lies on the card itself.
screen::Point CardPointAt(const platform::PointerEvent& event);
bool OnCard(const platform::PointerEvent& event);
// The next key; the empty key when none is waiting but `moved` was set
// (the pointer moved a cursor that is to be shown), which it clears.
platform::KeyPress NextKey(bool& moved);

// "X 140  Y 172" at the row and column (card points, from 0).
void ShowPlace(int row, int column, std::string_view label, screen::Point p);
// Prints the text at the row and column, blanks after it to width.
void PrintField(int row, int column, std::string_view text, int width);

// A status text of the drawing functions (42 characters, as every other).
constexpr bool IsStatusText(std::string_view text) { return text.size() == 42; }

}  // namespace pictures
