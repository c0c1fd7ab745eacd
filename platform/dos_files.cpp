// DOS-style files on the host: drive letters, case-insensitive names, the
// open modes and the item reader of the text files.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

namespace {

// Read by ResolveDosPath on each call, so a new setup changes where later names lead but not the
// files already open.
HostSetup g_setup;

// One open file. An Output entry writes to temp and touches target only when CloseOnce renames
// temp over it; until then the old file stays whole.
struct OpenEntry {
  FileMode mode = FileMode::Input;
  int fd = -1;
  // Input: the file is read as far as its items are taken, never further,
  // so a huge file costs no more than a small one. window holds the bytes
  // from window_at on.
  std::vector<std::uint8_t> window;
  std::int64_t window_at = 0;
  std::int64_t pos = 0;            // Input: next character
  std::string dos_name;            // as opened, for the report of a failure
  std::filesystem::path host;      // the host file read, or replaced on close
  std::filesystem::path target;    // Output: the file replaced on close
  std::filesystem::path temp;      // Output: where the bytes go meanwhile
  std::int64_t written = 0;        // Output: bytes stored so far
};

// The open files by number. An entry is added only after its open has succeeded and leaves only
// when closed or discarded, so a number found here has a usable fd.
std::map<int, OpenEntry> g_files;

constexpr int kMaxOpenFiles = 8;
constexpr std::size_t kMaxItem = 255;
constexpr char kCtrlZ = 26;

// Characters no DOS name may hold.
bool ValidComponent(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return false;
    if (std::string_view("\"*+,:;<=>?[]|").find(char(c)) != std::string_view::npos) return false;
  }
  return true;
}

// Finds the DOS name in the host folder dir: of the host names that are
// the same name to DOS (letter case aside) the first in byte order, so a
// name always means the same one of several twins. A folder that may be
// entered but not read is searched for the plain spelling alone.
std::optional<std::string> FindInFolder(const std::filesystem::path& dir, const std::string& dos_name, int& err) {
  err = 0;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    err = errno;
    struct stat st {};
    const std::string plain = DosNameToHost(dos_name);
    if (err == EACCES && ::lstat((dir / plain).c_str(), &st) == 0) {
      err = 0;
      return plain;
    }
    return std::nullopt;
  }
  const std::string want = FoldDosCase(dos_name);
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    const std::string have = e->d_name;
    if (have == "." || have == "..") continue;
    // Twins such as "Card" and "CARD" come in whatever order the folder lists them; keeping the
    // smaller name makes the result independent of it. This test also saves converting names that
    // could not win.
    if (best && have >= *best) continue;
    const std::optional<std::string> as_dos = HostNameToDos(have);
    if (as_dos && FoldDosCase(*as_dos) == want) best = have;
  }
  ::closedir(d);
  return best;
}

// stat follows links, so a link to a regular file counts as one.
bool IsRegular(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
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
  // The entry is looked up again after each Raise, so the loop ends only with an open entry or
  // with Raise not returning.
  for (;;) {
    if (OpenEntry* e = Entry(number)) return *e;
    Raise(ErrorCode::InvalidArgument);
  }
}

constexpr std::size_t kWindowBytes = 4096;

// The character of a text file at position at, or -1 past its end.
ErrorCode CharAt(OpenEntry& e, std::int64_t at, int& c) {
  // Reads a new window only when the position lies outside the current one. In a 10-byte file,
  // position 10 is outside, the read gives 0 bytes and the window becomes empty, so c is -1.
  // Positions may go back as well, which ReadItem needs for a repeat.
  if (at < e.window_at || at >= e.window_at + std::int64_t(e.window.size())) {
    e.window.resize(kWindowBytes);
    ssize_t n = 0;
    do {
      n = ::pread(e.fd, e.window.data(), e.window.size(), off_t(at));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      // The window was enlarged for the read and holds no valid bytes now; emptied, it makes the
      // next call read again.
      e.window.clear();
      return ErrorFromErrno(errno);
    }
    e.window.resize(std::size_t(n));
    e.window_at = at;
  }
  const std::int64_t i = at - e.window_at;
  c = i < std::int64_t(e.window.size()) ? e.window[std::size_t(i)] : -1;
  return ErrorCode::None;
}

