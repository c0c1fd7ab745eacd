// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that run the real programs: the designer headless with
// a fresh workspace, a key script and the page dump read back, and the
// programs beside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A temporary folder removed at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

// A page read from a binary PBM dump: pixel (x, y) is 1 for colour 1.
struct PageDump {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // one byte a pixel
  int At(int x, int y) const { return bits[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  bool operator==(const PageDump&) const = default;
};
bool ReadPbm(const std::filesystem::path& file, PageDump& page);

struct ProgramRun {
  int status = -1;          // exit status, or -1 when it did not exit normally
  std::string out, err;     // standard output and error
};

// Runs a shell command line (standard input from /dev/null) and keeps what
// it wrote.
ProgramRun RunCommandLine(const std::string& command_line);
// Runs the program with the arguments, each one word.
ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& args);

struct RunResult : ProgramRun {
  PageDump page;            // the --dump, when one was written
};

// Runs zimbelo --headless --workdir workdir --keys <script> --dump <pbm>
// with the extra arguments; the script is written to a file first.
RunResult RunZimbelo(const std::filesystem::path& workdir, const std::string& keys,
                     const std::vector<std::string>& extra_args = {});

// Makes a workspace as `zimbelo --init-workspace` does.
void MakeWorkspace(const std::filesystem::path& dir);

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testing_support
