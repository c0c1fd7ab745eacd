// Reading a key script file: anything a name can point at (a file, a pipe,
// standard input) up to the size a script can have.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_script.hpp"

namespace platform {

namespace {

// How long a named pipe or a device may keep the script waiting: for its
// first bytes (a pipe nobody writes to), and between two reads.
constexpr int kWaitMilliseconds = 10'000;

// Waits until fd can be read; false after kWaitMilliseconds.
bool WaitForBytes(int fd) {
  pollfd p{fd, POLLIN, 0};
  int r = 0;
  do {
    r = ::poll(&p, 1, kWaitMilliseconds);
  } while (r < 0 && errno == EINTR);
  return r != 0;
}

}  // namespace

bool ReadKeyScriptFile(const std::string& name, std::string& text, std::string& why) {
  text.clear();
  // A named file is opened without waiting: opening a named pipe would
  // otherwise wait for its writer for ever.
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "a folder";
    ok = false;
  }
  // A pipe without a writer reads as ended at once: its first bytes are
  // waited for.
  if (ok && fd != STDIN_FILENO && S_ISFIFO(st.st_mode) && !WaitForBytes(fd)) {
    why = "nobody wrote to the named pipe within 10 seconds";
    ok = false;
  }
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitForBytes(fd)) {
        why = "nothing more came within 10 seconds";
        ok = false;
      }
      continue;
    }
    if (n < 0) {
      why = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + std::size_t(n) > kMaxScriptBytes) {
      why = KeyScriptTooLong();
      ok = false;
    } else {
      text.append(chunk, std::size_t(n));
    }
  }
  if (fd != STDIN_FILENO) ::close(fd);
  if (!ok) text.clear();
  return ok;
}

}  // namespace platform
