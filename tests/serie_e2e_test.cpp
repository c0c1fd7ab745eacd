// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-serie end to end: the real program on small address books, its
// print runs compared with the designer's own labelling and printing.
#include <gtest/gtest.h>

#include <cmath>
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
      {{out("p-fehlt.eps").string(), "--addresses", csv, "--sender-from-card"}, 1, "p-fehlt.eps: No such file or directory"},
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

// A card named without a folder is looked for in the current folder, then
// among the workspace's cards (its card path) as the designer names them;
// a name with a folder is the file as given.
TEST_F(Series, ACardNamedWithoutAFolderIsLookedForHereThenInTheWorkspace) {
  const fs::path here = out("hier");
  fs::create_directories(here);
  fs::copy_file(card(), here / "p-hier.eps");
  WriteFile(here / "p-kaputt.eps", std::string(3000, 'x'));  // a card of that name in the workspace is whole
  fs::copy_file(card(), card().parent_path() / "p-kaputt.eps");
  fs::copy_file(card(), card().parent_path() / "p-grün.eps");
  const std::string missing = "p-fehlt.eps is neither in the current folder (" + here.string() +
                              ": no such file) nor on the workspace's card path a:\\karten\\ (" +
                              (ws() / "a" / "karten").string() + ": no such file)";
  const struct {
    const char* name;
    int serie, print;  // exit status
    std::string says;
  } cases[] = {
      {"p-hier.eps", 0, 0, ""},              // the current folder
      {"p-kaputt.eps", 1, 1, "p-kaputt"},    // the current folder before the workspace
      {"P-TEST", 0, 0, ""},                  // the workspace: letter case aside, .eps added
      {"P-GRÜN.EPS", 0, 0, ""},              // code page 437 letters, case aside
      {"p-fehlt.eps", 1, 1, missing},        // neither: both places named
      {"unter/p-test.eps", 1, 1, "unter/p-test.eps"},  // a folder: as given, not looked for
  };
  const auto run = [&](const std::string& binary, const std::vector<std::string>& args) {
    std::string line = "cd '" + here.string() + "' && '" + binary + "'";
    for (const std::string& a : args) line += " '" + a + "'";
    return testing_support::RunCommandLine(line);
  };
  for (const auto& c : cases) {
    const fs::path pdf = out("karte.pdf");
    fs::remove(pdf);
    const auto serie = run(ZIMBELO_SERIE_BINARY, {c.name, "--addresses", (Books() / "excel.csv").string(),
                                                  "--sender-from-card", "--only", "2", "--workdir", ws().string(),
                                                  "--per-sheet", "1", "--printer", "pdf:" + pdf.string()});
    EXPECT_EQ(serie.status, c.serie) << c.name << ": " << serie.err;
    EXPECT_EQ(fs::exists(pdf), c.serie == 0) << c.name;
    EXPECT_NE(serie.err.find(c.says), std::string::npos) << serie.err;
    fs::remove(pdf);
    const auto print = run(ZIMBELO_PRINT_BINARY, {"bogen", c.name, "--workdir", ws().string(), "--printer",
                                                  "pdf:" + pdf.string()});
    EXPECT_EQ(print.status, c.print) << c.name << ": " << print.err;
    EXPECT_EQ(fs::exists(pdf), c.print == 0) << c.name;
    EXPECT_NE(print.err.find(c.says), std::string::npos) << print.err;
  }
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

namespace {

// A one-bit picture of a PDF's pages rendered by Ghostscript, independent
// of our writer: ink is 1.
struct RenderedPage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // P4 rows
  bool Ink(int x, int y) const { return (bits[std::size_t(y) * std::size_t((width + 7) / 8) + std::size_t(x / 8)] >> (7 - x % 8)) & 1; }
};

std::vector<RenderedPage> RenderPdf(const fs::path& pdf, const fs::path& dir, int dpi) {
  std::vector<RenderedPage> pages;
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r" + std::to_string(dpi) +
                              " -sOutputFile='" + (dir / "page-%d.pbm").string() + "' '" + pdf.string() + "'";
  if (testing_support::RunCommandLine(command).status != 0) return pages;
  for (int p = 1;; ++p) {
    const fs::path file = dir / ("page-" + std::to_string(p) + ".pbm");
    if (!fs::exists(file)) break;
    const std::string data = ReadFile(file);
    RenderedPage page;
    // "P4", width, height (comment lines between them), then one
    // white-space byte and the rows.
    std::size_t at = 2;
    int fields[2] = {0, 0};
    for (int& f : fields) {
      for (at = data.find_first_not_of(" \n", at); at < data.size() && data[at] == '#';) {
        at = data.find_first_not_of(" \n", data.find('\n', at));
      }
      const std::size_t end = data.find_first_of(" \n", at);
      f = std::stoi(data.substr(at, end - at));
      at = end;
    }
    page.width = fields[0];
    page.height = fields[1];
    page.bits.assign(data.begin() + long(at + 1), data.end());
    pages.push_back(std::move(page));
  }
  return pages;
}

std::string EightAddresses() {
  std::string text = "Name;Strasse;PLZ;Ort\n";
  const char* const towns[] = {"Frankfurt am Main", "Dresden", "Berlin", "Hamburg", "Bonn", "Ulm", "Kiel", "Trier"};
  for (int i = 0; i < 8; ++i) {
    text += "Dr. B\u00e4rbel Sch\u00e4fer-Gro\u00dfman;Oberf\u00f6hringer Stra\u00dfe " + std::to_string(150 + i) +
            ";6031" + std::to_string(i) + ";" + towns[i] + "\n";
  }
  return text;
}

// Ink of a page in millimetre boxes, at dpi.
int InkIn(const RenderedPage& page, int dpi, double x0, double y0, double x1, double y1) {
  const auto px = [dpi](double mm) { return int(std::lround(mm * dpi / 25.4)); };
  int ink = 0;
  for (int y = std::max(0, px(y0)); y < std::min(page.height, px(y1)); ++y) {
    for (int x = std::max(0, px(x0)); x < std::min(page.width, px(x1)); ++x) ink += page.Ink(x, y);
  }
  return ink;
}

}  // namespace

