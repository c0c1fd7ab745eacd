// SPDX-License-Identifier: GPL-3.0-or-later
// No printer drivers in the web build: a device target has no status
// lines, as a plain file.
#include <cerrno>

#include "platform/printer_lines.hpp"

namespace platform::lines {

int AskStatus(int, int&) {
  errno = ENOTTY;
  return -1;
}

}  // namespace platform::lines
