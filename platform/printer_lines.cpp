// SPDX-License-Identifier: GPL-3.0-or-later
// The status request of the Linux printer drivers (lp and usblp).
#include "platform/printer_lines.hpp"

#include <linux/lp.h>
#include <sys/ioctl.h>

namespace platform::lines {

static_assert(kPaperOut == LP_POUTPA && kError == LP_PERRORP);

int AskStatus(int fd, int& status) { return ::ioctl(fd, LPGETSTATUS, &status); }

}  // namespace platform::lines
