// Reading a key script file in the web build. Under node the file system is
// the host's, but emscripten reads a named pipe or /dev/stdin as a file with
// a position ("Invalid seek") and has no stat of standard input, so node's
// own reads take the script, from wherever the name points, up to the size
// a script can have. The page runs no key scripts.
#include <cstdlib>
#include <cstring>

#include "platform/key_script.hpp"

extern "C" {
// The whole file ("-": standard input) into a malloc'd buffer and its size,
// or null with *failure: an errno, -1 a folder, -2 longer than the limit,
// -3 no node.
char* zimbelo_read_whole(const char* name, double limit, double* size, int* failure);
}

namespace platform {

bool ReadKeyScriptFile(const std::string& name, std::string& text, std::string& why) {
  text.clear();
  double size = 0;
  int failure = 0;
  char* data = zimbelo_read_whole(name.c_str(), double(kMaxScriptBytes), &size, &failure);
  if (data == nullptr) {
    why = failure == -1   ? "a folder"
          : failure == -2 ? KeyScriptTooLong()
          : failure == -3 ? "the page reads no key scripts"
                          : std::strerror(failure);
    return false;
  }
  text.assign(data, std::size_t(size));
  std::free(data);
  return true;
}

}  // namespace platform
