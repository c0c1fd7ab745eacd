#include "platform/workspace.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

struct Folder {
  const char* name;    // below drive A:
  const char* marker;  // the file that tells the right disk is in
};

constexpr Folder kFolders[] = {
    {"bilder", "bilder"},
    {"schrift", "font"},
    {"rand", "rand"},
    {"karten", "eps"},
};

// Ten lines, each ended by CR LF: a label before each path, then the
// carried line and the printer type.
constexpr const char* kConfigLines[] = {
    "Bilder",  "a:\\bilder\\", "Schriften", "a:\\schrift\\", "Raender",
    "a:\\rand\\", "Karten",    "a:\\karten\\", "",           "FX",
};

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  return bool(out);
}

}  // namespace

std::filesystem::path DefaultWorkspace() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "zimbelo";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "share" / "zimbelo";
}

bool CreateWorkspace(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  if (std::filesystem::exists(dir, ec)) {
    if (!std::filesystem::is_directory(dir, ec)) {
      error = dir.string() + " exists and is not a folder";
      return false;
    }
    if (!std::filesystem::is_empty(dir, ec)) {
      error = dir.string() + " already holds files; a workspace is only made in a new or empty folder";
      return false;
    }
  }
  std::filesystem::create_directories(dir / "a", ec);
  if (ec) {
    error = "cannot create " + (dir / "a").string() + ": " + ec.message();
    return false;
  }
  for (const Folder& f : kFolders) {
    std::filesystem::create_directories(dir / "a" / f.name, ec);
    if (ec || !WriteFile(dir / "a" / f.name / f.marker, "")) {
      error = "cannot create " + (dir / "a" / f.name).string();
      return false;
    }
  }
  std::string config;
  for (const char* line : kConfigLines) config += std::string(line) + "\r\n";
  if (!WriteFile(dir / "config.zmb", config)) {
    error = "cannot write " + (dir / "config.zmb").string();
    return false;
  }
  return true;
}

}  // namespace platform
