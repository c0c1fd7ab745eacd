// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the program under test with LD_PRELOAD by the soak test:
// when the program ends, it writes every descriptor still open other than
// standard input, output and error into the file named by
// ZIMBELO_FD_REPORT, one "NUMBER TARGET" a line (an empty file: none). The
// program itself is not changed for it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

__attribute__((destructor)) void ReportOpenDescriptors() {
  const char* report = std::getenv("ZIMBELO_FD_REPORT");
  if (report == nullptr || *report == '\0') return;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return;
  const int own = ::dirfd(dir);
  std::string lines;
  while (const dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd <= 2 || fd == own) continue;
    char target[512] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    lines += std::string(e->d_name) + " " + (n > 0 ? std::string(target, std::size_t(n)) : "?") + "\n";
  }
  ::closedir(dir);
  const int out = ::open(report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (::write(out, lines.data(), lines.size()) < 0) {
  }
  ::close(out);
}

}  // namespace