// Opens an existing host file for reading. Opening never waits: a named
// pipe without a writer, or a device, would hold the program for ever,
// and only regular files are taken; anything else is a missing file.
ErrorCode OpenForReading(const std::filesystem::path& host, int& fd) {
  fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO || errno == EISDIR ? ErrorCode::FileNotFound : ErrorFromErrno(errno);
  // The check is made on the open descriptor, not on the path, so it judges the very file that
  // will be read even if the name changes meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return ErrorCode::FileNotFound;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return ErrorCode::None;
}

// One try at opening. Number and limit are checked before the disk is touched, and the entry is
// stored last, so a failed try leaves no entry and can be repeated.
ErrorCode OpenOnce(const std::string& dos_name, FileMode mode, int number) {
  if (Entry(number) != nullptr) return ErrorCode::FileAlreadyOpen;
  if (int(g_files.size()) >= kMaxOpenFiles) return ErrorCode::TooManyFiles;
  const ResolvedPath r = ResolveDosPath(dos_name);
  // Noted before the error is returned, so the report of an unresolved name can still show the
  // host path where there is one.
  if (!r.host.empty()) NoteHostPath(r.host.string());
  if (r.error != ErrorCode::None) return r.error;
  OpenEntry e;
  e.mode = mode;
  e.dos_name = dos_name;
  e.host = r.host;
  if (mode == FileMode::Output) {
    // Only a regular file is replaced (or a link's), as every write does.
    const WriteTarget target = CheckWriteTarget(r.host);
    if (target.err != 0) {
      const ErrorCode code = target.err == EISDIR ? ErrorCode::AccessDenied : ErrorFromErrno(target.err);
      NoteReason(target.reason);
      return code;
    }
    std::string temp;
    // The bytes go to a temporary file in the target's own folder, since a rename replaces a file
    // in one step only within one file system.
    const int fd = CreateTemporaryBeside(target.file, temp);
    if (fd < 0) return ErrorFromErrno(errno);
    ::fchmod(fd, target.permissions);
    e.fd = fd;
    e.target = target.file;
    e.temp = temp;
  } else {
    std::filesystem::path host = r.host;
    bool exists = r.exists;
    if (mode == FileMode::Input) {
      // A text file read as Input may come from a cached listing instead, even when no file of
      // that name exists on the host. Binary opens skip this. The entry's host stays the resolved
      // path.
      if (const auto cached = ListingInCache(r.host)) {
        host = *cached;
        exists = true;
      }
    }
    if (!exists) return ErrorCode::FileNotFound;
    if (const ErrorCode code = OpenForReading(host, e.fd); code != ErrorCode::None) return code;
  }
  g_files[number] = std::move(e);
  return ErrorCode::None;
}

// Drops a file without saving it: for Output the temporary file is removed and the target keeps
// its old contents.
void Discard(OpenEntry& e) {
  if (e.fd >= 0) ::close(e.fd);
  e.fd = -1;
  if (!e.temp.empty()) ::unlink(e.temp.c_str());
  e.temp.clear();
}

