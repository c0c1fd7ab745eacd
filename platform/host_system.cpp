// SPDX-License-Identifier: GPL-3.0-or-later
// What the program asks of the Linux host itself: where its own files lie
// (found through /proc/self/exe), how much room a file system has left, and
// a rename that never replaces.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <string>
#include <system_error>

#include "platform/host_files.hpp"
#include "platform/workspace.hpp"

namespace platform {

namespace fs = std::filesystem;

std::filesystem::path FindStarterDisk(std::string* looked) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    if (looked != nullptr) *looked = "the program's own folder, which cannot be found (" + ec.message() + ")";
    return {};
  }
  // Beside the program, installed, or in the build folder of a program
  // built in programs/NAME/.
  const fs::path places[] = {program.parent_path() / "starter",
                             (program.parent_path() / ".." / "share" / "zimbelo" / "starter").lexically_normal(),
                             (program.parent_path() / ".." / ".." / "starter").lexically_normal()};
  return FirstStarterDisk(places, looked);
}

std::uint64_t FreeBytes(const std::filesystem::path& folder) {
  struct statvfs vfs {};
  return ::statvfs(folder.c_str(), &vfs) == 0 ? std::uint64_t(vfs.f_bavail) * vfs.f_frsize : 0;
}

void KeptHistoryStored(const std::filesystem::path&, std::string_view) {}

int RenameNew(const std::filesystem::path& temp, const std::filesystem::path& file) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a new hard link is as exclusive.
  if (::link(temp.c_str(), file.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

}  // namespace platform
