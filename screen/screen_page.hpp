// The screen page: the 720 x 348 one-bit page in the byte layout of the
// Hercules card (four banks of 8192 bytes, 90 bytes a pixel line), the
// drawing operations, the text grid, the fixed screen layout and the
// status band. Everything the program shows is drawn through these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "screen/formats.hpp"

namespace screen {

constexpr int kPageWidth = platform::kPageWidth;
constexpr int kPageHeight = platform::kPageHeight;
constexpr int kPageBytes = platform::kPageBytes;
constexpr int kBankBytes = 8192;
constexpr int kLineBytes = 90;

// The byte that holds pixel (x, y); the pixel is bit 7 - x mod 8.
constexpr int PixelAddress(int x, int y) { return kBankBytes * (y % 4) + kLineBytes * (y / 4) + x / 8; }

// Moves a byte address one pixel line down.
constexpr int LineStep(int address) {
  address += kBankBytes;
  if (address >= kPageBytes) address = address - kPageBytes + kLineBytes;
  return address;
}

// ---------------------------------------------------------------- blocks

// A BitBlock: width word, height word (16-bit little-endian), then the
// rows, each ceil(w / 8) bytes, leftmost pixel in bit 7.
constexpr int BlockRowBytes(int width) { return (width + 7) / 8; }
constexpr int BlockSize(int width, int height) { return 4 + height * BlockRowBytes(width); }
int BlockWidth(std::span<const std::uint8_t> block);
int BlockHeight(std::span<const std::uint8_t> block);

enum class Action : int { Xor = 0, Or = 1, And = 2, Pset = 3, Preset = 4 };

// ---------------------------------------------------------------- drawing

void ClearPage();
void SetPixel(int x, int y, int colour);
int ReadPixel(int x, int y);  // 0 or 1; -1 off the page
void DrawLine(int x1, int y1, int x2, int y2, int colour);
void DrawBox(int x1, int y1, int x2, int y2, int colour);
// Fills with colour 0; framed draws the box one pixel outside in colour 1.
// Raises InvalidArgument for x1 == x2, y1 == y2 or a rectangle off the page.
void FillRect(int x1, int y1, int x2, int y2, bool framed = false);
// Copies (x1, y1)-(x2, y2) into target as a BitBlock. Raises
// InvalidArgument for a corner off the page or a target too small.
void GetBlock(int x1, int y1, int x2, int y2, std::span<std::uint8_t> target);
// Puts the BitBlock at the start of source with its top-left pixel at
// (x, y). Raises InvalidArgument unless the whole block lies on the page.
void PutBlock(int x, int y, std::span<const std::uint8_t> source, Action action);

// ---------------------------------------------------------------- text grid

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 14;

// Moves the text cursor to row 1..25, column 1..80.
void Locate(int row, int column);
int CursorRow();
int CursorColumn();
// Prints at the cursor; each character replaces its whole cell. A line end
// moves the cursor to column 1 of the next row.
void Print(std::string_view text, bool line_end = false);
void PrintAt(int row, int column, std::string_view text, bool line_end = false);
// Draws one character cell without moving the cursor.
void DrawCell(int row, int column, unsigned char code);

// ---------------------------------------------------------------- screen layout

struct Rect {
  int x1, y1, x2, y2;
};
constexpr Rect kCardArea{3, 2, 3 + kCardWidth - 1, 2 + kCardHeight - 1};  // 3, 2, 282, 345
constexpr Rect kWorkArea{286, 15, 716, 345};
constexpr Rect kConfirmBox{100, 164, 620, 185};

void DrawScreenFrame();
void DrawCardFrame(int colour = 1);
void ClearWorkArea();

// ---------------------------------------------------------------- status band

constexpr std::string_view StatusMenu = "      Auswahl mit den Funktionstasten      ";
constexpr std::string_view StatusPaging = "Pg Up>zurueck   Pg Dn>vorwaerts   ESC>Ende";
constexpr std::string_view StatusPick = "Cursor>Auswahl  CR> o.k. >PgUp<>PgDn<>ESC<";
constexpr std::string_view StatusPosition = "Cursor > Position  CR > Bestaetigung >ESC<";
constexpr std::string_view StatusChoose = "Cursor > Auswahl  CR > Bestaetigung  >ESC<";
constexpr std::string_view StatusTextEntry = "CR > Uebernahme   ABC   ALT(123)     >ESC<";
constexpr std::string_view StatusErase = "Cursor > Position    CR > loeschen   >ESC<";
// The status texts of the screens that had none of their own, so that no
// screen shows the text of the one before it.
constexpr std::string_view StatusTyping = "Text eingeben    CR > o.k.    ESC > leeren";
constexpr std::string_view StatusYesNo = "   j > ja        jede andere Taste > nein ";
constexpr std::string_view StatusCardName = "Name eingeben  CR > speichern  leer > Ende";
constexpr std::string_view StatusAnyKey = "      weiter mit einer beliebigen Taste   ";
constexpr std::string_view StatusContinue = "CR > weiter                  ESC > Abbruch";
static_assert(StatusTyping.size() == 42 && StatusYesNo.size() == 42 && StatusCardName.size() == 42 &&
              StatusAnyKey.size() == 42 && StatusContinue.size() == 42);

void ShowStatus(std::string_view text);

}  // namespace screen
