// SPDX-License-Identifier: GPL-3.0-or-later
// A window manager on X announces itself in the root window's
// _NET_SUPPORTING_WM_CHECK: a window of its own that names itself in the
// same property. One that has gone away leaves the entry naming a window
// that no longer exists, which is why both ends are read.
#include "platform/sdl/window_manager.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::sdl {

namespace {

bool g_x_error = false;

int NoteError(Display*, XErrorEvent*) {
  g_x_error = true;
  return 0;
}

// The window that the property names on w, or 0.
::Window NamedWindow(Display* display, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = ::Window(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  XSync(display, False);
  g_x_error = false;
  auto* const previous = XSetErrorHandler(NoteError);
  const ::Window named = NamedWindow(display, DefaultRootWindow(display), check);
  const bool runs = named != 0 && NamedWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(previous);
  return runs && !g_x_error;
}

}  // namespace platform::sdl