// One try at closing. On a failure the entry and its temporary file stay, so the close can be
// repeated without losing what was written.
ErrorCode CloseOnce(int number) {
  OpenEntry* e = Entry(number);
  if (e == nullptr) return ErrorCode::None;  // closing a closed file is harmless
  if (e->mode == FileMode::Output) {
    // The bytes must be on the disk before the rename; otherwise a crash could leave the new name
    // with incomplete contents. EINVAL means that this kind of file cannot be synced and is let
    // through.
    if (::fsync(e->fd) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
    if (::rename(e->temp.c_str(), e->target.c_str()) != 0) return ErrorFromErrno(errno);
    // The temporary name no longer exists after the rename, so nothing may unlink it later.
    e->temp.clear();
  }
  if (e->fd >= 0) ::close(e->fd);
  g_files.erase(number);
  return ErrorCode::None;
}

// Writes all of bytes or, as far as the file can be cut back, none of them. written counts
// completed calls only, which makes it the length to return to: with 100 bytes stored and 30 of
// the next 50 written, a failure cuts the file back to 100.
ErrorCode WriteToEntry(OpenEntry& e, std::span<const std::uint8_t> bytes) {
  if (e.mode != FileMode::Output) return ErrorCode::InvalidArgument;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(e.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing and gives no errno is treated as a full disk.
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

namespace {

constexpr std::string_view kTemporaryPrefix = ".zimbelo-";
constexpr std::size_t kRandomPart = 6;  // the XXXXXX of mkstemp
// Both limits are in seconds: a minute for files of a process that is gone, an hour for the
// others.
constexpr std::int64_t kDeadOwnerRest = 60;
constexpr std::int64_t kAbandonedAfter = 3600;

bool RandomPart(std::string_view s) {
  return s.size() == kRandomPart &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Best effort: a folder that cannot be read, or a file that cannot be removed, is passed over in
// silence. Names are resolved against the open folder and links are not followed, so a link with a
// matching name is judged as a link and stays.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  const std::int64_t now = std::int64_t(std::time(nullptr));
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (!name.starts_with(kTemporaryPrefix)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (IsStaleTemporary(name, st, now)) ::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

}  // namespace

// Decides whether a temporary file was left behind. It must be a regular file of this user with
// the name MakeTemporaryIn gives: in ".zimbelo-1234-Ab3dE9" the process is 1234 and the random
// part Ab3dE9. After an hour without a change it is stale whoever owns it; before that only if its
// process is gone and it has rested for a minute.
bool IsStaleTemporary(const std::string& name, const struct stat& st, std::int64_t now) {
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || !name.starts_with(kTemporaryPrefix)) return false;
  const std::string_view rest = std::string_view(name).substr(kTemporaryPrefix.size());
  const std::int64_t rested = now - std::int64_t(st.st_mtime);
  if (RandomPart(rest)) return rested >= kAbandonedAfter;  // the names of older versions
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || !RandomPart(rest.substr(dash + 1))) return false;
  long pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  // The whole part before the dash must be a number above 0; kill would take 0 or a negative
  // number as a group of processes.
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return false;
  if (rested >= kAbandonedAfter) return true;
  // This process may still be writing it.
  if (pid == long(::getpid())) return false;
  // Signal 0 sends nothing and only asks whether the process exists. ESRCH means it does not;
  // EPERM means it exists under another user, so the file stays.
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH && rested >= kDeadOwnerRest;
}

namespace {

// The process number in the name is what IsStaleTemporary later uses to find the owner. mkostemp
// replaces the X's inside temp itself, so temp holds the real name afterwards. Returns -1 with
// errno set on failure.
int MakeTemporaryIn(const std::filesystem::path& folder, std::string& temp) {
  temp = (folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  return ::mkostemp(temp.data(), O_CLOEXEC);
}

}  // namespace

int CreateTemporaryBeside(const std::filesystem::path& file, std::string& temp) {
  RemoveStaleTemporaries(file.parent_path());
  return MakeTemporaryIn(file.parent_path(), temp);
}

// Like CreateTemporaryBeside, but the file gets the permissions of an ordinary new file; mkostemp
// alone leaves it readable by its owner only. Without sweep the folder is not searched for stale
// files first.
int OpenTemporaryBeside(const std::filesystem::path& file, std::string& temp, bool sweep) {
  const int fd = sweep ? CreateTemporaryBeside(file, temp) : MakeTemporaryIn(file.parent_path(), temp);
  if (fd < 0) return -1;
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

// Returns 0 when all bytes are written, else an errno value. Short writes are continued from where
// they stopped and interrupted ones repeated.
int WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n == 0) {
      return ENOSPC;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Writes and syncs a complete temporary file and leaves the rename to the caller. On success temp
// names the file, which the caller now has to rename or remove; on failure the file is removed,
// temp is empty and the errno value is returned.
int WriteTemporaryBeside(const std::filesystem::path& file, std::string_view bytes, std::filesystem::path& temp,
                         bool sweep) {
  std::string name;
  const int fd = OpenTemporaryBeside(file, name, sweep);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes);
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  // Closing can report a late write error, but the first error is the one kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(name.c_str());
  temp = err == 0 ? std::filesystem::path(name) : std::filesystem::path();
  return err;
}

namespace {

// The kind of a file that is not a regular one, in words.
const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

// Finds out, before a byte is written, whether file can be replaced, and which file that really
// is. err is 0 when it can; otherwise reason says why not in words. permissions are those of the
// existing file, or the usual ones of a new file when there is none yet.
WriteTarget CheckWriteTarget(const std::filesystem::path& file) {
  WriteTarget t;
  t.file = file;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  t.permissions = 0666 & ~mask;
  const auto fail = [&](int err, std::string reason) {
    t.err = err;
    t.reason = std::move(reason);
    return t;
  };
  // A link is followed: the file it points to is replaced, the link stays.
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    // The weak form accepts a target that does not exist yet, so writing through a dangling link
    // creates the file it points to.
    const std::filesystem::path followed = std::filesystem::weakly_canonical(file, ec);
    if (ec) return fail(ec.value(), file.string() + " is a link that cannot be followed: " + ec.message());
    t.file = followed;
  }
  std::filesystem::path folder = t.file.parent_path();
  // A bare file name has no folder part and means the current folder.
  if (folder.empty()) folder = ".";
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) {
    const int err = errno;
    if (err == ENOENT) return fail(err, "the folder " + folder.string() + " does not exist");
    if (err == ENOTDIR) return fail(err, folder.string() + " is not a folder");
    return fail(err, folder.string() + ": " + std::strerror(err));
  }
  if (!S_ISDIR(dir.st_mode)) return fail(ENOTDIR, folder.string() + " is not a folder");
  // The file itself is "it"; a link's file is named.
  const std::string it = t.file == file ? std::string("it") : t.file.string();
  if (::stat(t.file.c_str(), &st) == 0) {
    t.exists = true;
    if (S_ISDIR(st.st_mode)) return fail(EISDIR, it + " is a folder");
    if (!S_ISREG(st.st_mode)) return fail(EACCES, it + " is " + KindOfFile(st.st_mode) + ", not a regular file");
    // A file the user may not write stays as it is, although replacing it
    // by a rename would be allowed.
    if (::access(t.file.c_str(), W_OK) != 0) {
      const int err = errno;
      return fail(err, (t.file == file ? std::string() : it + ": ") + std::strerror(err));
    }
    t.permissions = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    const int err = errno;
    return fail(err, (t.file == file ? std::string() : it + ": ") + std::strerror(err));
  }
  // The replacement is created in the folder and renamed there, so the folder itself must be
  // writable even when the file is.
  if (::access(folder.c_str(), W_OK) != 0) {
    const int err = errno;
    return fail(err, "cannot write in the folder " + folder.string() + ": " + std::strerror(err));
  }
  return t;
}

// Replaces the file's contents in one step: readers see the old file or the new one, never a part.
// Returns 0 or an errno value; reason, if given, is set only on failure.
int ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes, std::string* reason) {
  const WriteTarget target = CheckWriteTarget(file);
  const auto report = [&](int err, std::string why) {
    if (reason != nullptr) *reason = std::move(why);
    return err;
  };
  if (target.err != 0) return report(target.err, target.reason);
  std::filesystem::path temp;
  int err = WriteTemporaryBeside(target.file, bytes, temp);
  if (err == 0) {
    ::chmod(temp.c_str(), target.permissions);
    if (::rename(temp.c_str(), target.file.c_str()) != 0) {
      err = errno;
      ::unlink(temp.c_str());
    }
  }
  return err == 0 ? 0 : report(err, std::strerror(err));
}

// Maps an errno value to the program's codes and notes the system's own words for the report.
// Several values share one code, so the noted text is what still tells them apart.
ErrorCode ErrorFromErrno(int err) {
  if (err != 0) NoteReason(std::strerror(err));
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

// Turns a DOS name into a host path, matching each part without regard to case. A missing last
// part is no error: exists is false and host is the path a new file would get, which opening for
// Output relies on. A missing folder on the way is PathNotFound.
ResolvedPath ResolveDosPath(const std::string& dos_name) {
  ResolvedPath r;
  std::string rest = dos_name;
  std::filesystem::path root = g_setup.workdir;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char letter = char(std::toupper(static_cast<unsigned char>(rest[0])));
    const auto it = g_setup.drives.find(letter);
    // A drive without a setting is the folder of its small letter in the work directory: "B:" is
    // WORKDIR/b.
    root = it != g_setup.drives.end() ? it->second : g_setup.workdir / std::string(1, char(std::tolower(letter)));
    rest = rest.substr(2);
    if (!IsFolder(root)) {
      r.error = ErrorCode::NotReady;  // a drive without a diskette
      r.host = root;
      return r;
    }
  }
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&]() {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // At the root ".." has nothing to remove, so a name cannot climb out of its drive by it:
      // "A:\..\X" is "A:\X".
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
  // Must be taken before the last flush, which empties part. A name ending in a separator, "." or
  // ".." means a folder and never a file.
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
  // Walks down through all parts but the last, each of which must be a folder. The spelling found
  // on the host is used for the next step.
  std::filesystem::path dir = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    int err = 0;
    const auto found = FindInFolder(dir, parts[i], err);
    if (err != 0 && err != ENOENT) {
      r.error = err == ENOTDIR ? ErrorCode::PathNotFound : ErrorFromErrno(err);
      return r;
    }
    if (!found || !IsFolder(dir / *found)) {
      // The report names the folder that is missing, and the rest as asked.
      r.error = ErrorCode::PathNotFound;
      r.host = dir;
      // A part that exists but is no folder keeps its host spelling; parts not found get the
      // spelling a new file would have.
      for (std::size_t k = i; k < parts.size(); ++k) r.host /= found && k == i ? *found : DosNameToHost(parts[k]);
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
  r.host = dir / (found ? *found : DosNameToHost(parts.back()));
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

namespace {

// The scope of a failure on an open file: the operation, its DOS name and
// host file.
struct FileScope {
  // The entry is looked up when the scope is made, so it must be made before the file is closed. A
  // number that is not open gives empty names.
  FailureScope scope;
  FileScope(const char* operation, int number)
      : scope(operation, Entry(number) ? Entry(number)->dos_name : std::string(),
              Entry(number) ? Entry(number)->host.string() : std::string()) {}
};

}  // namespace

void OpenFile(const std::string& dos_name, FileMode mode, int number) {
  const FailureScope scope(mode == FileMode::Output ? "open for writing" : "open", dos_name);
  Attempt([&] {
    const ErrorCode f = Injected([&] { return "open " + dos_name + " " + ModeName(mode); });
    if (f != ErrorCode::None) return f;
    return OpenOnce(dos_name, mode, number);
  });
}

// Closing an Output file is what puts it in place, so a failure there is reported as "save".
void CloseFile(int number) {
  const OpenEntry* e = Entry(number);
  const FileScope scope(e != nullptr && e->mode == FileMode::Output ? "save" : "close", number);
  Attempt([&] {
    if (const ErrorCode f = Injected([] { return std::string("close"); }); f != ErrorCode::None) return f;
    return CloseOnce(number);
  });
}

// Closes a file whose contents are not acceptable and raises code. The scope comes first because
// the entry with the file's name is gone after CloseFile.
void RefuseFile(ErrorCode code, int number) {
  const FileScope scope("read", number);
  CloseFile(number);
  Raise(code);
}

// Nothing is saved: Output files still open are dropped and their targets stay as they were. A
// file that is to be kept needs CloseFile first.
void CloseAllFiles() {
  for (auto& [number, e] : g_files) Discard(e);
  g_files.clear();
}

int OpenFileCount() { return int(g_files.size()); }

// For a text file, true at the last byte or at a Ctrl-Z, which ends the text wherever it stands.
// Binary files keep no position, so for them this tells only whether the file is empty or its size
// cannot be read.
bool AtEnd(int number) {
  const FileScope scope("read", number);
  for (;;) {
    OpenEntry& e = EntryOrRaise(number);
    if (e.mode == FileMode::Binary) {
      struct stat st {};
      return ::fstat(e.fd, &st) != 0 || st.st_size == 0;
    }
    int c = -1;
    if (const ErrorCode code = CharAt(e, e.pos, c); code != ErrorCode::None) {
      Raise(code);
      continue;
    }
    return c < 0 || c == kCtrlZ;
  }
}

// Reads the next item of a text file. From the line "A, B" ,12 with the quotes, the first call
// gives A, B, taking the space and the comma after the closing quote, and the second gives 12. An
// unquoted item of 300 characters comes as 255 and then 45. Two commas in a row give an empty
// item.
std::string ReadItem(int number) {
  const FileScope scope("read", number);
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
    // The item is read from a position of its own, so that a read that
    // fails halfway leaves the file where it was for the repeat.
    std::int64_t p = e.pos;
    int c = -1;
    ErrorCode code = ErrorCode::None;
    // After a failed read peek keeps answering -1, so every loop below ends at once and code is
    // checked in one place. c holds the character at p only after a call to peek or at_end.
    auto peek = [&] {
      if (code == ErrorCode::None) code = CharAt(e, p, c);
      return code == ErrorCode::None ? c : -1;
    };
    auto at_end = [&] { return peek() < 0 || c == kCtrlZ; };
    while (!at_end() && c == ' ') ++p;
    // Only spaces were left: no item, as opposed to an empty one.
    if (code == ErrorCode::None && at_end()) code = ErrorCode::PastEnd;
    if (code != ErrorCode::None) {
      Raise(code);
      continue;
    }
    std::string item;
    if (c == '"') {
      ++p;
      while (!at_end() && c != '"' && item.size() < kMaxItem) {
        item.push_back(char(c));
        ++p;
      }
      if (!at_end() && c == '"') ++p;
      while (!at_end() && (c == ' ' || c == '\t')) ++p;
    } else {
      while (!at_end() && c != ',' && c != '\r' && c != '\n' && item.size() < kMaxItem) {
        item.push_back(char(c));
        ++p;
      }
    }
    // One terminator: a comma, or a line end with any line feeds after it.
    if (!at_end()) {
      if (c == ',') {
        ++p;
      } else if (c == '\r' || c == '\n') {
        ++p;
        while (!at_end() && c == '\n') ++p;
      }
    }
    // A read that failed midway throws the partial item away; the position has not moved yet.
    if (code != ErrorCode::None) {
      Raise(code);
      continue;
    }
    e.pos = p;
    return item;
  }
}

// The line and its CR LF go out in one write, so a repeat after a failure cannot double the text.
void WriteLine(const std::string& text, int number) {
  std::vector<std::uint8_t> line(text.begin(), text.end());
  line.push_back('\r');
  line.push_back('\n');
  WriteBytes(line, number);
}

void WriteBytes(std::span<const std::uint8_t> bytes, int number) {
  const FileScope scope("write", number);
  Attempt([&] {
    if (const ErrorCode f = Injected([&] { return "write " + std::to_string(bytes.size()); }); f != ErrorCode::None) return f;
    return WriteToEntry(EntryOrRaise(number), bytes);
  });
}

// For Output the counter of completed writes is the size; the other modes ask the host each time.
std::int64_t FileSize(int number) {
  const FileScope scope("read", number);
  std::int64_t size = 0;
  Attempt([&] {
    if (const ErrorCode f = Injected([] { return std::string("size"); }); f != ErrorCode::None) return f;
    OpenEntry& e = EntryOrRaise(number);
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

// Fills dest completely or fails: a file that ends earlier gives PastEnd, with dest possibly
// filled in part. Only for Binary files; pos is given on each call, so reads do not depend on one
// another.
void ReadBytesAt(std::int64_t pos, std::span<std::uint8_t> dest, int number) {
  const FileScope scope("read", number);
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

// True only for a regular file, not for a folder. A name that cannot be resolved counts as missing
// instead of raising an error, and cached listings are not considered.
bool FileExists(const std::string& dos_name) {
  const ResolvedPath r = ResolveDosPath(dos_name);
  return r.error == ErrorCode::None && r.exists && IsRegular(r.host);
}

}  // namespace platform
