// SPDX-License-Identifier: GPL-3.0-or-later
// The window front end of a web build: the canvas in the browser
// (platform/web/page/), none under node, where only --headless runs.
#pragma once

#include <string>

#include "platform/frontend.hpp"

namespace platform {

Frontend WebFrontend(const WindowOptions& options);
std::string WebFailure();

}  // namespace platform
