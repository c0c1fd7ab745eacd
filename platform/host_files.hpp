// How DOS file names reach the host's file system. Used by the file
// operations of the platform layer and by its tests.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

struct ResolvedPath {
  ErrorCode error = ErrorCode::None;
  std::filesystem::path host;  // the host file (existing, or to be created)
  bool exists = false;         // the last component was found
};

// Maps a DOS name onto the host: the drive letter picks the drive folder
// (no letter: the working folder), "\" and "/" separate, "." and ".." are
// resolved without ever climbing above the drive's root, and every
// component is found regardless of letter case. Of several host names
// that differ only in case ("A.SHP" and "a.shp") the first in byte order
// is taken, here and in listings alike.
ResolvedPath ResolveDosPath(const std::string& dos_name);

// DOS names are code page 437 bytes, host names UTF-8.
std::string DosNameToHost(std::string_view dos);
// Empty when the host name is not UTF-8 or holds a character that code
// page 437 lacks: no DOS program could name that file.
std::optional<std::string> HostNameToDos(std::string_view host);
// A DOS name in capitals, as names are compared: ASCII letters and the
// letter pairs of code page 437 (ä and Ä...).
std::string FoldDosCase(std::string_view dos);

// A listing that its folder refused was written to the user's cache
// folder instead: the file to read in place of host, if there is one.
std::optional<std::filesystem::path> ListingInCache(const std::filesystem::path& host);

// The error code of a host errno value.
ErrorCode ErrorFromErrno(int err);

// Writes bytes to a new temporary file beside file (as CreateTemporaryBeside
// makes it, with the usual permissions of a new file) and puts it on the
// disk; temp is its path. Returns 0 or the errno value; a failure leaves no
// file.
// sweep false leaves out the look for stale temporaries (CreateTemporaryBeside),
// for the later temporaries of a write that made many in one folder.
int WriteTemporaryBeside(const std::filesystem::path& file, std::string_view bytes, std::filesystem::path& temp,
                         bool sweep = true);

// What a write of file replaces, checked before anything is made: the
// file at the path, or the file a symbolic link there points to (the link
// stays). Only a regular file the user may write, or no file in an
// existing folder, is replaced: err 0. Otherwise err is the errno value
// (EISDIR for a folder, EACCES for a device, a named pipe or a socket) and
// reason says it in words, as the host has it ("it is a folder", "/dev/null
// is a device, not a regular file" behind a link).
struct WriteTarget {
  std::filesystem::path file;  // where the new file goes
  bool exists = false;
  mode_t permissions = 0;  // the old file's, else those of a new file
  int err = 0;
  std::string reason;
};
WriteTarget CheckWriteTarget(const std::filesystem::path& file);

// The one way every program replaces a file on the host: the target is
// checked (CheckWriteTarget), the bytes go to a new temporary file in the
// target's folder (WriteTemporaryBeside) that takes the old file's
// permissions and is then renamed over it, so that the file is either the
// old one or the whole new one. Returns 0 or the errno value; reason, when
// given, gets the host's words for a failure ("the folder /x does not
// exist", "No space left on device").
int ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes, std::string* reason = nullptr);

// Gives temp the name file unless a file of that name exists: 0, EEXIST or
// the errno value of the failure.
int RenameNew(const std::filesystem::path& temp, const std::filesystem::path& file);

// Creates the temporary file that a write of file goes to until it is
// renamed over it: ".zimbelo-PID-XXXXXX" in file's folder, PID the
// program's process id. Temporary files that killed runs left in that
// folder are removed first. Returns the descriptor (temp names the file),
// or -1 with errno set.
int CreateTemporaryBeside(const std::filesystem::path& file, std::string& temp);
// A temporary as CreateTemporaryBeside makes it (sweep false: without the
// look for stale ones), with the usual permissions of a new file.
int OpenTemporaryBeside(const std::filesystem::path& file, std::string& temp, bool sweep);
// Writes all bytes to fd: 0 or the errno value.
int WriteAll(int fd, std::string_view bytes);

// True for a file in folder that a run of ours left behind while writing:
// a regular file of this user named as CreateTemporaryBeside names them,
// whose process is gone (and which has rested a minute since, for a run
// seen from another process namespace) or which has not changed for an
// hour (no write takes that long). Also the names without a process id of
// older versions, after that hour.
bool IsStaleTemporary(const std::string& name, const struct stat& st, std::int64_t now);

// After the kept history was stored in file: the web page keeps a copy
// that is written before the page can be left (host_system.cpp: nothing).
void KeptHistoryStored(const std::filesystem::path& file, std::string_view bytes);

// The bytes still free for the user on the file system of the folder; 0
// when it cannot be told. (host_system.cpp, or the web build's own.)
std::uint64_t FreeBytes(const std::filesystem::path& folder);

}  // namespace platform
