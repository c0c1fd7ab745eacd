// A failure tells its reason: the screen shows the message it always did,
// and the program writes one line with the operation, the path and the
// host's reason to standard error and to zimbelo.log in the workspace.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "platform/frontend.hpp"
#include "platform/platform.hpp"
#include "support/card_fixtures.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct FailureCase {
  const char* name;
  void (*break_it)(const fs::path& dir, const fs::path& ws);
  const char* keys;
  bool print_to_missing_folder;
  const char* line;     // the report, a regular expression
};

const FailureCase kCases[] = {
    {"preview",  // a file named druck where the preview folder should be
     [](const fs::path&, const fs::path& ws) { WriteFile(ws / "druck", "no folder"); }, "F4 CR F7 F1 CR", false,
     R"(zimbelo: write the print preview /.*/ws/druck: cannot make the folder /.*/ws/druck: .+ \(code 57\))"},
    {"save",  // a folder where the card file should be written
     [](const fs::path&, const fs::path& ws) { fs::create_directories(ws / "a" / "karten" / "NEU.eps"); },
     "F5 \"neu\" CR", false,
     R"(zimbelo: open for writing a:\\karten\\NEU\.eps \(/.*/ws/a/karten/NEU\.eps\): it is a folder \(code 75\))"},
    {"not_a_card",  // F4 on a file that is not a card names it
     [](const fs::path&, const fs::path& ws) { WriteFile(ws / "a" / "karten" / "KARTE.eps", "no card"); }, "F4 CR",
     false, R"(zimbelo: read a:\\karten\\KARTE\.eps \(/.*/ws/a/karten/KARTE\.eps\): not a file of this kind \(code 54\))"},
    {"missing_folder",  // a search path with an umlaut to a folder that is missing: UTF-8 and the host path
     [](const fs::path&, const fs::path& ws) {
       WriteFile(ws / "config.zmb",
                 "Bilder\r\na:\\gr\x81n\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
                 "Karten\r\na:\\karten\\\r\n\r\nFX\r\n");
     },
     "F2", false, R"(zimbelo: open a:\\grün\\bilder \(/.*/ws/a/grün/bilder\): no such folder \(code 76\))"},
    {"print",  // the printer file in a folder that does not exist
     [](const fs::path&, const fs::path&) {}, "F4 CR F7 F1 CR", true,
     R"(zimbelo: print to /.*/fehlt/drucker\.prn: No such file or directory \(code 57\))"},
};

class FailureReport : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureReport, LeavesOneLineOnStandardErrorAndInTheLog) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const fs::path ws = dir.path / "ws";
  const auto disk = testing_support::MakeCardWorkspace(ws);
  WriteFile(disk.cards / "KARTE.eps", testing_support::CardFileBytes(std::vector<std::uint8_t>(
                                          std::size_t(testing_support::kCardDataBytes), 0x55)));
  c.break_it(dir.path, ws);
  std::vector<std::string> args;
  if (c.print_to_missing_folder) args = {"--printer", "file:" + (dir.path / "fehlt" / "drucker.prn").string()};

  // "n" gives a repeatable failure up; the others are given up at once.
  const auto run = RunZimbelo(ws, std::string(c.keys) + " n", args);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto err = Lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_TRUE(std::regex_match(err[0], std::regex(c.line))) << err[0];
  EXPECT_EQ(Lines(ReadFile(ws / "zimbelo.log")), err);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureReport, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The log stays below 1 MB: the line that would pass it goes to a new log,
// the old one is kept as zimbelo.log.1 (replacing an older one).
TEST(FailureLog, IsRotatedAtOneMegabyte) {
  TempDir dir;
  const fs::path log = dir.path / "zimbelo.log";
  WriteFile(log.string() + ".1", "older\n");
  const std::string full((1 << 20) - 10, 'x');
  WriteFile(log, full);
  platform::ReportFailures(true, log);
  platform::InstallErrorHandler([](platform::ErrorCode) { return platform::Outcome::Repeat; });
  {
    const platform::FailureScope scope("save", "a:\\karten\\X.eps", "/ws/a/karten/X.eps");
    platform::NoteReason("No space left on device");
    platform::Raise(platform::ErrorCode::DiskFull);
  }
  platform::Raise(platform::ErrorCode::PastEnd);  // outside any operation
  platform::ReportFailures(false);
  platform::InstallErrorHandler(nullptr);
  EXPECT_TRUE(ReadFile(log.string() + ".1") == full);
  EXPECT_EQ(Lines(ReadFile(log)),
            (std::vector<std::string>{
                "zimbelo: save a:\\karten\\X.eps (/ws/a/karten/X.eps): No space left on device (code 61)",
                "zimbelo: error: the file ends too early (code 62)"}));
}

}  // namespace
