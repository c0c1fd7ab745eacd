// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo in a web build: the designer with the canvas front end in the
// browser, or headless under node.
#include <emscripten.h>

#include "platform/start.hpp"
#include "platform/web/web_frontend.hpp"
#include "screen/file_picker.hpp"
#include "shell/shell.hpp"

// The page put uploaded files into the workspace's folders: the lists the
// designer reads once a run are read again at their next opening.
extern "C" EMSCRIPTEN_KEEPALIVE void zimbelo_folders_changed() { screen::ListFoldersAgain(); }

int main(int argc, char** argv) {
  return platform::Start(argc, argv,
                         {shell::Run, shell::CloseQuestion, platform::WebFrontend, platform::WebFailure,
                          ZIMBELO_VERSION});
}
