// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the programs beside the designer, as a user meets
// them: one table over all programs for the help (--help and -h, before or
// after the command word), --version, an option without its value, a bad
// value and a flag given one; an input that is not there and a printer
// fault, reported as the designer reports them;
// zimbelo-preview's --pins (and --printer, its old spelling), a bad pin
// count named in one line with status 2, and an input file that cannot be
// read named with the host's reason and status 1.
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

struct Program {
  const char* binary;
  const char* name;
  std::vector<std::string> command;  // a command word and its arguments, enough to reach the options
  const char* value_option;          // an option that takes a value
  const char* bad_value;             // a value it refuses
  const char* flag;                  // an option that takes none
  // A command line whose input {missing} is not there; one that prints
  // (empty for a program that does not), to which --printer is added.
  // {ws} is a workspace, {card} its postcard, {book} an address book.
  std::vector<std::string> missing_input;
  std::vector<std::string> print;
};

const Program kPrograms[] = {
    {ZIMBELO_CONVERT_BINARY, "zimbelo-convert", {"picture-import", "bild.shp", "bild.png"}, "--threshold", "viel", "--dither",
     {"picture-import", "{ws}/bild.shp", "{missing}.png"}, {}},
    {ZIMBELO_FRAME_BINARY, "zimbelo-frame", {"picture", "bild.png", "rand.rnd"}, "--threshold", "viel", "--dither",
     {"picture", "{missing}.png", "{ws}/rand.rnd"}, {}},
    {ZIMBELO_PREVIEW_BINARY, "zimbelo-preview", {"lauf.prn"}, "--pins", "7", "--no-pdf", {"{missing}.prn"}, {}},
    {ZIMBELO_PRINT_BINARY, "zimbelo-print", {"klappkarte", "vorn.eps", "innen.eps"}, "--pins", "7", "--no-fold-marks",
     {"klappkarte", "{card}", "{missing}.eps", "--workdir", "{ws}"}, {"klappkarte", "{card}", "{card}", "--workdir", "{ws}"}},
    {ZIMBELO_BANNER_BINARY, "zimbelo-banner", {"Hallo"}, "--pins", "7", "--frame",
     {"Hallo", "--picture", "{missing}.shp:1", "--workdir", "{ws}"}, {"Hallo", "--workdir", "{ws}"}},
    {ZIMBELO_SERIE_BINARY, "zimbelo-serie", {"p-karte.eps", "--addresses", "liste.csv", "--sender-from-card"},
     "--margin", "viel", "--dry-run",
     {"{missing}.eps", "--addresses", "{book}", "--sender-from-card", "--workdir", "{ws}"},
     {"{card}", "--addresses", "{book}", "--sender-from-card", "--workdir", "{ws}"}},
};

// The words with {ws}, {card}, {book} and {missing} filled in.
std::vector<std::string> Filled(std::vector<std::string> words, const fs::path& ws, const fs::path& dir) {
  const std::pair<std::string, std::string> names[] = {{"{ws}", ws.string()},
                                                       {"{card}", (ws / "a" / "karten" / "p-ostern.eps").string()},
                                                       {"{book}", (dir / "liste.csv").string()},
                                                       {"{missing}", (dir / "p-fehlt").string()}};
  for (std::string& word : words) {
    for (const auto& [name, value] : names) {
      if (const std::size_t at = word.find(name); at != std::string::npos) word.replace(at, name.size(), value);
    }
  }
  return words;
}

