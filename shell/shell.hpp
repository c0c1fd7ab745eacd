// The application shell: start-up, the main loop and menu, dispatch to the
// functions, the version screen.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "screen/ui.hpp"

namespace shell {

// Plain keys the main menu acts on besides the function keys.
constexpr char kCtrlY = 25;  // redo
constexpr char kCtrlZ = 26;  // undo
constexpr char kCtrlA = 1;   // a part of the card ("Ausschnitt")
constexpr char kCtrlB = 2;   // the picture editor ("Bild zeichnen")
constexpr char kCtrlD = 4;   // drawing on the card ("Zeichnen"), as F12

// The menu's entry numbers past F1..F10 for the functions reached by the
// keys above.
constexpr int kDrawingEntry = 11;
constexpr int kRegionEntry = 12;
constexpr int kPictureEditorEntry = 13;

// ---------------------------------------------------------------- menu

void MainMenu();
void ExitConfirm();
// The exit question asked when the window is closed: it keeps the page,
// the text cursor and the shared arrays as they were.
void CloseQuestion();

// The help page (F11 or "?" in the main menu); any key but PgUp and PgDn
// ends it, and the page is then exactly as before.
void HelpScreen();

// ---------------------------------------------------------------- run

// Start-up and the main loop; ends only by throwing platform::ProgramEnd.
[[noreturn]] void Run();

// ---------------------------------------------------------------- version screen

void VersionScreen();

}  // namespace shell
