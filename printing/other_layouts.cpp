// SPDX-License-Identifier: GPL-3.0-or-later
// The print menus' layouts beyond "Poster DIN A4" (9 pins) and "Midi Karte"
// (24 pins). Each lays the card on the printer's dot grid at the size its
// name promises, computed from the printer's units:
//
//   9 pins   "Karte hoch", 2-fach Druck   upright, 496 x 1259 dots at
//            120 x 216 per inch = 105.0 x 148.0 mm (A6 portrait); each band
//            struck twice, the second strike 1/216 inch lower, as the poster
//   9 pins   "Postkarte", 4-fach interpoliert   turned, each pixel 4 x 4
//            with smoothed edges, 1398 x 893 dots at 240 x 216 per inch =
//            148.0 x 105.0 mm (A6 landscape); three strikes a band
//   24 pins  "Poster DIN A4"   upright, each pixel 5 x 11 dots at 180 x 360
//            per inch, 1400 x 3784 dots = 197.6 x 267.0 mm on an A4 sheet
//   24 pins  "Postkarte quer"   turned, 2098 x 1488 dots at 360 x 360 per
//            inch = 148.0 x 105.0 mm (A6 landscape)
//   24 pins  "Karte hoch"   upright, 1488 x 2098 dots at 360 x 360 per inch
//            = 105.0 x 148.0 mm (A6 portrait)
//   24 pins  "Mini Karte"   upright, 420 x 344 dots at 360 x 180 per inch =
//            29.6 x 48.5 mm, half the "Midi Karte" each way; no form feed
#include "printing/dot_grid.hpp"
#include "printing/printing.hpp"
#include "screen/formats.hpp"

namespace printing {

namespace {

using platform::PrinterPins;

constexpr int kA6Short = 105;  // mm
constexpr int kA6Long = 148;
constexpr int kCardWidth = screen::kCardWidth;  // pixels of the card area
constexpr int kCardHeight = 344;

// 9 pins: 120 columns per inch (ESC * 1); rows of 1/216 inch, of which the
// two strikes fill the first two of every three.
constexpr PictureLayout kTallCardPins9{
    {PrinterPins::Nine, 120, 216, 2}, DotsFor(kA6Short, 120), DotsFor(kA6Long, 216), true};

// 9 pins: 240 columns per inch (ESC * 3, in two passes) and every row of
// 1/216 inch, fine enough for the smoothed edges of the 4-fold picture.
constexpr PictureLayout kPostcardPins9{
    {PrinterPins::Nine, 240, 216, 3}, DotsFor(kA6Long, 240), DotsFor(kA6Short, 216), true};

// 24 pins: each pixel 5 columns at 180 per inch (ESC * 39) and 11 rows of
// 1/360 inch (two strikes a band, ESC + 1 and ESC + 47): 1/36 x 11/360
// inch, the 9-pin poster's pixel shape, as large as an A4 sheet allows.
constexpr int kPosterColumnsPerPixel = 5;
constexpr int kPosterRowsPerPixel = 11;
constexpr PictureLayout kPosterA4Pins24{{PrinterPins::TwentyFour, 180, 360, 2},
                                        kPosterColumnsPerPixel * kCardWidth,
                                        kPosterRowsPerPixel * kCardHeight,
                                        true};

// 24 pins at full density: 360 columns per inch (ESC * 40, in two passes)
// and rows of 1/360 inch (two strikes a band).
constexpr DotGrid kFinestPins24{PrinterPins::TwentyFour, 360, 360, 2};
constexpr PictureLayout kPostcardAcrossPins24{kFinestPins24, DotsFor(kA6Long, 360), DotsFor(kA6Short, 360), true};
constexpr PictureLayout kTallCardPins24{kFinestPins24, DotsFor(kA6Short, 360), DotsFor(kA6Long, 360), true};

// 24 pins: the "Midi Karte" pixel is 3 columns at 360 per inch and 2 rows
// at 180; this one is half of that, 1.5 columns and one row, so that the
// card comes out half as wide and half as tall. The paper stays where the
// picture ends, as after the "Midi Karte".
constexpr PictureLayout kMiniCardPins24{
    {PrinterPins::TwentyFour, 360, 180, 1}, kCardWidth * 3 / 2, kCardHeight, false};

}  // namespace

void PrintTallCardPins9(const std::string& margin) { PrintPicture(ReadCard(Turn::Upright), kTallCardPins9, margin); }

void PrintPostcardPins9(const std::string& margin) {
  PrintPicture(Smoothed2x(Smoothed2x(ReadCard(Turn::QuarterTurn))), kPostcardPins9, margin);
}

void PrintPosterA4Pins24(const std::string& margin) {
  PrintPicture(ReadCard(Turn::Upright), kPosterA4Pins24, margin);
}

void PrintPostcardAcrossPins24(const std::string& margin) {
  PrintPicture(ReadCard(Turn::QuarterTurn), kPostcardAcrossPins24, margin);
}

void PrintTallCardPins24(const std::string& margin) { PrintPicture(ReadCard(Turn::Upright), kTallCardPins24, margin); }

void PrintMiniCardPins24(const std::string& margin) { PrintPicture(ReadCard(Turn::Upright), kMiniCardPins24, margin); }

}  // namespace printing
