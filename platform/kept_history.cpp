// The card's history kept between runs: WORKDIR/history.zmb, read once at
// the start and replaced whole after each change of the card.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

namespace {

bool g_store_failed = false;

std::filesystem::path KeptHistoryFile() { return CurrentHostSetup().workdir / kKeptHistoryName; }

// Reads a regular file of at most kMaxKeptHistoryBytes; false with the
// reason. A file that is no regular file is never opened for reading (a
// named pipe would wait for ever).
bool ReadBounded(const std::filesystem::path& file, std::string& bytes, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) why = std::strerror(errno);
  if (ok && !S_ISREG(st.st_mode)) why = "not a regular file", ok = false;
  if (ok && st.st_size > kMaxKeptHistoryBytes) why = "larger than any history", ok = false;
  if (ok) {
    bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += std::size_t(n);
    }
    // A file that shrank meanwhile is read as far as it goes; its check fails.
    bytes.resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool KeepsHistory() { return CurrentHostSetup().keep_history; }

bool ReadKeptHistory(std::string& bytes) {
  bytes.clear();
  if (!KeepsHistory()) return false;
  const std::filesystem::path file = KeptHistoryFile();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return false;
  std::string why;
  if (ReadBounded(file, bytes, why)) return true;
  KeptHistoryUnusable(why);
  bytes.clear();
  return false;
}

void StoreKeptHistory(std::span<const std::uint8_t> bytes) {
  if (!KeepsHistory()) return;
  const std::filesystem::path file = KeptHistoryFile();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const int err = ReplaceHostFile(file, text);
  if (err == 0) {
    KeptHistoryStored(file, text);
    return;
  }
  if (g_store_failed) return;
  g_store_failed = true;
  ReportLine("zimbelo: cannot keep the card's history in " + file.string() + ": " + std::strerror(err) +
             " (the card itself is not affected)");
}

void KeptHistoryUnusable(const std::string& why) {
  ReportLine("zimbelo: the card's history " + KeptHistoryFile().string() + " is not used: " + why);
}

}  // namespace platform
