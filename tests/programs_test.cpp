// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the programs beside the designer, as a user meets
// them: zimbelo-preview's --pins (and --printer, its old spelling), a bad
// pin count named in one line with status 2, and an input file that cannot
// be read named with the host's reason and status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;
using testing_support::WriteFile;

// A 24-pin bit image: ESC * 39 (180 dpi triple density), 8 columns of ink.
std::string Pins24Bytes() {
  std::string bytes = "\x1b@\x1b*\x27\x08";
  bytes += '\0';
  bytes += std::string(8 * 3, '\xAA');
  return bytes + "\r\n\f";
}

TEST(PreviewCommandLine, PinsAndItsOldSpellingPrintAlikeAndABadCountIsNamed) {
  TempDir dir;
  const fs::path prn = dir.path / "lauf.prn";
  WriteFile(prn, Pins24Bytes());
  std::vector<std::string> pngs;
  for (const char* option : {"--pins", "--printer", "--pins=24"}) {
    SCOPED_TRACE(option);
    const std::string out = (dir.path / (std::string("out") + std::to_string(pngs.size()))).string();
    std::vector<std::string> args = {option};
    if (std::string(option).find('=') == std::string::npos) args.push_back("24");
    args.insert(args.end(), {"--no-pdf", "--out", out, prn.string()});
    const auto run = RunProgram(ZIMBELO_PREVIEW_BINARY, args);
    ASSERT_EQ(run.status, 0) << run.err;
    pngs.push_back(ReadFile(out + "-1.png"));
    EXPECT_FALSE(pngs.back().empty());
  }
  EXPECT_EQ(pngs[0], pngs[1]);
  EXPECT_EQ(pngs[0], pngs[2]);
  // The 9-pin model reads the same bytes otherwise.
  const auto nine = RunProgram(ZIMBELO_PREVIEW_BINARY, {"--pins", "9", "--no-pdf", "--out",
                                                        (dir.path / "nine").string(), prn.string()});
  ASSERT_EQ(nine.status, 0) << nine.err;
  EXPECT_NE(ReadFile(dir.path / "nine-1.png"), pngs[0]);

  struct Bad {
    std::vector<std::string> args;
    const char* said;
  };
  for (const Bad& bad : {Bad{{"--pins", "7", prn.string()}, "zimbelo-preview: --pins needs 9 or 24\n"},
                         Bad{{"--printer", "48", prn.string()}, "zimbelo-preview: --printer needs 9 or 24\n"},
                         Bad{{prn.string(), "--pins"}, "zimbelo-preview: --pins needs a value\n"}}) {
    const auto run = RunProgram(ZIMBELO_PREVIEW_BINARY, bad.args);
    EXPECT_EQ(run.status, 2) << bad.said;
    EXPECT_TRUE(run.err.starts_with(bad.said)) << run.err;
  }
}

TEST(PreviewCommandLine, AnInputThatCannotBeReadIsNamedWithTheHostsReason) {
  TempDir dir;
  const auto missing = RunProgram(ZIMBELO_PREVIEW_BINARY, {(dir.path / "fehlt.prn").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zimbelo-preview: " + (dir.path / "fehlt.prn").string() + ": no such file\n");
  const auto folder = RunProgram(ZIMBELO_PREVIEW_BINARY, {dir.path.string()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "zimbelo-preview: " + dir.path.string() + ": not a regular file\n");
}

}  // namespace
