// SPDX-License-Identifier: GPL-3.0-or-later
// The window front end: the page in an SDL2 window, keys from the SDL
// keyboard, the beep through SDL audio.
#pragma once

#include "platform/frontend.hpp"

namespace platform {

Frontend WindowFrontend(const WindowOptions& options);
// Why the last attempt to open the window failed (empty if it did not).
std::string WindowFailure();

}  // namespace platform