TEST(ProgramCommandLines, HelpAnywhereVersionAMissingOrBadValueAreAlike) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string usage = "Usage: " + std::string(p.name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"}}) {
      for (const bool after_command : {false, true}) {
        std::vector<std::string> line = after_command ? p.command : std::vector<std::string>{};
        line.insert(line.end(), args.begin(), args.end());
        const auto run = RunProgram(p.binary, line);
        EXPECT_EQ(run.status, 0) << args[0] << (after_command ? " after the command" : "") << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with(usage)) << run.out.substr(0, 80);
        EXPECT_EQ(run.err, "");
      }
    }
    const auto version = RunProgram(p.binary, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with(std::string(p.name) + " ")) << version.out;

    // The option last, without its value: one line naming it, then where the
    // help is; status 2.
    std::vector<std::string> line = p.command;
    line.push_back(p.value_option);
    const auto missing = RunProgram(p.binary, line);
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_NE(missing.err.find(std::string(p.value_option) + " needs a value\n"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("--help"), std::string::npos) << missing.err;

    // A value it refuses: status 2, the option named on the first line,
    // before any file is looked at.
    line = p.command;
    line.insert(line.end(), {p.value_option, p.bad_value});
    const auto bad = RunProgram(p.binary, line);
    EXPECT_EQ(bad.status, 2) << bad.err;
    const std::string first_line = bad.err.substr(0, bad.err.find('\n'));
    EXPECT_NE(first_line.find(p.value_option), std::string::npos) << bad.err;

    // A flag given a value.
    line = p.command;
    line.push_back(std::string(p.flag) + "=1");
    const auto flag = RunProgram(p.binary, line);
    EXPECT_EQ(flag.status, 2) << flag.err;
    EXPECT_NE(flag.err.find(std::string(p.flag) + " takes no value\n"), std::string::npos) << flag.err;

    const auto unknown = RunProgram(p.binary, {"--gibt-es-nicht"});
    EXPECT_EQ(unknown.status, 2) << unknown.err;
    EXPECT_NE(unknown.err.find("--gibt-es-nicht"), std::string::npos) << unknown.err;
  }
}

// An input that is not there is named with the host's reason, status 1.
// A printer fault is the designer's own line with the program's name, on
// standard error and in the workspace's zimbelo.log.
TEST(ProgramCommandLines, AMissingInputAndAPrinterFaultAreReportedAsTheDesignerReportsThem) {
  TempDir dir;
  const fs::path ws = dir.path / "ws";
  testing_support::MakeWorkspace(ws);
  WriteFile(dir.path / "liste.csv", "Name,PLZ,Ort\nErika Muster,12345,Köln\n");
  const std::string printer = "file:" + (dir.path / "fehlt" / "x.prn").string();

  const auto designer = testing_support::RunZimbelo(ws, "F7 F3 CR n", {"--printer", printer});
  const std::string designer_line = designer.err.substr(0, designer.err.find('\n') + 1);
  ASSERT_EQ(designer_line, "zimbelo: print to " + (dir.path / "fehlt" / "x.prn").string() +
                               ": No such file or directory (code 57)\n")
      << designer.err;
  fs::remove(ws / "zimbelo.log");

  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const auto missing = RunProgram(p.binary, Filled(p.missing_input, ws, dir.path));
    EXPECT_EQ(missing.status, 1) << missing.err;
    EXPECT_NE(missing.err.find((dir.path / "p-fehlt").string() + "."), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
    if (p.print.empty()) continue;

    std::vector<std::string> line = Filled(p.print, ws, dir.path);
    line.insert(line.end(), {"--printer", printer});
    const auto run = RunProgram(p.binary, line);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string expected = p.name + designer_line.substr(std::string("zimbelo").size());
    EXPECT_TRUE(run.err.starts_with(expected)) << run.err;
    EXPECT_EQ(run.err.find("code", expected.size()), std::string::npos) << "a second report: " << run.err;
    EXPECT_EQ(ReadFile(ws / "zimbelo.log"), expected);
    fs::remove(ws / "zimbelo.log");
  }
}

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
  EXPECT_EQ(missing.err, "zimbelo-preview: " + (dir.path / "fehlt.prn").string() + ": No such file or directory\n");
  const auto folder = RunProgram(ZIMBELO_PREVIEW_BINARY, {dir.path.string()});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "zimbelo-preview: " + dir.path.string() + ": not a regular file\n");
}

}  // namespace
