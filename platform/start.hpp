// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start on the host: the command line read, the workspace,
// drives, printer, key script and front end set up, the designer run, the
// page dumped at the end.
#pragma once

#include <string>

#include "platform/frontend.hpp"

namespace platform {

// What the host side is given of the program above it.
struct Designer {
  void (*run)();             // start-up and main loop; ends by throwing ProgramEnd
  void (*close_question)();  // asked when the window is closed
  Frontend (*window)(const WindowOptions& options);  // the window front end
  std::string (*window_failure)();                   // why the window did not open
  const char* version;
};

// main() of the designer; returns the exit status.
int Start(int argc, char** argv, const Designer& designer);

}  // namespace platform
