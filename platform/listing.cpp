// SPDX-License-Identifier: GPL-3.0-or-later
// Directory listings written by the platform itself: no command line is
// ever handed to a shell. The layout is the one a DOS "dir" writes and the
// listing reader relies on: four header lines, one line a matching file
// (upper-case base name in columns 1 to 8), one footer line; CR LF line ends
// and never a comma.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

namespace {

constexpr std::size_t kMaxListed = 35;

struct Listed {
  std::string base, ext;  // capitals, code page 437
  long long size = 0;
  std::time_t modified = 0;
};

bool DosNameChar(unsigned char c) {
  if (c <= 32 || c == 127) return false;
  return std::string_view("\"*+,./:;<=>?[\\]|").find(char(c)) == std::string_view::npos;
}

// Splits a host name into an 8.3 base and extension; false when a DOS
// program could not use the name.
bool SplitDosName(const std::string& name, std::string& base, std::string& ext) {
  const std::size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base + ext) {
    if (!DosNameChar(c)) return false;
  }
  return true;
}

// DOS wildcards: '*' matches the rest of the part, '?' one character.
bool MatchPart(const std::string& pattern, const std::string& text) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= text.size()) return false;
    if (pattern[i] != '?' && pattern[i] != text[i]) return false;
  }
  return i == text.size();
}

bool Matches(const std::string& pattern, const std::string& base, const std::string& ext) {
  std::string pbase, pext;
  const std::string up = FoldDosCase(pattern);
  const std::size_t dot = up.find('.');
  pbase = up.substr(0, dot);
  pext = dot == std::string::npos ? std::string() : up.substr(dot + 1);
  return MatchPart(pbase, base) && MatchPart(pext, ext);
}

