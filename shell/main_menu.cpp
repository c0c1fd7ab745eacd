// The main menu and the exit question.
#include <array>
#include <string>

#include "screen/card_history.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

constexpr std::array<const char*, 10> kMenuEntries = {
    "F1   >   Rand",     "F2   >   Bilder", "F3   >   Schrift",  "F4   >   Laden",   "F5   >   Speichern",
    "F6   >   Loeschen", "F7   >   Drucken", "F8   >   Version", "F9   >   Config", "F10  >   Ende",
};

constexpr char kExitQuestion[] = "Wollen Sie ZIMBELO verlassen ? (j/n)";

void DrawExitQuestion() {
  screen::FillRect(101, 165, 619, 184, true);
  screen::PrintAt(13, 17, kExitQuestion);
}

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
  for (int k = 1; k <= 10; ++k) screen::PrintAt(2 * k + 1, 50, kMenuEntries[std::size_t(k - 1)], true);
}

}  // namespace

void MainMenu() {
  screen::ClearWorkArea();
  DrawMenuEntries();
  for (;;) {
    const platform::KeyPress k = platform::ReadKeyNow();
    const int code = screen::KeyCode() = screen::KeyCodeOf(k);
    if (code == screen::key::Esc) ExitConfirm();
    if (code >= screen::key::F1 && code <= screen::key::F10) break;
    if (k == std::string(1, kCtrlZ)) StepCard(false);
    if (k == std::string(1, kCtrlY)) StepCard(true);
    if (code == screen::key::F11 || k == "?") HelpScreen();
  }
  screen::KeyCode() -= screen::key::F1 - 1;
  screen::ClearWorkArea();
}

void ExitConfirm() {
  auto& block = screen::Shared().BlockBuffer;
  screen::GetBlock(screen::kConfirmBox.x1, screen::kConfirmBox.y1, screen::kConfirmBox.x2, screen::kConfirmBox.y2,
                   block);
  DrawExitQuestion();
  if (screen::IsYes(platform::WaitKey())) EndProgram();
  screen::PutBlock(screen::kConfirmBox.x1, screen::kConfirmBox.y1, block, screen::Action::Pset);
}

void CloseQuestion() {
  const platform::PageMemory saved = platform::Page();
  const int row = screen::CursorRow(), column = screen::CursorColumn();
  DrawExitQuestion();
  if (screen::IsYes(platform::WaitKey())) EndProgram();
  platform::Page() = saved;
  screen::Locate(row, column);
}

}  // namespace shell
