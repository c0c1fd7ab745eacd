// DOS-style files on the host: drive letters, case-insensitive names, the
// open modes and the item reader of the text files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

namespace {

HostSetup g_setup;

struct OpenEntry {
  FileMode mode = FileMode::Input;
  int fd = -1;
  std::vector<std::uint8_t> text;  // Input: the whole file
  std::size_t pos = 0;             // Input: next character
  std::filesystem::path target;    // Output: the file replaced on close
  std::filesystem::path temp;      // Output: where the bytes go meanwhile
  std::int64_t written = 0;        // Output: bytes stored so far
};

std::map<int, OpenEntry> g_files;

constexpr int kMaxOpenFiles = 8;
constexpr std::size_t kMaxItem = 255;
constexpr char kCtrlZ = 26;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Characters no DOS name may hold.
bool ValidComponent(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return false;
    if (std::string_view("\"*+,:;<=>?[]|").find(char(c)) != std::string_view::npos) return false;
  }
  return true;
}

// Finds name in the host folder dir: the exact spelling first, then any
// spelling that differs only in letter case (the first in byte order).
std::optional<std::string> FindInFolder(const std::filesystem::path& dir, const std::string& name, int& err) {
  err = 0;
  struct stat st {};
  if (::lstat((dir / name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    err = errno;
    return std::nullopt;
  }
  const std::string want = Lower(name);
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    const std::string have = e->d_name;
    if (have == "." || have == "..") continue;
    if (Lower(have) == want && (!best || have < *best)) best = have;
  }
  ::closedir(d);
  return best;
}

bool IsFolder(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OpenEntry* Entry(int number) {
  const auto it = g_files.find(number);
  return it == g_files.end() ? nullptr : &it->second;
}

// A file number that is not open: the program's own fault, reported with
// the general message.
OpenEntry& EntryOrRaise(int number) {
  for (;;) {
    if (OpenEntry* e = Entry(number)) return *e;
    Raise(ErrorCode::InvalidArgument);
  }
}

ErrorCode ReadWholeFile(int fd, std::vector<std::uint8_t>& out) {
  out.clear();
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    if (n == 0) return ErrorCode::None;
    out.insert(out.end(), chunk, chunk + n);
  }
}

ErrorCode OpenOnce(const std::string& dos_name, FileMode mode, int number) {
  if (Entry(number) != nullptr) return ErrorCode::FileAlreadyOpen;
  if (int(g_files.size()) >= kMaxOpenFiles) return ErrorCode::TooManyFiles;
  const ResolvedPath r = ResolveDosPath(dos_name);
  if (r.error != ErrorCode::None) return r.error;
  OpenEntry e;
  e.mode = mode;
  if (mode == FileMode::Output) {
    if (r.exists && IsFolder(r.host)) return ErrorCode::AccessDenied;
    // A file the user may not write stays as it is, although replacing it
    // by a rename would be allowed. The new file keeps the old one's
    // permissions, or gets the usual ones for a new file.
    struct stat old {};
    const bool replaces = r.exists && ::stat(r.host.c_str(), &old) == 0;
    if (replaces && ::access(r.host.c_str(), W_OK) != 0) return ErrorFromErrno(errno);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t permissions = replaces ? (old.st_mode & 07777) : (0666 & ~mask);
    std::string pattern = (r.host.parent_path() / ".zimbelo-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return ErrorFromErrno(errno);
    ::fchmod(fd, permissions);
    e.fd = fd;
    e.target = r.host;
    e.temp = pattern;
  } else {
    if (!r.exists) return ErrorCode::FileNotFound;
    if (IsFolder(r.host)) return ErrorCode::FileNotFound;
    const int fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    e.fd = fd;
    if (mode == FileMode::Input) {
      const ErrorCode code = ReadWholeFile(fd, e.text);
      ::close(fd);
      e.fd = -1;
      if (code != ErrorCode::None) return code;
    }
  }
  g_files[number] = std::move(e);
  return ErrorCode::None;
}

void Discard(OpenEntry& e) {
  if (e.fd >= 0) ::close(e.fd);
  e.fd = -1;
  if (!e.temp.empty()) ::unlink(e.temp.c_str());
  e.temp.clear();
}

ErrorCode CloseOnce(int number) {
  OpenEntry* e = Entry(number);
  if (e == nullptr) return ErrorCode::None;  // closing a closed file is harmless
  if (e->mode == FileMode::Output) {
    if (::fsync(e->fd) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
    if (::rename(e->temp.c_str(), e->target.c_str()) != 0) return ErrorFromErrno(errno);
    e->temp.clear();
  }
  if (e->fd >= 0) ::close(e->fd);
  g_files.erase(number);
  return ErrorCode::None;
}

ErrorCode WriteOnce(OpenEntry& e, std::span<const std::uint8_t> bytes) {
  if (e.mode != FileMode::Output) return ErrorCode::InvalidArgument;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(e.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      // Nothing of a failed write stays, so a repeat writes it once.
      if (::ftruncate(e.fd, e.written) == 0) ::lseek(e.fd, e.written, SEEK_SET);
      return ErrorFromErrno(err);
    }
    done += std::size_t(n);
  }
  e.written += std::int64_t(bytes.size());
  return ErrorCode::None;
}

}  // namespace

void UseHostSetup(const HostSetup& setup) { g_setup = setup; }
const HostSetup& CurrentHostSetup() { return g_setup; }

int WriteHostTemporary(const std::filesystem::path& dir, std::string_view bytes, std::filesystem::path& temp) {
  std::string name = (dir / ".zimbelo-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return errno;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n == 0) {
      err = ENOSPC;
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(name.c_str());
  temp = err == 0 ? std::filesystem::path(name) : std::filesystem::path();
  return err;
}

int ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path temp;
  int err = WriteHostTemporary(file.parent_path(), bytes, temp);
  if (err == 0 && ::rename(temp.c_str(), file.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
  }
  return err;
}

ErrorCode ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ErrorCode::None;
    case ENOENT: return ErrorCode::FileNotFound;
    case ENOTDIR: return ErrorCode::PathNotFound;
    case EROFS: return ErrorCode::WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorCode::DiskFull;
    case EACCES:
    case EPERM:
    case EISDIR: return ErrorCode::AccessDenied;
    case EIO: return ErrorCode::MediaError;
    case EMFILE:
    case ENFILE: return ErrorCode::TooManyFiles;
    case EXDEV: return ErrorCode::RenameAcrossDrives;
    case ENAMETOOLONG: return ErrorCode::BadFileName;
    case ENOMEM: return ErrorCode::OutOfMemory;
    default: return ErrorCode::OsFailure;
  }
}

