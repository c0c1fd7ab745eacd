// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window manager looks after the window. Without one (a bare X
// server) nobody grants full screen, so the front end does it itself.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// True unless the window is on an X server that has no window manager
// running (other systems always have their compositor).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace platform::sdl