// One listing line, ended by CR LF.
[[gnu::format(printf, 1, 2)]] std::string Line(const char* format, ...) {
  char buffer[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return std::string(buffer) + "\r\n";
}

std::string DosFolderName(const std::string& dos_dir) {
  std::string name = FoldDosCase(dos_dir);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  if (name.size() < 2 || name[1] != ':') name = "C:" + (name.empty() || name[0] != '\\' ? "\\" + name : name);
  while (name.size() > 3 && name.back() == '\\') name.pop_back();
  return name;
}

// A folder that refuses the listing is, to the user, a write-protected
// diskette: the disk error path with its hint and the chance to repeat.
ErrorCode WriteError(int err) {
  return err == EACCES || err == EPERM ? ErrorCode::WriteProtected : ErrorFromErrno(err);
}

// The files of folder that match pattern, in name order. Of twins that
// differ only in letter case the one the file operations open is taken
// (the first host name in byte order), and listed only when it is a
// regular file, so that the size shown is the size of the file loaded.
ErrorCode Collect(const std::filesystem::path& folder, const std::string& pattern, std::vector<Listed>& files) {
  files.clear();
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return ErrorFromErrno(errno);
  std::map<std::string, std::pair<Listed, std::string>> twins;  // "BASE.EXT" -> the file, its host name
  while (dirent* e = ::readdir(d)) {
    const std::string host = e->d_name;
    const std::optional<std::string> dos = HostNameToDos(host);
    Listed f;
    if (!dos || !SplitDosName(*dos, f.base, f.ext)) continue;
    f.base = FoldDosCase(f.base);
    f.ext = FoldDosCase(f.ext);
    if (!Matches(pattern, f.base, f.ext)) continue;
    const auto [at, added] = twins.try_emplace(f.base + "." + f.ext, f, host);
    if (!added && host < at->second.second) at->second = {f, host};
  }
  ::closedir(d);
  for (auto& [key, twin] : twins) {
    struct stat st {};
    if (::stat((folder / twin.second).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    twin.first.size = st.st_size;
    twin.first.modified = st.st_mtime;
    files.push_back(twin.first);
  }
  return ErrorCode::None;
}

// ---------------------------------------------------------------- listings in the cache folder

// Listings written to the cache folder, by the host file they stand for.
std::map<std::filesystem::path, std::filesystem::path> g_cached;

// $XDG_CACHE_HOME/zimbelo, else ~/.cache/zimbelo; empty when neither is set.
std::filesystem::path CacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "zimbelo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".cache" / "zimbelo";
  return {};
}

// One cache file for each folder and listing name: the listing's name
// after a hash (FNV-1a) of its folder.
std::filesystem::path CacheFileFor(const std::filesystem::path& host) {
  const std::filesystem::path folder = CacheFolder();
  if (folder.empty()) return {};
  std::uint64_t hash = 1469598103934665603ULL;
  for (const char c : host.parent_path().string()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char prefix[20];
  std::snprintf(prefix, sizeof prefix, "%016llx-", static_cast<unsigned long long>(hash));
  return folder / "listings" / (prefix + host.filename().string());
}

// Writes the listing in place of host to the cache folder; 0 or errno.
int WriteToCache(const std::filesystem::path& host, const std::string& text) {
  const std::filesystem::path file = CacheFileFor(host);
  if (file.empty()) return ENOENT;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return ec.value();
  const int err = ReplaceHostFile(file, text);
  if (err == 0) g_cached[host] = file;
  return err;
}

ErrorCode WriteListingOnce(const std::string& dos_dir, const std::string& pattern, const std::string& listing_name) {
  const ResolvedPath target = ResolveDosPath(dos_dir + listing_name);
  if (!target.host.empty()) NoteHostPath(target.host.parent_path().string());
  if (target.error != ErrorCode::None) return target.error;
  const std::filesystem::path folder = target.host.parent_path();
  std::vector<Listed> files;
  if (const ErrorCode code = Collect(folder, pattern, files); code != ErrorCode::None) return code;
  if (files.size() > kMaxListed) files.resize(kMaxListed);

  const std::string folder_name = DosFolderName(dos_dir);
  std::string text = "\r\n";
  text += Line(" Datentraeger in Laufwerk %c hat keinen Namen", folder_name[0]);
  text += Line(" Verzeichnis von %s", folder_name.c_str());
  text += "\r\n";
  if (files.empty()) {
    text += Line("Datei nicht gefunden");
  } else {
    for (const Listed& f : files) {
      std::tm tm {};
      ::localtime_r(&f.modified, &tm);
      text += Line("%-8s %-3s %10lld %02d.%02d.%02d  %2d:%02d", f.base.c_str(), f.ext.c_str(), f.size, tm.tm_mday,
                   tm.tm_mon + 1, tm.tm_year % 100, tm.tm_hour, tm.tm_min);
    }
    text += Line("%9zu Datei(en) %14llu Bytes frei", files.size(), (unsigned long long)FreeBytes(folder));
  }

  // Written beside the old listing and renamed over it. A folder that
  // refuses it (a read-only drive) can still be browsed: the listing goes
  // to the cache folder and is read from there.
  const int err = ReplaceHostFile(target.host, text);
  if (err == 0) {
    g_cached.erase(target.host);
    return ErrorCode::None;
  }
  if ((err == EROFS || err == EACCES || err == EPERM) && WriteToCache(target.host, text) == 0) return ErrorCode::None;
  g_cached.erase(target.host);
  return WriteError(err);
}

ErrorCode CountOnce(const std::string& dos_dir, const std::string& pattern, int& count) {
  // The folder as the listing's own name would find it.
  const ResolvedPath probe = ResolveDosPath(dos_dir + "x");
  if (probe.error != ErrorCode::None) return probe.error;
  std::vector<Listed> files;
  const ErrorCode code = Collect(probe.host.parent_path(), pattern, files);
  count = int(files.size());
  return code;
}

}  // namespace

std::optional<std::filesystem::path> ListingInCache(const std::filesystem::path& host) {
  const auto it = g_cached.find(host);
  if (it == g_cached.end()) return std::nullopt;
  return it->second;
}

int CountListable(const std::string& dos_dir, const std::string& pattern) {
  int count = 0;
  Attempt([&] {
    const ErrorCode f = faults::Injected(faults::Kind::File, [&] { return "count " + dos_dir + pattern; });
    if (f != ErrorCode::None) return f;
    return CountOnce(dos_dir, pattern, count);
  });
  return count;
}

void WriteListing(const std::string& dos_dir, const std::string& pattern, const std::string& listing_name) {
  const FailureScope scope("list", dos_dir + pattern);
  Attempt([&] {
    // The test switch may fail the try, or leave the listing unwritten.
    const ErrorCode f = faults::Injected(faults::Kind::Listing,
                                         [&] { return "list " + dos_dir + pattern + " > " + listing_name; });
    if (f != ErrorCode::None || faults::ListingWritesSkipped()) return f;
    return WriteListingOnce(dos_dir, pattern, listing_name);
  });
}

}  // namespace platform
