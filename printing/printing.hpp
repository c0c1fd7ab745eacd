// Printing: the print menus, the left margin and the bit-image layouts. A
// layout reads the card area of the page and sends it to the printer
// channel piece by piece; it changes nothing on the page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "escp/render.hpp"
#include "platform/platform.hpp"
#include "screen/ui.hpp"

namespace printing {

void PrintMenu();  // F7

// A line of a menu's text at its row and column.
struct MenuLine {
  int row, column;
  const char* text;
};
// Prints each line at its place, the cursor left at the start of the row
// under it.
void ShowMenu(std::span<const MenuLine> lines);
// A click on one of the lines that names a function key ("F3 >>> ...",
// "F11 >>> ...") is that key; nothing else.
std::vector<platform::KeyPress> MenuLineKeys(const platform::PointerEvent& event, std::span<const MenuLine> lines);

// Shows a reduced sheet centred in the work area of the screen page, on a
// cleared work area with a box around the sheet. Draws only; the caller
// waits for the key.
void ShowReducedPage(const escp::Raster& reduced);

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

// The start of every run for a printer of so many pins: an empty error
// hint, then ESC "O" (no skip over the perforation) as the first piece.
void StartPrintRun(platform::PrinterPins pins, platform::PrinterPaper paper = platform::PrinterPaper::Sheets);
void SendPiece(std::span<const std::uint8_t> piece);
void SendText(const std::string& text);
// After the last piece.
void FinishPrintRun();

// A series: several cards in one print run (one job, one preview). Inside
// it each layout's own start and end of a run marks only its card, so the
// run's bytes are those of the cards' runs one after the other.
void BeginSeries(platform::PrinterPins pins);
void EndSeries();
// Ends a series that failed: nothing more is sent.
void AbandonSeries();

// ---------------------------------------------------------------- layouts

using LayoutFn = void (*)(const std::string& margin);
// The layout behind function key `key` (1 for F1) of the menu for printers
// of so many pins; nullptr when that menu has no such entry.
LayoutFn MenuLayout(platform::PrinterPins pins, int key);

// 9 pins: "Poster DIN A4", 2-fold printing, each band struck twice.
void PrintPosterA4(const std::string& margin);
// 24 pins: "Midi Karte", each band struck once, no form feed.
void PrintMidiCard(const std::string& margin);

// The menu's other layouts (printing/other_layouts.cpp): the card laid on
// the printer's dot grid at the size named, each pixel a block of dots.
// 9 pins, "Karte hoch", 2-fold printing: upright, A6 portrait.
void PrintTallCardPins9(const std::string& margin);
// 9 pins, "Postkarte", 4-fold interpolated: turned, A6 landscape.
void PrintPostcardPins9(const std::string& margin);
// 24 pins, "Poster DIN A4": upright on an A4 sheet.
void PrintPosterA4Pins24(const std::string& margin);
// 24 pins, "Postkarte quer": turned, A6 landscape.
void PrintPostcardAcrossPins24(const std::string& margin);
// 24 pins, "Karte hoch": upright, A6 portrait.
void PrintTallCardPins24(const std::string& margin);
// 24 pins, "Mini Karte": upright, half the size of the "Midi Karte".
void PrintMiniCardPins24(const std::string& margin);

// F11 in either menu, the folded card (printing/folded_card_menu.cpp): the
// card on the page as the front, the fold asked, the inside card picked
// from the stored cards, the margin asked. False when given up before the
// run began.
bool PrintFoldedCardFromMenu(platform::PrinterPins pins);

}  // namespace printing
