// SPDX-License-Identifier: GPL-3.0-or-later
// A printer device's status lines: the parallel port's bits, which the USB
// printer class reports the same way, and the one request that reads them.
#pragma once

namespace platform::lines {

constexpr int kPaperOut = 0x20;  // set: out of paper
constexpr int kError = 0x08;     // clear: the printer reports an error (active low)

// Reads the device's status byte into status; -1 with errno set when the
// device cannot report it (ENOTTY or EINVAL: it has no status lines).
int AskStatus(int fd, int& status);

}  // namespace platform::lines
