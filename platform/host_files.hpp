// How DOS file names reach the host's file system. Used by the file
// operations of the platform layer and by its tests.
#pragma once

#include <filesystem>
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
// component is found regardless of letter case.
ResolvedPath ResolveDosPath(const std::string& dos_name);

// The error code of a host errno value.
ErrorCode ErrorFromErrno(int err);

// Writes bytes to a new file in dir (".zimbelo-XXXXXX", the usual
// permissions of a new file) and puts it on the disk; temp is its path.
// Returns 0 or the errno value; a failure leaves no file.
int WriteHostTemporary(const std::filesystem::path& dir, std::string_view bytes, std::filesystem::path& temp);

// Writes bytes to a new file beside file (as WriteHostTemporary) and
// renames it over file, so that file is either the old one or the whole
// new one. Returns 0 or the errno value.
int ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace platform
