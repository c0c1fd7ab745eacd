// Reading a key script file: anything a name can point at (a file, a pipe,
// standard input) up to the size a script can have.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_script.hpp"

namespace platform {

bool ReadKeyScriptFile(const std::string& name, std::string& text, std::string& why) {
  text.clear();
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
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
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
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
