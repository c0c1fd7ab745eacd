/*
 * Runs programs through the shell and returns their exit status, output and page dump as plain
 * values. RunZimbelo puts the key script in a scratch folder and calls RunProgram, which quotes
 * each word and passes the line to RunCommandLine. The scratch folders vanish when the call that
 * made them returns, so results are read into memory before that.
 */
#include "support/run_zimbelo.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zimbelo-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // A folder left read-only would keep its entries from being removed, so the owner's rights come
  // back first. The error codes keep the destructor from throwing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

bool ReadPbm(const std::filesystem::path& file, PageDump& page) {
  const std::string data = ReadFile(file);
  std::istringstream in(data);
  std::string magic;
  in >> magic >> page.width >> page.height;
  if (magic != "P4" || page.width <= 0 || page.height <= 0) return false;
  // Exactly one byte separates header and pixels; skipping more could swallow pixel data that
  // looks like white space.
  in.get();
  const std::size_t row_bytes = std::size_t(page.width + 7) / 8;
  const std::size_t start = std::size_t(in.tellg());
  // On this return width and height are already set, but bits is untouched.
  if (data.size() < start + row_bytes * std::size_t(page.height)) return false;
  page.bits.assign(std::size_t(page.width) * std::size_t(page.height), 0);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const auto byte = static_cast<unsigned char>(data[start + std::size_t(y) * row_bytes + std::size_t(x / 8)]);
      // The leftmost pixel is the high bit: x = 10 takes byte 1 of the row, shifted right by 5.
      page.bits[std::size_t(y) * std::size_t(page.width) + std::size_t(x)] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

namespace {
// The programs speak German whatever language the machine running the tests
// is set to; a test that wants another one asks for it on the command line.
[[maybe_unused]] const bool g_german = [] {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  return true;
}();
}  // namespace

ProgramRun RunCommandLine(const std::string& command_line) {
  TempDir scratch;
  const auto out = scratch.path / "out.txt";
  const auto err = scratch.path / "err.txt";
  const std::string command = command_line + " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
  ProgramRun result;
  const int raw = std::system(command.c_str());
  // system() gives a wait status, not the exit code, so it has to be unpacked.
  result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}

ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& args) {
  std::string command = Quote(binary);
  for (const std::string& a : args) command += " " + Quote(a);
  return RunCommandLine(command);
}

RunResult RunZimbelo(const std::filesystem::path& workdir, const std::string& keys,
                     const std::vector<std::string>& extra_args) {
  TempDir scratch;
  const auto script = scratch.path / "keys.txt";
  const auto dump = scratch.path / "page.pbm";
  WriteFile(script, keys);
  std::vector<std::string> args = {"--headless", "--workdir", workdir.string(), "--keys", script.string(),
                                   "--dump", dump.string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  RunResult result;
  static_cast<ProgramRun&>(result) = RunProgram(ZIMBELO_BINARY, args);
  // Without a dump this fails and page stays 0 x 0.
  ReadPbm(dump, result.page);
  return result;
}

void MakeWorkspace(const std::filesystem::path& dir) {
  if (RunProgram(ZIMBELO_BINARY, {"--init-workspace", dir.string()}).status != 0) {
    throw std::runtime_error("zimbelo --init-workspace failed");
  }
}

}  // namespace testing_support
