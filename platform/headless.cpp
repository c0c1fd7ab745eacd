// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/headless.hpp"

namespace platform {

Frontend HeadlessFrontend(bool realtime) {
  Frontend fe;
  fe.open_display = [] { return true; };
  fe.close_display = [] {};
  // Both pointers stay null, so a caller must test them before calling through them.
  fe.pump = nullptr;
  fe.beep = nullptr;
  fe.realtime = realtime;
  return fe;
}

}  // namespace platform
