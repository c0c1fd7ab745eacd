// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-serie end to end: the real program on small address books, its
// print runs compared with the designer's own labelling and printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

fs::path Books() { return fs::path(ZIMBELO_SOURCE_DIR) / "tests/data/books"; }

testing_support::ProgramRun Serie(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZIMBELO_SERIE_BINARY, args);
}

int CountFiles(const fs::path& dir, const std::string& suffix) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) n += e.path().string().ends_with(suffix);
  return n;
}

// A workspace whose card folder holds one postcard, P-TEST, so that F4 CR
// picks it.
class Series : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkspace(ws());
    const fs::path cards = ws() / "a" / "karten";
    fs::path postcard;
    for (const auto& e : fs::directory_iterator(cards)) {
      if (e.path().extension() != ".eps") continue;
      if (e.path().filename().string().rfind("p-", 0) == 0 && postcard.empty()) postcard = e.path();
      else fs::remove(e.path());
    }
    ASSERT_FALSE(postcard.empty()) << "the starter disk has no postcard";
    fs::rename(postcard, card());
  }
  fs::path ws() const { return dir_.path / "ws"; }
  fs::path card() const { return ws() / "a" / "karten" / "p-test.eps"; }
  fs::path out(const std::string& name) const { return dir_.path / name; }
  fs::path book(const std::string& name, const std::string& text) const {
    WriteFile(dir_.path / name, text);
    return dir_.path / name;
  }

  TempDir dir_;
};

TEST_F(Series, ACardOfTheSeriesPrintsAsTheDesignerLettersAndPrintsIt) {
  // The designer: F4 on the postcard, "j", the sender's seven answers and
  // the recipient's five (a five-digit postcode), then F7 F3 (Postkarte)
  // with no margin.
  const std::string keys =
      "F4 CR j \"030\" CR \"1234567\" CR \"Otto Sender\" CR \"Am Bach 3\" CR CR \"1234\" CR \"Dorf\" CR "
      "\"Jürgen Müller\" CR \"Lindenstraße 4\" CR CR \"80331\" CR \"München\" CR F7 F3 CR";
  const auto designer = RunZimbelo(ws(), keys, {"--printer", "file:" + out("designer.prn").string()});
  ASSERT_EQ(designer.status, 0) << designer.err;
  const std::string expected = ReadFile(out("designer.prn"));
  ASSERT_GT(expected.size(), 10000u);

  const auto serie = Serie({card().string(), "--addresses", (Books() / "excel.csv").string(), "--only", "2",
                              "--sender", (Books() / "sender.txt").string(), "--layout", "9:F3", "--workdir",
                              ws().string(), "--printer", "file:" + out("serie.prn").string()});
  ASSERT_EQ(serie.status, 0) << serie.err;
  EXPECT_TRUE(ReadFile(out("serie.prn")) == expected) << "the series' card differs from the designer's";
}

TEST_F(Series, EveryAddressIsOneSheetOfOnePreviewRun) {
  for (const char* file : {"thunderbird.csv", "excel.csv", "android.vcf", "evolution.vcf"}) {
    const fs::path druck = out(std::string("druck-") + file);
    const auto r = Serie({card().string(), "--addresses", (Books() / file).string(), "--sender-from-card",
                            "--workdir", ws().string(), "--printer", "preview:" + druck.string()});
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    EXPECT_EQ(CountFiles(druck, ".prn"), 1) << file;
    const int expected = std::string(file) == "thunderbird.csv" ? 3 : 2;
    EXPECT_EQ(CountFiles(druck, ".png"), expected) << file;
  }
}

TEST_F(Series, ProblemsAreListedBeforeAnythingIsPrinted) {
  const fs::path bad = Books() / "bad.csv";
  const fs::path druck = out("druck");
  const std::vector<std::string> base = {card().string(), "--addresses", bad.string(), "--sender-from-card",
                                         "--workdir", ws().string(), "--printer", "preview:" + druck.string()};
  auto r = Serie(base);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("row 3: no postcode"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("row 4: Zeile 1: cannot be drawn"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("row 5: Zeile 2:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("row 2:"), std::string::npos) << r.err;
  EXPECT_EQ(CountFiles(druck, ".prn"), 0) << "printed although the book has problems";

  std::vector<std::string> skip = base;
  skip.push_back("--skip-bad");
  r = Serie(skip);
  EXPECT_EQ(r.status, 1) << "skipped cards are not a full success";
  EXPECT_EQ(CountFiles(druck, ".png"), 1);

  std::vector<std::string> only = base;
  only.insert(only.end(), {"--only", "2"});
  r = Serie(only);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Series, ADryRunWritesEachLetteredCardBesideTheBook) {
  const fs::path book_file = book("liste.csv", "Name,PLZ,Ort\nA Eins,11111,Aach\nB Zwei,22222,Bonn\n");
  const auto r = Serie({card().string(), "--addresses", book_file.string(), "--sender-from-card", "--dry-run",
                          "--workdir", ws().string(), "--printer", "preview:" + out("druck").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out("liste-2.png")));
  EXPECT_TRUE(fs::exists(out("liste-3.png")));
  EXPECT_FALSE(fs::exists(out("druck"))) << "a dry run printed";
}

TEST_F(Series, BadCommandLinesAndUnreadableBooksEndWithStatusTwo) {
  const std::string csv = (Books() / "excel.csv").string();
  const std::vector<std::vector<std::string>> cases = {
      {card().string(), "--addresses", csv},                                       // no sender
      {card().string(), "--addresses", csv, "--sender-from-card", "--layout", "9:F4"},
      {card().string(), "--addresses", csv, "--sender-from-card", "--only", "3-1"},
      {card().string(), "--addresses", dir_.path.string(), "--sender-from-card"},  // a folder
      {card().string(), "--addresses", book("farben.csv", "Farbe\nrot\n").string(), "--sender-from-card"},
      {(ws() / "a" / "karten" / "eps").string(), "--addresses", csv, "--sender-from-card"},  // not a postcard
      {card().string(), "--addresses", csv, "--sender-from-card", "--printer", "drucker"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> with_ws = args;
    with_ws.insert(with_ws.end(), {"--workdir", ws().string()});
    const auto r = Serie(with_ws);
    EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
