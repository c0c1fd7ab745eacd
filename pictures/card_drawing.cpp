// Drawing on the card ("Zeichnen", F12 or Ctrl+D in the main menu): the
// tools of drawing_tools.hpp on the card area, a cross as the cursor. Each
// stroke or shape fixed on the card is one undo step.
#include <array>
#include <string>

#include "pictures/card_view.hpp"
#include "pictures/drawing_tools.hpp"
#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

constexpr std::string_view kStatusDrawing = "Cursor > Position  CR > Punkt setzen >ESC<";
static_assert(IsStatusText(kStatusDrawing));

constexpr int kColumn = 36;
constexpr int kFieldWidth = 40;
constexpr int kToolRow = 16, kColourRow = 17, kCursorRow = 18, kAnchorRow = 19;

constexpr std::array<const char*, 12> kHelp = {
    "S  Stift              L  Linie",
    "R  Rechteck           E  Ellipse",
    "F  Fuellen            G  Radierer 1/2/4",
    "V  voll / leer        T  Tinte / Papier",
    "",
    "Cursor               1 Punkt weiter",
    "Pos1 Ende PgUp PgDn  8 Punkte weiter",
    "Leertaste, CR        Punkt setzen",
    "                     (Stift ab / auf)",
    "ESC                  Abbruch, Ende",
    "",
    "Ellipse: 1. Punkt Mitte, 2. Punkt Rand",
};

// The card point the cursor starts on: the middle of the card.
constexpr screen::Point kStart{screen::kCardWidth / 2, screen::kCardHeight / 2};

void ShowHelp() {
  screen::PrintAt(3, 51, "Z E I C H N E N");
  for (std::size_t i = 0; i < kHelp.size(); ++i) screen::PrintAt(5 + int(i), kColumn, kHelp[i]);
}

void ShowState(const Drawing& d) {
  ShowOnCard(DrawingPreview(d));
  InvertCross(d.cursor);
  PrintField(kToolRow, kColumn, "Werkzeug : " + ToolName(d), kFieldWidth);
  PrintField(kColourRow, kColumn, std::string("Farbe    : ") + ColourName(d), kFieldWidth);
  ShowPlace(kCursorRow, kColumn, "Cursor   : ", d.cursor);
  if (d.anchor) {
    ShowPlace(kAnchorRow, kColumn, "Anfang   : ", *d.anchor);
  } else {
    PrintField(kAnchorRow, kColumn, "", kFieldWidth);
  }
}

// The card as the tools left it becomes an undo step of its own.
void FixOnCard(const Drawing& d) {
  ShowOnCard(d.pixels);
  screen::CardStepDone();
}

}  // namespace

void DrawOnCard() {
  screen::ShowStatus(kStatusDrawing);
  ShowHelp();
  Drawing d;
  d.pixels = TakeCardRaster();
  d.cursor = kStart;
  bool moved = false;
  const screen::PointerScope pointer([&](const platform::PointerEvent& event) {
    return DrawingPointer(d, event, CardPointAt(event), OnCard(event), moved);
  });
  for (;;) {
    ShowState(d);
    const Reaction r = DrawingKey(d, NextKey(moved));
    if (r == Reaction::StepDone) FixOnCard(d);
    if (r == Reaction::Leave) {
      ShowOnCard(d.pixels);
      return;
    }
  }
}

}  // namespace pictures