// Four postcards on each A4 sheet for an ordinary printer: 8 addresses
// give a PDF of 2 A4 pages, each with 4 cards inside the sheet's margin of
// 5 mm and the cut lines between them; a wider margin moves the cards in.
TEST_F(Series, FourPostcardsASheetKeepTheSheetsMargin) {
  const fs::path addresses = book("acht.csv", EightAddresses());
  const fs::path sender = book("absender.txt", "Zeile 1: Otto Sender\nPLZ: 12345\nOrt: Dorf\n");
  constexpr int kDpi = 100;
  for (const double margin : {5.0, 9.0}) {
    SCOPED_TRACE(margin);
    const fs::path pdf = out("bogen.pdf");
    const auto run = Serie({card().string(), "--addresses", addresses.string(), "--sender", sender.string(),
                            "--workdir", ws().string(), "--per-sheet", "4", "--sheet-margin", std::to_string(margin),
                            "--printer", "pdf:" + pdf.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("8 cards on 2 sheets (4 a sheet)"), std::string::npos) << run.out << run.err;
    const fs::path pictures = out("pages");
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    const std::vector<RenderedPage> pages = RenderPdf(pdf, pictures, kDpi);
    ASSERT_EQ(pages.size(), 2u);
    for (const RenderedPage& page : pages) {
      EXPECT_NEAR(page.width, 827, 1);  // A4 at 100 dpi
      EXPECT_NEAR(page.height, 1169, 1);
      // Nothing in the margin (a pixel's rounding left for the edge).
      const double m = margin - 0.3;
      EXPECT_EQ(InkIn(page, kDpi, 0, 0, 210, m) + InkIn(page, kDpi, 0, 297 - m, 210, 297) +
                    InkIn(page, kDpi, 0, 0, m, 297) + InkIn(page, kDpi, 210 - m, 0, 210, 297),
                0);
      // A card in each quarter, away from the cut lines.
      for (const double x : {10.0, 115.0}) {
        for (const double y : {12.0, 160.0}) EXPECT_GT(InkIn(page, kDpi, x, y, x + 85, y + 125), 2000) << x << "," << y;
      }
      // The cut lines through the middle, dashed: ink on most of their length
      // between the cards, on the sheet's halves.
      EXPECT_GT(InkIn(page, kDpi, 104.5, 20, 105.5, 140), 150);
      EXPECT_GT(InkIn(page, kDpi, 20, 148, 90, 149), 150);
    }
  }
}

// A dot-matrix printer takes as many postcards as its 8-inch head reaches:
// 2 a sheet, so 8 addresses are 4 sheets, each ended by a form feed.
TEST_F(Series, ADotMatrixPrinterTakesTwoPostcardsASheet) {
  const fs::path addresses = book("acht.csv", EightAddresses());
  const fs::path sender = book("absender.txt", "Zeile 1: Otto Sender\nPLZ: 12345\nOrt: Dorf\n");
  // Wider margins than four cards leave room for (10 mm at top and bottom):
  // the cards keep their cells, and the report says so.
  const auto wide = Serie({card().string(), "--addresses", addresses.string(), "--sender", sender.string(),
                           "--workdir", ws().string(), "--per-sheet", "4", "--sheet-margin", "12", "--printer",
                           "pdf:" + out("weit.pdf").string()});
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(wide.out.find("margins are wider than the cards leave room for"), std::string::npos) << wide.out;
  const fs::path prn = out("bogen.prn");
  const auto run = Serie({card().string(), "--addresses", addresses.string(), "--sender", sender.string(), "--workdir",
                          ws().string(), "--per-sheet", "4", "--printer", "file:" + prn.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("8 cards on 4 sheets (2 a sheet)"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("head reaches 2 cards"), std::string::npos) << run.out;
  // The sheets as the printer model prints them.
  const fs::path preview = out("preview");
  fs::create_directories(preview);
  const auto again =
      testing_support::RunProgram(ZIMBELO_PREVIEW_BINARY, {prn.string(), "--out", (preview / "bogen").string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(CountFiles(preview, ".png"), 4);
}
