// The main menu and the exit question.
#include <array>
#include <string>

#include "screen/card_history.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// Lets the user choose a function by key or mouse and guards the way out of the program. MainMenu
// reads keys until one gives an entry number and leaves that number in the shared KeyCode, from
// which the main loop dispatches. Clicks come in as function keys through MenuPointer, so both
// take the same path. The two exit questions share their drawing and their answer, and a yes
// leaves by throwing ProgramEnd; they differ in how they restore the screen after a no.
constexpr std::array<const char*, 10> kMenuEntries = {
    "F1   >   Rand",     "F2   >   Bilder", "F3   >   Schrift",  "F4   >   Laden",   "F5   >   Speichern",
    "F6   >   Loeschen", "F7   >   Drucken", "F8   >   Version", "F9   >   Config", "F10  >   Ende",
};

constexpr char kExitQuestion[] = "Wollen Sie ZIMBELO verlassen ? (j/n)";

constexpr int kExitRow = 13, kExitColumn = 17;
constexpr int kMenuColumn = 50;
// Entry 1 stands on row 3, entry 10 on row 21. Drawing and hit test both use this, so clicks match
// the text.
constexpr int MenuRow(int k) { return 2 * k + 1; }

void DrawExitQuestion() {
  screen::FillRect(101, 165, 619, 184, true);
  screen::PrintAt(kExitRow, kExitColumn, kExitQuestion);
}

bool ExitAnswered() { return screen::IsYes(screen::WaitAnswer(kExitRow, kExitColumn, kExitQuestion)); }

[[noreturn]] void EndProgram() {
  screen::ClearPage();
  throw platform::ProgramEnd{0};
}

// Ctrl+Z and Ctrl+Y step through the card's history; with no step left
// there is only the beep.
void StepCard(bool forward) {
  if (!(forward ? screen::RedoCardChange() : screen::UndoCardChange())) platform::Beep();
}

void DrawMenuEntries() {
  for (int k = 1; k <= 10; ++k) screen::PrintAt(MenuRow(k), kMenuColumn, kMenuEntries[std::size_t(k - 1)], true);
}

// A click on a menu line is its function key.
screen::PointerKeys MenuPointer(const platform::PointerEvent& event) {
  if (!screen::IsPress(event, platform::PointerButton::Left)) return {};
  for (int k = 1; k <= 10; ++k) {
    if (screen::OnText(event, MenuRow(k), kMenuColumn, kMenuEntries[std::size_t(k - 1)])) {
      return {screen::ExtendedKey(screen::key::F1 + k - 1)};
    }
  }
  return {};
}

}  // namespace

void MainMenu() {
  screen::ClearWorkArea();
  DrawMenuEntries();
  const screen::PointerScope pointer(MenuPointer);
  int entry = 0;
  while (entry == 0) {
    const platform::KeyPress k = platform::ReadKeyNow();
    const int code = screen::KeyCode() = screen::KeyCodeOf(k);
    // Comes back only after a no, and the menu then goes on reading keys.
    if (code == screen::key::Esc) ExitConfirm();
    if (code >= screen::key::F1 && code <= screen::key::F10) entry = code - (screen::key::F1 - 1);
    if (k == std::string(1, kCtrlZ)) StepCard(false);
    if (k == std::string(1, kCtrlY)) StepCard(true);
    if (code == screen::key::F11 || k == "?") HelpScreen();
    if (code == screen::key::F12 || k == std::string(1, kCtrlD)) entry = kDrawingEntry;
    if (k == std::string(1, kCtrlA)) entry = kRegionEntry;
    if (k == std::string(1, kCtrlB)) entry = kPictureEditorEntry;
  }
  // Overwrites the raw key code: Dispatch expects the entry number, 1 to 13.
  screen::KeyCode() = entry;
  screen::ClearWorkArea();
}

void ExitConfirm() {
  auto& block = screen::Shared().BlockBuffer;
  screen::GetBlock(screen::kConfirmBox.x1, screen::kConfirmBox.y1, screen::kConfirmBox.x2, screen::kConfirmBox.y2,
                   block);
  DrawExitQuestion();
  if (ExitAnswered()) EndProgram();
  screen::PutBlock(screen::kConfirmBox.x1, screen::kConfirmBox.y1, block, screen::Action::Pset);
}

void CloseQuestion() {
  // A copy of its own, not BlockBuffer as in ExitConfirm: an interrupted function may still have
  // its data there.
  const platform::PageMemory saved = platform::Page();
  const int row = screen::CursorRow(), column = screen::CursorColumn();
  DrawExitQuestion();
  if (ExitAnswered()) EndProgram();
  platform::Page() = saved;
  screen::Locate(row, column);
}

}  // namespace shell
