// The application shell: start-up, the main loop and menu, dispatch to the
// functions, the version screen.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace shell {

// ---------------------------------------------------------------- menu

void MainMenu();
void ExitConfirm();
// The exit question asked when the window is closed: it keeps the page,
// the text cursor and the shared arrays as they were.
void CloseQuestion();

// ---------------------------------------------------------------- run

// Start-up and the main loop; ends only by throwing platform::ProgramEnd.
[[noreturn]] void Run();

// ---------------------------------------------------------------- version screen

void VersionScreen();

}  // namespace shell
