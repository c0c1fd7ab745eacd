// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo in a web build: the designer with the canvas front end in the
// browser, or headless under node.
#include "platform/start.hpp"
#include "platform/web/web_frontend.hpp"
#include "shell/shell.hpp"

int main(int argc, char** argv) {
  return platform::Start(argc, argv,
                         {shell::Run, shell::CloseQuestion, platform::WebFrontend, platform::WebFailure,
                          ZIMBELO_VERSION});
}
