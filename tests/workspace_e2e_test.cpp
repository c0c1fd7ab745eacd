// SPDX-License-Identifier: GPL-3.0-or-later
// Workspaces found and made in one way by every program: a --workdir that
// does not exist or is empty, a folder with other files, and a fresh home
// where a program beside the designer runs first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkspace;
using testing_support::PageDump;
using testing_support::ReadFile;
using testing_support::RunCommandLine;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A workspace's files, name and a hash of the bytes, without what the runs add (print
// runs, the log, the card's history).
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (name.starts_with("druck") || name.starts_with("zimbelo.log") || name == "history.zmb") continue;
    files[name] = it->is_regular_file() ? std::to_string(std::hash<std::string>()(ReadFile(it->path()))) : "folder";
  }
  return files;
}

class NewWorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWorkspace(reference());
    want_ = Files(reference());
    cards_ = RunZimbelo(reference(), "F4 IDLE", {"--no-history"}).page;
    ASSERT_EQ(cards_.width, 720);
  }
  fs::path reference() const { return dir.path / "reference"; }
  TempDir dir;
  std::map<std::string, std::string> want_;  // a new workspace's files
  PageDump cards_;                           // the starter disk's card list
};

TEST_F(NewWorkspaceTest, AWorkdirThatIsMissingOrEmptyBecomesANewWorkspace) {
  struct Case {
    const char* what;
    fs::path ws;
    void (*prepare)(const fs::path&);
  };
  const Case cases[] = {
      {"missing", dir.path / "new", [](const fs::path&) {}},
      {"missing below a missing folder", dir.path / "deep" / "er" / "new", [](const fs::path&) {}},
      {"empty", dir.path / "empty", [](const fs::path& ws) { fs::create_directory(ws); }},
      // What a program beside the designer wrote there before a workspace
      // was made is kept, and the workspace is made around it.
      {"holding only print runs, the log and a history", dir.path / "printed",
       [](const fs::path& ws) {
         fs::create_directories(ws / "druck");
         WriteFile(ws / "druck" / "0001.prn", "bytes");
         WriteFile(ws / "zimbelo.log", "zimbelo: a line\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(c.ws);
    const auto run = RunZimbelo(c.ws, "IDLE");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Files(c.ws), want_);
    EXPECT_TRUE(RunZimbelo(c.ws, "F4 IDLE").page == cards_);
  }
  EXPECT_EQ(ReadFile(dir.path / "printed" / "druck" / "0001.prn"), "bytes");
}

TEST_F(NewWorkspaceTest, AFolderWithOtherFilesIsTakenAsItIs) {
  const fs::path ws = dir.path / "mine";
  fs::create_directory(ws);
  WriteFile(ws / "notes.txt", "mine");
  const auto run = RunZimbelo(ws, "IDLE");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(ws / "config.zmb"));
  EXPECT_FALSE(fs::exists(ws / "a"));
  EXPECT_EQ(ReadFile(ws / "notes.txt"), "mine");
  // A file is no folder: said, and nothing made.
  const auto file = RunZimbelo(ws / "notes.txt", "IDLE");
  EXPECT_EQ(file.status, 2);
  EXPECT_NE(file.err.find("is not a folder"), std::string::npos) << file.err;
}

TEST_F(NewWorkspaceTest, EveryProgramMakesTheSameWorkspaceWhereverItIsFirst) {
  const fs::path card = reference() / "a" / "karten" / "geburt.eps";
  const fs::path postcard = reference() / "a" / "karten" / "p-ostern.eps";
  WriteFile(dir.path / "book.csv", "Name,Strasse,PLZ,Ort\nErika Muster,Weg 1,80331,Muenchen\n");
  WriteFile(dir.path / "sender.txt", "Zeile 1: Max Muster\nPLZ: 70173\nOrt: Stuttgart\n");
  struct Case {
    const char* program;
    std::string args;  // before the workspace's option
  };
  const Case cases[] = {
      {ZIMBELO_BANNER_BINARY, "Hallo --printer file:/dev/null"},
      {ZIMBELO_PRINT_BINARY, "klappkarte " + Quoted(card) + " " + Quoted(card) + " --printer file:/dev/null"},
      {ZIMBELO_SERIE_BINARY, Quoted(postcard) + " --addresses " + Quoted(dir.path / "book.csv") +
                                 " --sender " + Quoted(dir.path / "sender.txt") + " --printer file:/dev/null"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // A fresh home: the default workspace, made by the program that runs first.
    const fs::path home = dir.path / ("home" + std::to_string(++n));
    fs::create_directory(home);
    const std::string env = "env -u XDG_DATA_HOME HOME=" + Quoted(home) + " ";
    const auto first = RunCommandLine(env + Quoted(c.program) + " " + c.args);
    EXPECT_EQ(first.status, 0) << first.err;
    const fs::path ws = home / ".local" / "share" / "zimbelo";
    EXPECT_EQ(Files(ws), want_);
    // The designer then finds it whole.
    WriteFile(dir.path / "keys", "F4 IDLE");
    const auto designer = RunCommandLine(env + Quoted(ZIMBELO_BINARY) + " --headless --keys " +
                                         Quoted(dir.path / "keys") + " --dump " + Quoted(dir.path / "page.pbm"));
    EXPECT_EQ(designer.status, 0) << designer.err;
    PageDump page;
    ASSERT_TRUE(testing_support::ReadPbm(dir.path / "page.pbm", page));
    EXPECT_TRUE(page == cards_);
    // And a --workdir that does not exist yet, the same way.
    const fs::path named = dir.path / ("named" + std::to_string(n));
    const auto given = RunCommandLine(Quoted(c.program) + " " + c.args + " --workdir " + Quoted(named));
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(Files(named), want_);
  }
}

}  // namespace
