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
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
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
  in.get();
  const std::size_t row_bytes = std::size_t(page.width + 7) / 8;
  const std::size_t start = std::size_t(in.tellg());
  if (data.size() < start + row_bytes * std::size_t(page.height)) return false;
  page.bits.assign(std::size_t(page.width) * std::size_t(page.height), 0);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const auto byte = static_cast<unsigned char>(data[start + std::size_t(y) * row_bytes + std::size_t(x / 8)]);
      page.bits[std::size_t(y) * std::size_t(page.width) + std::size_t(x)] = (byte >> (7 - x % 8)) & 1;
    }
  }
  return true;
}

RunResult RunZimbelo(const std::filesystem::path& workdir, const std::string& keys,
                     const std::vector<std::string>& extra_args) {
  TempDir scratch;
  const auto script = scratch.path / "keys.txt";
  const auto dump = scratch.path / "page.pbm";
  const auto out = scratch.path / "out.txt";
  const auto err = scratch.path / "err.txt";
  WriteFile(script, keys);
  std::string command = Quote(ZIMBELO_BINARY) + " --headless --workdir " + Quote(workdir.string()) + " --keys " +
                        Quote(script.string()) + " --dump " + Quote(dump.string());
  for (const std::string& a : extra_args) command += " " + Quote(a);
  command += " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
  RunResult result;
  const int raw = std::system(command.c_str());
  result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  ReadPbm(dump, result.page);
  return result;
}

void MakeWorkspace(const std::filesystem::path& dir) {
  const std::string command =
      Quote(ZIMBELO_BINARY) + " --init-workspace " + Quote(dir.string()) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("zimbelo --init-workspace failed");
}

}  // namespace testing_support
