// Placeholder until the window front end lands: no window can be opened.
#include "platform/sdl/sdl_frontend.hpp"

namespace platform {

Frontend WindowFrontend(const WindowOptions&) {
  Frontend fe;
  fe.open_display = [] { return false; };
  return fe;
}

std::string WindowFailure() { return "no window front end"; }

}  // namespace platform
