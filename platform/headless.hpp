// SPDX-License-Identifier: GPL-3.0-or-later
// The headless front end: no window, no sound; keys come from a key
// script and pauses run on a virtual clock unless real time is asked for.
#pragma once

#include "platform/frontend.hpp"

namespace platform {

Frontend HeadlessFrontend(bool realtime);

}  // namespace platform
