// Printing: the print menus, the left margin and the bit-image layouts. A
// layout reads the card area of the page and sends it to the printer
// channel piece by piece; it changes nothing on the page.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace printing {

void PrintMenu();  // F7

// ---------------------------------------------------------------- left margin

// A margin is n blanks in front of every graphics line. Larger answers are
// cut to this many blanks, so that no answer costs more than a few
// kilobytes a line (a printer line holds a few hundred characters at most).
constexpr int kMaxMarginBlanks = 10'000;

// Asks "Abstand vom linken Rand ?" and returns the margin text.
std::string AskLeftMargin();
// The margin text for a typed answer: its number rounded, halves to even;
// nothing below 1.
std::string MarginText(const std::string& answer);

// ---------------------------------------------------------------- print runs

// The start of every run: an empty error hint, then ESC "O" (no skip over
// the perforation) as the first piece.
void StartPrintRun();
void SendPiece(std::span<const std::uint8_t> piece);
void SendText(const std::string& text);
// After the last piece.
void FinishPrintRun();

// ---------------------------------------------------------------- layouts

// 9 pins: "Poster DIN A4", 2-fold printing, each band struck twice.
void PrintPosterA4(const std::string& margin);
// 24 pins: "Midi Karte", each band struck once, no form feed.
void PrintMidiCard(const std::string& margin);

// The menu's other entries. Each is the whole entry (margin and run
// included) and ends by going back to the main loop; until its layout is
// built, it returns at once without printing.
void PrintTallCardPins9();          // 9 pins, "Karte hoch", 2-fold printing
void PrintPostcardPins9();          // 9 pins, "Postkarte", 4-fold interpolated
void PrintPosterA4Pins24();         // 24 pins, "Poster DIN A4"
void PrintPostcardAcrossPins24();   // 24 pins, "Postkarte quer"
void PrintTallCardPins24();         // 24 pins, "Karte hoch"
void PrintMiniCardPins24();         // 24 pins, "Mini Karte"

}  // namespace printing