ResolvedPath ResolveDosPath(const std::string& dos_name) {
  ResolvedPath r;
  std::string rest = dos_name;
  std::filesystem::path root = g_setup.workdir;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char letter = char(std::toupper(static_cast<unsigned char>(rest[0])));
    const auto it = g_setup.drives.find(letter);
    root = it != g_setup.drives.end() ? it->second : g_setup.workdir / std::string(1, char(std::tolower(letter)));
    rest = rest.substr(2);
    if (!IsFolder(root)) {
      r.error = ErrorCode::NotReady;  // a drive without a diskette
      return r;
    }
  }
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      part.push_back(c);
    }
  }
  const bool names_folder = part.empty() || part == "." || part == "..";
  flush();
  if (parts.empty() || names_folder) {
    r.error = ErrorCode::FileNotFound;
    return r;
  }
  for (const std::string& p : parts) {
    if (!ValidComponent(p)) {
      r.error = ErrorCode::BadFileName;
      return r;
    }
  }
  std::filesystem::path dir = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    int err = 0;
    const auto found = FindInFolder(dir, parts[i], err);
    if (err != 0 && err != ENOENT) {
      r.error = err == ENOTDIR ? ErrorCode::PathNotFound : ErrorFromErrno(err);
      return r;
    }
    if (!found || !IsFolder(dir / *found)) {
      r.error = ErrorCode::PathNotFound;
      return r;
    }
    dir /= *found;
  }
  int err = 0;
  const auto found = FindInFolder(dir, parts.back(), err);
  if (err != 0 && err != ENOENT) {
    r.error = ErrorFromErrno(err);
    return r;
  }
  r.exists = found.has_value();
  r.host = dir / (found ? *found : parts.back());
  return r;
}

namespace {

// Each try of a file operation first passes the test switch, which may
// fail it in place of the disk (platform/fault_injection.hpp).
template <class Describe>
ErrorCode Injected(Describe&& describe) {
  return faults::Injected(faults::Kind::File, describe);
}

const char* ModeName(FileMode mode) {
  switch (mode) {
    case FileMode::Input: return "input";
    case FileMode::Output: return "output";
    case FileMode::Binary: break;
  }
  return "binary";
}

}  // namespace

void OpenFile(const std::string& dos_name, FileMode mode, int number) {
  Attempt([&] {
    const ErrorCode f = Injected([&] { return "open " + dos_name + " " + ModeName(mode); });
    if (f != ErrorCode::None) return f;
    return OpenOnce(dos_name, mode, number);
  });
}

