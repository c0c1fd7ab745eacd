// What the web build asks of its host, the JavaScript engine: where the
// starter disk lies and how much room is left. Under node the real file
// system is the program's (NODERAWFS); in the browser the page preloads the
// starter disk at /starter and keeps the workspace in IndexedDB.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <string>
#include <vector>

#include "platform/host_files.hpp"
#include "platform/workspace.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The file system starts with umask 0777, so every file would be created
// with mode 0000 if the program did not set the usual one first.
const bool g_umask_set = [] {
  ::umask(022);
  return true;
}();

// The folder of the script under node, else "".
EM_JS(char*, ScriptFolder, (), {
  var folder = (typeof __dirname === "string" && typeof process === "object") ? __dirname : "";
  return allocateUTF8(folder);
});

// Free bytes: node asks the real file system; the page leaves its storage
// estimate in Module.zimbeloFreeBytes.
EM_JS(double, FreeBytesOf, (const char* folder), {
  if (typeof process === "object" && typeof require === "function") {
    try {
      var s = require("fs").statfsSync(UTF8ToString(folder));
      return s.bavail * s.bsize;
    } catch (e) {
      return 0;
    }
  }
  return Module["zimbeloFreeBytes"] || 0;
});

// The page copies the kept history into its synchronous storage at once;
// the file system reaches IndexedDB only a moment later.
EM_JS(void, PageKeepHistory, (const char* file, const std::uint8_t* bytes, int size), {
  if (Module["zimbeloKept"]) Module["zimbeloKept"](UTF8ToString(file), HEAPU8.slice(bytes, bytes + size));
});

}  // namespace

void KeptHistoryStored(const std::filesystem::path& file, std::string_view bytes) {
  PageKeepHistory(file.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()), int(bytes.size()));
}

std::filesystem::path FindStarterDisk(std::string* looked) {
  (void)g_umask_set;
  char* script = ScriptFolder();
  const std::string folder = script;
  std::free(script);
  std::vector<fs::path> places;
  if (!folder.empty()) places.push_back(fs::path(folder) / "starter");
  places.push_back("/starter");
  return FirstStarterDisk(places, looked);
}

std::uint64_t FreeBytes(const std::filesystem::path& folder) {
  const double bytes = FreeBytesOf(folder.c_str());
  return bytes > 0 ? std::uint64_t(bytes) : 0;
}

// One program runs in the page or the node process, so nothing else can
// take the name between the look and the rename.
int RenameNew(const std::filesystem::path& temp, const std::filesystem::path& file) {
  if (::access(file.c_str(), F_OK) == 0) return EEXIST;
  return std::rename(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
