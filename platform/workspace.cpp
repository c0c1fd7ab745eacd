// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/workspace.hpp"

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"


#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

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

constexpr const char* kManifest = kStarterManifest;
// A starter file larger than this is not one the generator wrote.
constexpr std::uintmax_t kMaxStarterFile = 16u << 20;

// Writes text beside file under a temporary name and renames it over file.
bool WriteFile(const fs::path& file, const std::string& text, std::string& error) {
  const int err = ReplaceHostFile(file, text);
  if (err != 0) error = "cannot write " + file.string() + ": " + std::strerror(err);
  return err == 0;
}

bool ReadFile(const fs::path& file, std::string& text, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxStarterFile) {
    error = "cannot read " + file.string() + (ec ? ": " + ec.message() : ": too large");
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

// A manifest line names a file below the starter disk: relative, without
// "." or ".." parts.
bool SafeRelative(const std::string& line) {
  if (line.empty() || line.front() == '/') return false;
  for (const fs::path& part : fs::path(line)) {
    if (part == "." || part == ".." || part.empty()) return false;
  }
  return true;
}

bool Fill(const fs::path& dir, const fs::path& starter, std::string& error) {
  std::string manifest;
  if (!ReadFile(starter / kManifest, manifest, error)) return false;
  std::error_code ec;
  fs::create_directories(dir / "a", ec);
  for (const Folder& f : kFolders) fs::create_directories(dir / "a" / f.name, ec);
  if (ec) {
    error = "cannot create the folders of drive A: in " + dir.string() + ": " + ec.message();
    return false;
  }
  std::istringstream lines(manifest);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (!SafeRelative(line)) {
      error = (starter / kManifest).string() + " names '" + line + "', which is not a file of the starter disk";
      return false;
    }
    std::string bytes;
    if (!ReadFile(starter / line, bytes, error)) return false;
    fs::create_directories((dir / line).parent_path(), ec);
    if (!WriteFile(dir / line, bytes, error)) return false;
  }
  for (const Folder& f : kFolders) {
    if (!WriteFile(dir / "a" / f.name / f.marker, "", error)) return false;
  }
  std::string config;
  for (const char* l : kConfigLines) config += std::string(l) + "\r\n";
  // The settings file comes last: a workspace that has it is complete.
  return WriteFile(dir / "config.zmb", config, error);
}

// What the programs write into a workspace of their own accord, also
// before it was made: print runs, the log, the card's history.
bool OwnOutput(const fs::path& name) {
  const std::string n = name.string();
  return n == "druck" || n == kFailureLogName || n == std::string(kFailureLogName) + ".1" || n == kKeptHistoryName;
}

// Whether dir holds nothing but the programs' own output (which is put in
// kept); false too when it cannot be read.
bool OnlyOwnOutput(const fs::path& dir, std::vector<fs::path>* kept) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!OwnOutput(entry.path().filename())) return false;
    if (kept != nullptr) kept->push_back(entry.path().filename());
  }
  return !ec;
}

}  // namespace

bool IsStarterFile(const std::string& dos_name) {
  const ResolvedPath r = ResolveDosPath(dos_name);
  if (r.error != ErrorCode::None || r.host.empty()) return false;
  const fs::path starter = FindStarterDisk();
  std::string manifest, error;
  if (starter.empty() || !ReadFile(starter / kManifest, manifest, error)) return false;
  const auto lower = [](std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string name = lower(r.host.filename().string());
  std::istringstream lines(manifest);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && lower(fs::path(line).filename().string()) == name) return true;
  }
  return false;
}

std::filesystem::path DefaultWorkspace() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "zimbelo";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "share" / "zimbelo";
}

std::filesystem::path FirstStarterDisk(std::span<const std::filesystem::path> places, std::string* looked) {
  std::error_code ec;
  std::string tried;
  for (const fs::path& place : places) {
    if (fs::is_regular_file(place / kManifest, ec)) return place;
    tried += (tried.empty() ? "" : " and ") + place.string();
  }
  if (looked != nullptr) *looked = tried;
  return {};
}

bool CreateWorkspace(const std::filesystem::path& dir, const std::filesystem::path& starter, std::string& error) {
  std::error_code ec;
  const bool existed = fs::exists(dir, ec);
  std::vector<fs::path> kept;
  if (existed) {
    if (!fs::is_directory(dir, ec)) {
      error = dir.string() + " exists and is not a folder";
      return false;
    }
    if (!OnlyOwnOutput(dir, &kept)) {
      error = dir.string() + " already holds files; a workspace is only made in a new or empty folder";
      return false;
    }
  }
  if (!fs::is_regular_file(starter / kManifest, ec)) {
    error = starter.string() + " is not a starter disk (it has no " + kManifest + ")";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  if (Fill(dir, starter, error)) return true;
  // Leave the folder as it was found: with what it held, or not there at all.
  if (existed) {
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (std::find(kept.begin(), kept.end(), entry.path().filename()) == kept.end()) made.push_back(entry.path());
    }
    for (const fs::path& path : made) fs::remove_all(path, ec);
  } else {
    fs::remove_all(dir, ec);
  }
  return false;
}

bool FindWorkspace(const std::optional<std::filesystem::path>& given, std::filesystem::path& workdir,
                   std::string& error) {
  std::error_code ec;
  workdir = given ? *given : DefaultWorkspace();
  const fs::file_status status = fs::status(workdir, ec);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_directory(status)) {
    error = (given ? "--workdir " : "the workspace ") + workdir.string() + " is not a folder";
    return false;
  }
  const bool is_new = !exists || (!fs::exists(workdir / "config.zmb", ec) && OnlyOwnOutput(workdir, nullptr));
  if (is_new && !CreateWorkspace(workdir, error)) return false;
  workdir = fs::absolute(workdir, ec);
  return true;
}

bool CreateWorkspace(const std::filesystem::path& dir, std::string& error) {
  std::string looked;
  const fs::path starter = FindStarterDisk(&looked);
  if (starter.empty()) {
    error = "no starter disk found (looked in " + looked + "); build the target 'starter' or install zimbelo";
    return false;
  }
  return CreateWorkspace(dir, starter, error);
}

}  // namespace platform
