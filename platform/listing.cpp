// Directory listings written by the platform itself: no command line is
// ever handed to a shell. The layout is the one a DOS "dir" writes and the
// listing reader relies on: four header lines, one line a matching file
// (upper-case base name in columns 1 to 8), one footer line; CR LF line ends
// and never a comma.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

namespace {

constexpr std::size_t kMaxListed = 35;

struct Listed {
  std::string base, ext;  // upper case
  long long size = 0;
  std::time_t modified = 0;
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool DosNameChar(unsigned char c) {
  if (c <= 32 || c >= 127) return false;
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
  const std::string up = Upper(pattern);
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
  std::string name = Upper(dos_dir);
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

ErrorCode WriteOnce(const std::string& dos_dir, const std::string& pattern, const std::string& listing_name) {
  const ResolvedPath target = ResolveDosPath(dos_dir + listing_name);
  if (target.error != ErrorCode::None) return target.error;
  const std::filesystem::path folder = target.host.parent_path();
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return ErrorFromErrno(errno);
  std::vector<Listed> files;
  while (dirent* e = ::readdir(d)) {
    Listed f;
    if (!SplitDosName(e->d_name, f.base, f.ext)) continue;
    f.base = Upper(f.base);
    f.ext = Upper(f.ext);
    if (!Matches(pattern, f.base, f.ext)) continue;
    struct stat st {};
    if (::stat((folder / e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    f.size = st.st_size;
    f.modified = st.st_mtime;
    files.push_back(f);
  }
  ::closedir(d);
  std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
    return a.base + "." + a.ext < b.base + "." + b.ext;
  });
  files.erase(std::unique(files.begin(), files.end(),
                          [](const Listed& a, const Listed& b) { return a.base == b.base && a.ext == b.ext; }),
              files.end());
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
    struct statvfs vfs {};
    const unsigned long long free_bytes =
        ::statvfs(folder.c_str(), &vfs) == 0 ? (unsigned long long)vfs.f_bavail * vfs.f_frsize : 0ULL;
    text += Line("%9zu Datei(en) %14llu Bytes frei", files.size(), free_bytes);
  }

  // Written beside the old listing and renamed over it.
  const int err = ReplaceHostFile(target.host, text);
  return err == 0 ? ErrorCode::None : WriteError(err);
}

}  // namespace

void WriteListing(const std::string& dos_dir, const std::string& pattern, const std::string& listing_name) {
  Attempt([&] {
    // The test switch may fail the try, or leave the listing unwritten.
    const ErrorCode f = faults::Injected(faults::Kind::Listing,
                                         [&] { return "list " + dos_dir + pattern + " > " + listing_name; });
    if (f != ErrorCode::None || faults::ListingWritesSkipped()) return f;
    return WriteOnce(dos_dir, pattern, listing_name);
  });
}

}  // namespace platform
