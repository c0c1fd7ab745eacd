// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo: the designer on the host, with the window front end.
#include "platform/sdl/sdl_frontend.hpp"
#include "platform/start.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
  return platform::Start(argc, argv,
                         {shell::Run, shell::CloseQuestion, platform::WindowFrontend, platform::WindowFailure,
                          ZIMBELO_VERSION});
}
