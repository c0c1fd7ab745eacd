// The designer's languages: German stays every screen as written whatever
// the command line or the environment says, English shows its own words in
// the German texts' cells and answers with y and n, and the catalogue's fit
// check refuses a translation that runs over its room.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::DumpText;
using testing_support::TempDir;

class Languages : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkspace(ws()); }
  fs::path ws() const { return dir_.path / "ws"; }
  // The program headless with an environment (VAR=value words before it) and
  // arguments.
  testing_support::RunResult Run(const std::string& keys, const std::string& environment = "",
                                 const std::vector<std::string>& args = {}) const {
    const fs::path script = dir_.path / "keys.txt", dump = dir_.path / "page.pbm";
    testing_support::WriteFile(script, keys);
    fs::remove(dump);
    std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " '" + ZIMBELO_BINARY +
                          "' --headless --workdir '" + ws().string() + "' --keys '" + script.string() + "' --dump '" +
                          dump.string() + "'";
    for (const std::string& a : args) command += " " + a;
    testing_support::RunResult result;
    static_cast<testing_support::ProgramRun&>(result) = testing_support::RunCommandLine(command);
    EXPECT_TRUE(testing_support::ReadPbm(dump, result.page)) << result.err;
    return result;
  }
  TempDir dir_;
};

// One screen of every function, as the keys from the menu reach it.
const char* const kWalk[] = {
    "IDLE",                      // the menu
    "ESC",                       // the exit question
    "F1",                        // the frame list
    "F2 CR",                     // a picture page
    "F2 CR CR",                  // negate?
    "F3",                        // the font list
    "F3 CR a b",                 // typing
    "F4 RIGHT CR",               // a postcard: address it?
    "F4 RIGHT CR j",             // the labelling (German) / another key (English)
    "F5",                        // the card's name
    "F6",                        // erase the whole card?
    "F7",                        // the 9-pin menu
    "F7 F1",                     // the left margin
    "F8",                        // the version screen
    "F9",                        // the first search path
    "F11",                       // the help
    "F11 PGDN PGDN PGDN",        // the help's folders
};

TEST_F(Languages, GermanIsTheSameWhateverAsksForIt) {
  for (const char* keys : kWalk) {
    SCOPED_TRACE(keys);
    const auto plain = Run(keys);
    for (const auto& [environment, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"LANG=de_DE.UTF-8", {}},
             {"", {"--lang", "de"}},
             {"LANG=C", {}},
             {"LC_ALL=POSIX LANG=en_GB.UTF-8", {}},  // the first that is set decides
             {"LANG=fr_FR.UTF-8", {}},               // no catalogue: German
             {"LANG=en_US.UTF-8", {"--lang", "de"}},
         }) {
      const auto run = Run(keys, environment, args);
      EXPECT_EQ(run.page.bits, plain.page.bits) << environment;
    }
  }
}

TEST_F(Languages, EnglishShowsItsWordsInTheGermanTextsCells) {
  const struct {
    const char* keys;
    int row, column;
    std::string german, english;
  } cases[] = {
      {"IDLE", 3, 50, "F1   >   Rand", "F1  >  Frames"},
      {"IDLE", 21, 50, "F10  >   Ende", "F10 >  Quit  "},
      {"F4 RIGHT CR", 22, 38, "M\x94" "chten Sie die Karte beschriften? (j/n)", "Do you want to address the card? (y/n)  "},
      {"F7", 4, 47, "9-Nadel-Drucker-Menue", "9-pin printer menu   "},
      {"F7 F1", 15, 48, "Abstand vom linken Rand ?", "Distance from left edge  "},
      {"F9", 13, 39, "Alter Suchweg fuer BILDER-DATEIEN", "Old path for PICTURE FILES       "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(DumpText(Run(c.keys).page, c.row, c.column, int(c.german.size())), c.german);
    EXPECT_EQ(DumpText(Run(c.keys, "LANG=en_GB.UTF-8").page, c.row, c.column, int(c.english.size())), c.english);
    EXPECT_EQ(DumpText(Run(c.keys, "", {"--lang", "en"}).page, c.row, c.column, int(c.english.size())), c.english);
  }
  // Every screen of the walk speaks English.
  for (const char* keys : kWalk) {
    const auto de = Run(keys), en = Run(keys, "", {"--lang", "en"});
    EXPECT_NE(en.page.bits, de.page.bits) << keys;
  }
}

TEST_F(Languages, QuestionsAreAnsweredWithTheLanguagesKeys) {
  // F6's question: yes erases the whole card, any other key takes the erase
  // tool. A loaded card shows which way it went.
  auto card_left = [](const testing_support::RunResult& run) {
    int ink = 0;
    for (int y = 2; y < 346; ++y) {
      for (int x = 3; x < 283; ++x) ink += run.page.At(x, y);
    }
    return ink;
  };
  const struct {
    std::vector<std::string> args;
    const char* answer;
    bool erased;
  } cases[] = {
      {{}, "j", true},           {{}, "J", true},          {{}, "y", false},        {{}, "n", false},
      {{"--lang", "en"}, "y", true}, {{"--lang", "en"}, "Y", true}, {{"--lang", "en"}, "j", false},
      {{"--lang", "en"}, "n", false}, {{"--lang", "en"}, "N", false},
  };
  const int loaded = card_left(Run("F4 CR"));
  ASSERT_GT(loaded, 1000);
  for (const auto& c : cases) {
    const auto run = Run(std::string("F4 CR F6 ") + c.answer + " ESC", "", c.args);
    EXPECT_EQ(card_left(run) < loaded / 10, c.erased) << c.answer << (c.args.empty() ? " German" : " English");
  }
  // The exit question: n stays, the answer key leaves.
  EXPECT_EQ(DumpText(Run("ESC n", "", {"--lang", "en"}).page, 3, 50, 13), "F1  >  Frames");
  EXPECT_EQ(Run("ESC y F8", "", {"--lang", "en"}).status, 0);
}

TEST(Catalogue, ATranslationLongerThanItsGermanTextFailsTheBuild) {
  TempDir dir;
  const std::string po = (dir.path / "xx.po").string();
  auto make = [&](const std::string& entry) {
    testing_support::WriteFile(po, "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                   "msgctxt \"answer\"\nmsgid \"j\"\nmsgstr \"y\"\n\n"
                                   "msgctxt \"answer\"\nmsgid \"n\"\nmsgstr \"n\"\n\n" +
                                       entry);
    return testing_support::RunProgram(ZIMBELO_MAKE_CATALOGUE, {(dir.path / "out.cpp").string(), "xx=" + po});
  };
  EXPECT_EQ(make("msgid \"F4   >   Laden\"\nmsgstr \"F4  >  Load\"\n").status, 0);
  const auto long_one = make("msgid \"F4   >   Laden\"\nmsgstr \"F4 > Load a stored card\"\n");
  EXPECT_EQ(long_one.status, 1);
  EXPECT_NE(long_one.err.find("takes 23 cells, its German text \"F4   >   Laden\" 14"), std::string::npos) << long_one.err;
  const auto no_cp437 = make("msgid \"Ende\"\nmsgstr \"終\"\n");
  EXPECT_EQ(no_cp437.status, 1);
  EXPECT_NE(no_cp437.err.find("code page 437"), std::string::npos) << no_cp437.err;
}

}  // namespace
