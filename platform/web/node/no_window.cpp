// SPDX-License-Identifier: GPL-3.0-or-later
// Under node there is no window: only headless runs.
#include "platform/web/web_frontend.hpp"

namespace platform {

namespace {
bool NoDisplay() { return false; }
}  // namespace

Frontend WebFrontend(const WindowOptions&) {
  Frontend frontend;
  frontend.open_display = NoDisplay;
  return frontend;
}

std::string WebFailure() { return "this build has no window"; }

}  // namespace platform
