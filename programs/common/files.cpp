// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/files.hpp"

#include "platform/host_files.hpp"


#include <cerrno>
#include <cctype>
#include <cstring>
#include <fstream>

namespace content {

namespace {

// The cast is needed because tolower is undefined for negative values other than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& file, std::uintmax_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
  // The host's reason when the file cannot be looked at: missing, in a
  // folder that is not there or may not be searched.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec) {
    error = file.string() + ": " + ec.message();
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = file.string() + ": not a regular file";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = file.string() + ": " + ec.message();
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > max_bytes) {
    error = file.string() + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) +
            " accepted";
    return false;
  }
  // Cleared so that an older error is not reported as this file's.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  bytes.assign(std::size_t(size), 0);
  // Asks for exactly the size found above; a file that has become shorter since then fails here.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    // The host's reason, where the open or the read left one.
    error = file.string() + ": cannot be read" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

bool WriteFileAtomic(const std::filesystem::path& file, std::string_view text, std::string& error) {
  // A bare file name gets "." as its folder, so the path handed on always names one.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string reason;
  const int err = platform::ReplaceHostFile(folder / file.filename(), text, &reason);
  if (err != 0) error = "cannot write " + file.string() + ": " + reason;
  return err == 0;
}

bool WriteFileAtomic(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
  // The length is passed along, so zero bytes in the data do not end it.
  return WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// The extension must be given in lower case with its dot. A folder that cannot be opened counts as
// 0.
int CountListedFiles(const std::filesystem::path& folder, std::string_view extension) {
  std::error_code ec;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::size_t dot = name.find('.');
    // Needs 1 to 8 bytes before the first dot: "ostern.eps" passes, "abcdefghi.eps" does not. As
    // the extension runs from that dot, "a.b.eps" does not match ".eps".
    if (dot == std::string::npos || dot == 0 || dot > 8) continue;
    if (Lower(name.substr(dot)) != extension || !entry.is_regular_file(ec)) continue;
    ++count;
  }
  return count;
}

}  // namespace content
