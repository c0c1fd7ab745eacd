// SPDX-License-Identifier: GPL-3.0-or-later
// The exit status of every program, the designer's and those beside it:
// 0 done, 1 failed (the reason on standard error), 2 a bad command line
// (one line naming the option or argument, then where the help is).
#pragma once

namespace platform {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadCommandLine = 2;

}  // namespace platform