void CloseFile(int number) {
  Attempt([&] {
    if (const ErrorCode f = Injected([] { return std::string("close"); }); f != ErrorCode::None) return f;
    return CloseOnce(number);
  });
}

void CloseAllFiles() {
  for (auto& [number, e] : g_files) Discard(e);
  g_files.clear();
}

int OpenFileCount() { return int(g_files.size()); }

bool AtEnd(int number) {
  OpenEntry& e = EntryOrRaise(number);
  if (e.mode == FileMode::Binary) {
    struct stat st {};
    return ::fstat(e.fd, &st) != 0 || st.st_size == 0;
  }
  return e.pos >= e.text.size() || e.text[e.pos] == kCtrlZ;
}

std::string ReadItem(int number) {
  for (;;) {
    if (const ErrorCode f = Injected([] { return std::string("read item"); }); f != ErrorCode::None) {
      Raise(f);
      continue;
    }
    OpenEntry& e = EntryOrRaise(number);
    if (e.mode != FileMode::Input) {
      Raise(ErrorCode::InvalidArgument);
      continue;
    }
    const auto& t = e.text;
    std::size_t p = e.pos;
    auto at_end = [&] { return p >= t.size() || t[p] == kCtrlZ; };
    while (!at_end() && t[p] == ' ') ++p;
    if (at_end()) {
      Raise(ErrorCode::PastEnd);
      continue;
    }
    std::string item;
    if (t[p] == '"') {
      ++p;
      while (!at_end() && t[p] != '"' && item.size() < kMaxItem) item.push_back(char(t[p++]));
      if (!at_end() && t[p] == '"') ++p;
      while (!at_end() && (t[p] == ' ' || t[p] == '\t')) ++p;
    } else {
      while (!at_end() && t[p] != ',' && t[p] != '\r' && t[p] != '\n' && item.size() < kMaxItem) {
        item.push_back(char(t[p++]));
      }
    }
    // One terminator: a comma, or a line end with any line feeds after it.
    if (!at_end() && item.size() < kMaxItem + 1) {
      if (t[p] == ',') {
        ++p;
      } else if (t[p] == '\r' || t[p] == '\n') {
        ++p;
        while (!at_end() && t[p] == '\n') ++p;
      }
    }
    e.pos = p;
    return item;
  }
}

void WriteLine(const std::string& text, int number) {
  std::vector<std::uint8_t> line(text.begin(), text.end());
  line.push_back('\r');
  line.push_back('\n');
  WriteBytes(line, number);
}

void WriteBytes(std::span<const std::uint8_t> bytes, int number) {
  Attempt([&] {
    if (const ErrorCode f = Injected([&] { return "write " + std::to_string(bytes.size()); }); f != ErrorCode::None) return f;
    return WriteOnce(EntryOrRaise(number), bytes);
  });
}

std::int64_t FileSize(int number) {
  std::int64_t size = 0;
  Attempt([&] {
    if (const ErrorCode f = Injected([] { return std::string("size"); }); f != ErrorCode::None) return f;
    OpenEntry& e = EntryOrRaise(number);
    if (e.mode == FileMode::Input) {
      size = std::int64_t(e.text.size());
      return ErrorCode::None;
    }
    if (e.mode == FileMode::Output) {
      size = e.written;
      return ErrorCode::None;
    }
    struct stat st {};
    if (::fstat(e.fd, &st) != 0) return ErrorFromErrno(errno);
    size = st.st_size;
    return ErrorCode::None;
  });
  return size;
}

void ReadBytesAt(std::int64_t pos, std::span<std::uint8_t> dest, int number) {
  Attempt([&] {
    const ErrorCode f = Injected([&] { return "read " + std::to_string(dest.size()) + " at " + std::to_string(pos); });
    if (f != ErrorCode::None) return f;
    OpenEntry& e = EntryOrRaise(number);
    if (e.mode != FileMode::Binary || pos < 0) return ErrorCode::InvalidArgument;
    std::size_t done = 0;
    while (done < dest.size()) {
      const ssize_t n = ::pread(e.fd, dest.data() + done, dest.size() - done, off_t(pos + std::int64_t(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrorFromErrno(errno);
      if (n == 0) return ErrorCode::PastEnd;
      done += std::size_t(n);
    }
    return ErrorCode::None;
  });
}

bool FileExists(const std::string& dos_name) {
  const ResolvedPath r = ResolveDosPath(dos_name);
  return r.error == ErrorCode::None && r.exists && !IsFolder(r.host);
}

}  // namespace platform
