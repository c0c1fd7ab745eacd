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

TEST_F(Series, ABadCommandLineEndsWithStatusTwoAndAFileThatCannotBeUsedWithOne) {
  const std::string csv = (Books() / "excel.csv").string();
  const std::string card_bytes = ReadFile(card());
  WriteFile(out("p-kurz.eps"), card_bytes.substr(0, 3000));          // cut short
  WriteFile(out("p-leer.eps"), std::string(card_bytes.size(), 'x'));  // not a card at all
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{card().string(), "--addresses", csv}, 2, "--sender"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--layout", "9:F4"}, 2, "--layout"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--only", "3-1"}, 2, "--only"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--printer", "drucker"}, 2, "--printer"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--margin", "abc"}, 2, "--margin abc"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--margin", "-3"}, 2, "--margin -3"},
      {{card().string(), "--addresses", csv, "--sender-from-card", "--margin", "1e3"}, 2, "--margin 1e3"},
      {{card().string(), "--addresses", dir_.path.string(), "--sender-from-card"}, 1, "not a regular file"},
      {{card().string(), "--addresses", book("farben.csv", "Farbe\nrot\n").string(), "--sender-from-card"}, 1,
       "names no columns"},
      {{(ws() / "a" / "karten" / "eps").string(), "--addresses", csv, "--sender-from-card"}, 1, "not a stored postcard"},
      {{out("p-fehlt.eps").string(), "--addresses", csv, "--sender-from-card"}, 1, "no such file"},
      {{out("p-kurz.eps").string(), "--addresses", csv, "--sender-from-card"}, 1, "p-kurz.eps"},
      {{out("p-leer.eps").string(), "--addresses", csv, "--sender-from-card"}, 1, "p-leer.eps"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> with_ws = c.args;
    with_ws.insert(with_ws.end(), {"--workdir", ws().string(), "--printer", "file:" + out("x.prn").string()});
    if (c.args.back() == "drucker") with_ws.resize(with_ws.size() - 2);
    const auto r = Serie(with_ws);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out("x.prn"))) << c.says << ": printed";
  }
}

// The card is named as the designer names it: a host name in UTF-8 is a
// DOS name in code page 437, so p-grün.eps prints like any other.
TEST_F(Series, ACardWithAnUmlautInItsNamePrints) {
  fs::copy_file(card(), card().parent_path() / "p-grün.eps");
  const std::vector<std::string> rest = {"--addresses", (Books() / "excel.csv").string(), "--sender-from-card",
                                         "--only", "2", "--workdir", ws().string()};
  std::vector<std::string> plain = {card().string(), "--printer", "file:" + out("plain.prn").string()};
  std::vector<std::string> umlaut = {(card().parent_path() / "p-grün.eps").string(), "--printer",
                                     "file:" + out("umlaut.prn").string()};
  plain.insert(plain.end(), rest.begin(), rest.end());
  umlaut.insert(umlaut.end(), rest.begin(), rest.end());
  const auto a = Serie(plain), b = Serie(umlaut);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(ReadFile(out("plain.prn")) == ReadFile(out("umlaut.prn")));
}

// When printing fails, the message says what reached the target: nothing
// of a preview or PDF, the whole cards and the cut one of a file.
TEST_F(Series, AFailedRunSaysWhatReachedTheTarget) {
  std::string rows = "Name;PLZ;Ort\n";
  for (int i = 0; i < 10; ++i) rows += "Erika Muster " + std::to_string(i) + ";12345;Köln\n";
  const fs::path book_file = book("zehn.csv", rows);
  const auto serie = [&](const std::string& printer, const std::string& before) {
    std::string line = before + "'" ZIMBELO_SERIE_BINARY "'";
    for (const std::string& a : {card().string(), std::string("--addresses"), book_file.string(),
                                 std::string("--sender-from-card"), std::string("--workdir"), ws().string(),
                                 std::string("--printer"), printer}) {
      line += " '" + a + "'";
    }
    return testing_support::RunCommandLine(line);
  };
  // One card to a file, for its size.
  const auto one = Serie({card().string(), "--addresses", book_file.string(), "--sender-from-card", "--only", "2",
                          "--workdir", ws().string(), "--printer", "file:" + out("one.prn").string()});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::uintmax_t card_size = fs::file_size(out("one.prn"));

  // Every file limited to 3.5 cards (ulimit -f of sh counts 512 bytes): the
  // full disk of a file target.
  const std::string limit = "trap '' XFSZ; ulimit -f " + std::to_string(card_size * 7 / 2 / 512) + "; ";
  auto r = serie("file:" + out("full.prn").string(), limit);
  EXPECT_EQ(r.status, 1);
  const std::uintmax_t held = fs::file_size(out("full.prn"));
  EXPECT_GT(held, 3 * card_size);
  EXPECT_LT(held, 4 * card_size);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("holds 3 whole cards (the last for row 4) of this run and the first " +
                       std::to_string(held - 3 * card_size) + " bytes of the card for row 5, cut off"),
            std::string::npos)
      << r.err;

  for (const std::string& printer : {"preview:" + out("druck").string(), "pdf:" + out("serie.pdf").string()}) {
    r = serie(printer, "trap '' XFSZ; ulimit -f 64; ");
    EXPECT_EQ(r.status, 1) << printer;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written to"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cards had been sent"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out("serie.pdf")));
  EXPECT_EQ(CountFiles(out("druck"), ".prn"), 0);

  r = serie("preview:" + out("fehlt/druck/tief").string(), "touch '" + out("fehlt").string() + "'; ");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}

}  // namespace
