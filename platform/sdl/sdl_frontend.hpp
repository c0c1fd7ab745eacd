// The window front end: the page in an SDL2 window, keys from the SDL
// keyboard, the beep through SDL audio.
#pragma once

#include "platform/frontend.hpp"

namespace platform {

struct WindowOptions {
  int scale_x = 2;  // window pixels per page pixel, across
  int scale_y = 3;  // and down: Hercules pixels are about 1.5 times as tall as wide
  Tint tint = Tint::White;
  bool fullscreen = false;
  // Instead of the scale above, the largest whole scale whose window fits
  // the desktop's usable area (scale 1 on a smaller screen, the window
  // then no larger than that area).
  bool fit_screen = false;
};

Frontend WindowFrontend(const WindowOptions& options);
// Why the last attempt to open the window failed (empty if it did not).
std::string WindowFailure();

}  // namespace platform
