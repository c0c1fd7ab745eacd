// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file: the item reader, LoadConfig with its odd files,
// and the settings editor through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using testing_support::CodeRaisedBy;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

// Ten CR LF lines.
std::string ConfigText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ConfigReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    platform::UseHostSetup({.workdir = tmp.path});
  }
  void TearDown() override {
    testing_support::PumpHook() = nullptr;
    platform::CloseAllFiles();
  }

  // Reads count items from a file holding text; stops at the first raised
  // code, which is returned in code.
  std::vector<std::string> Items(const std::string& text, int count, ErrorCode& code) {
    WriteFile(tmp.path / "items.txt", text);
    platform::OpenFile("items.txt", platform::FileMode::Input);
    std::vector<std::string> items;
    code = CodeRaisedBy([&] {
      for (int i = 0; i < count; ++i) items.push_back(platform::ReadItem());
    });
    platform::CloseAllFiles();
    return items;
  }

  TempDir tmp;
};

TEST_F(ConfigReadTest, ItemsFollowTheEntryRules) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  const std::string x255(255, 'x');
  const Case cases[] = {
      {"a,b\r\nc\r\n", {"a", "b", "c"}},
      {"   lead\r\ntrail  \r\n", {"lead", "trail  "}},
      {"\tx\r\n", {"\tx"}},                                  // only blanks are skipped
      {"\"q,1\"  \t,x\r\n", {"q,1", "x"}},                     // blanks and tabs after quotes, then the comma
      {"\"q\" \r\nx\r\n", {"q", "x"}},
      {"  \"a\"b\r\n", {"a", "b"}},                            // after the closing quote the rest is the next item
      {"\"open\r\nline\r\n", {"open\r\nline\r\n"}},            // an open quote runs to the end
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},                      // an empty line is an empty item
      {"   \r\nb\r\n", {"", "b"}},
      {"a\nb\n", {"a", "b"}},                                  // LF only
      {"a\n\nb\n", {"a", "b"}},                                // LFs after a line end belong to it
      {"a\r\n\n\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},                                  // CR only
      {"a\r\rb\r", {"a", "", "b"}},
      {",\r\n", {"", ""}},
      {std::string(300, 'x') + "\r\nb\r\n", {x255, std::string(45, 'x'), "b"}},
      {x255 + "\r\nb\r\n", {x255, "b"}},                       // exactly 255: no empty item after it
      {x255 + ",b\r\n", {x255, "b"}},
      {"\"" + std::string(300, 'q') + "\"\r\n", {std::string(255, 'q'), std::string(45, 'q') + "\""}},
      {std::string("\x01\x02\xFF\x80\x00z,y\r\n", 9), {std::string("\x01\x02\xFF\x80\x00z", 6), "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ErrorCode code = ErrorCode::None;
    EXPECT_EQ(Items(c.text, int(c.items.size()), code), c.items);
    EXPECT_EQ(code, ErrorCode::None);
  }
}

TEST_F(ConfigReadTest, ReadingPastTheEndRaisesPastEndAndKeepsWhatWasRead) {
  ErrorCode code = ErrorCode::None;
  EXPECT_EQ(Items("a\r\nb\r\n", 3, code), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(code, ErrorCode::PastEnd);
  EXPECT_EQ(Items("a\r\n\x1A" "b\r\n", 2, code), std::vector<std::string>{"a"});  // Ctrl-Z ends the file
  EXPECT_EQ(code, ErrorCode::PastEnd);
  EXPECT_EQ(Items("   ", 1, code), std::vector<std::string>{});
  EXPECT_EQ(code, ErrorCode::PastEnd);
}

TEST_F(ConfigReadTest, LoadConfigNormalisesThePaths) {
  WriteFile(tmp.path / "config.zmb",
            ConfigText({"Bilder", "c:\\bilder", "Schriften", "a:\\", "Raender", "", "Karten", "d:\\karten\\",
                        "  carried along", "LQ"}));
  ASSERT_EQ(CodeRaisedBy([] { config::LoadConfig(); }), ErrorCode::None);
  const std::vector<std::string> want = {"", "c:\\bilder\\", "", "a:\\", "", "\\", "", "d:\\karten\\",
                                         "carried along", "LQ"};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(screen::ConfigEntry(i), want[std::size_t(i - 1)]) << "entry " << i;
  EXPECT_EQ(screen::ErrorHint(), "CONFIG.ZMB fehlt !");
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(ConfigReadTest, ACommaInAPathMovesEveryLaterEntryDown) {
  WriteFile(tmp.path / "CONFIG.ZMB",
            ConfigText({"1", "c:\\a,b\\", "3", "f:\\", "5", "r:\\", "7", "k:\\", "9", "FX"}));
  config::LoadConfig();
  EXPECT_EQ(screen::ConfigEntry(screen::kPicturePath), "c:\\a\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kFontPath), "3\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kFramePath), "5\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kCardPath), "7\\");
  EXPECT_EQ(screen::ConfigEntry(9), "k:\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kPrinterType), "9");
}

TEST_F(ConfigReadTest, QuotedPathsKeepCommasAndBlanks) {
  WriteFile(tmp.path / "config.zmb",
            ConfigText({"", "  \"c:\\mein ordner, neu\"", "", "\"a:\\\"  ", "", "", "", "", "", "FX"}));
  config::LoadConfig();
  EXPECT_EQ(screen::ConfigEntry(screen::kPicturePath), "c:\\mein ordner, neu\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kFontPath), "a:\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kPrinterType), "FX");
}

TEST_F(ConfigReadTest, AShortFileRaisesPastEndAndKeepsTheEntriesReadSoFar) {
  WriteFile(tmp.path / "config.zmb", ConfigText({"Bilder", "c:\\bilder", "Schriften", "a:\\schrift\\", "Raender"}));
  EXPECT_EQ(CodeRaisedBy([] { config::LoadConfig(); }), ErrorCode::PastEnd);
  EXPECT_EQ(screen::ConfigEntry(screen::kPicturePath), "c:\\bilder");  // not yet normalised
  EXPECT_EQ(screen::ConfigEntry(5), "Raender");
  EXPECT_EQ(screen::ConfigEntry(screen::kFramePath), "");
  EXPECT_FALSE(screen::AsksToRepeat(ErrorCode::PastEnd));
}

TEST_F(ConfigReadTest, BinaryBytesAndEndlessLinesReadWithoutHarm) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(char((i * 97 + 13) % 256 == 26 ? 0 : (i * 97 + 13) % 256));
  WriteFile(tmp.path / "config.zmb", binary);
  const ErrorCode code = CodeRaisedBy([] { config::LoadConfig(); });
  EXPECT_TRUE(code == ErrorCode::None || code == ErrorCode::PastEnd);
  for (int i = 1; i <= 10; ++i) EXPECT_LE(screen::ConfigEntry(i).size(), 256u);

  WriteFile(tmp.path / "config.zmb", std::string(1 << 20, 'y'));
  ASSERT_EQ(CodeRaisedBy([] { config::LoadConfig(); }), ErrorCode::None);
  EXPECT_EQ(screen::ConfigEntry(screen::kPicturePath), std::string(255, 'y') + "\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kPrinterType), std::string(255, 'y'));
}

// "j" after the missing file has been put in place reads it and goes on.
TEST_F(ConfigReadTest, AnsweringYesAfterTheFileAppearsReadsIt) {
  platform::InstallErrorHandler(screen::ErrorHandler);
  testing_support::UseKeys("j");
  const fs::path file = tmp.path / "config.zmb";
  // The user puts the disk in while the message shows.
  testing_support::PumpHook() = [&] {
    if (!fs::exists(file)) WriteFile(file, ConfigText({"", "b:", "", "", "", "", "", "", "", "LQ"}));
  };
  const auto beeps = platform::BeepCount();
  config::LoadConfig();
  EXPECT_EQ(screen::ConfigEntry(screen::kPicturePath), "b:\\");
  EXPECT_EQ(screen::ConfigEntry(screen::kPrinterType), "LQ");
  EXPECT_EQ(screen::ErrorHint(), "");  // the handler emptied it on the answer
  EXPECT_EQ(platform::BeepCount() - beeps, 4u);
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

// ---------------------------------------------------------------- the editor, end to end

class ConfigEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(ws()); }
  fs::path ws() const { return tmp.path / "ws"; }
  fs::path config() const { return ws() / "config.zmb"; }
  // Lines of the saved file, split at CR LF; fails on other line ends.
  std::vector<std::string> SavedLines(const std::string& name = "config.zmb") const {
    const std::string text = ReadFile(ws() / name);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        ADD_FAILURE() << "the file does not end with CR LF";
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Only the one config file, no left-over temporary files.
  void ExpectOnlyTheConfig() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ws())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"config.zmb"});
  }
  TempDir tmp;
};

TEST_F(ConfigEditorTest, SavesTenLinesWithTheLabelsEmptiedAndLineNineKept) {
  WriteFile(config(), ConfigText({"Bilder", "a:\\bilder\\", "Schriften", "a:\\schrift", "Raender", "", "Karten",
                                  "a:\\karten\\", "frei text", "FX"}));
  // Picture path typed new without a backslash (it gets one, as at the
  // next start), font path kept by CR, frame path typed with leading
  // blanks and a comma, card path kept.
  const auto run = RunZimbelo(ws(), "F9 \"c:\\neu\" CR CR \"  r:\\x,y\" CR CR 2 IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"", "c:\\neu\\", "", "a:\\schrift\\", "", "r:\\x\\", "",
                                                    "a:\\karten\\", "frei text", "LQ"}));
  ExpectOnlyTheConfig();
  // Back in the menu afterwards.
  EXPECT_EQ(testing_support::DumpText(run.page, 3, 50, 13), "F1   >   Rand");
}

TEST_F(ConfigEditorTest, TheEditorShowsTheOldPathAndTheQuestionRepeatsUntilOneOrTwo) {
  WriteFile(config(), ConfigText({"", "a:\\bilder\\", "", "a:\\schrift\\", "", "a:\\rand\\", "", "a:\\karten\\",
                                  "", ""}));
  const auto first = RunZimbelo(ws(), "F9");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(testing_support::DumpText(first.page, 13, 39, 33), "Alter Suchweg fuer BILDER-DATEIEN");
  EXPECT_EQ(testing_support::DumpText(first.page, 15, 39, 11), "a:\\bilder\\ ");
  EXPECT_EQ(testing_support::DumpText(first.page, 17, 39, 33), "Neuer Suchweg fuer BILDER-DATEIEN");
  EXPECT_EQ(testing_support::DumpText(first.page, 19, 39, 3), "?  ");
  EXPECT_EQ(testing_support::DumpText(first.page, 21, 39, 18), "CR = Alter Suchweg");

  // An empty printer type: keys other than 1 and 2 leave the question up.
  const auto waiting = RunZimbelo(ws(), "F9 CR CR CR CR 3 x ESC CR F1");
  ASSERT_EQ(waiting.status, 0) << waiting.err;
  EXPECT_EQ(testing_support::DumpText(waiting.page, 13, 39, 26), "1 > FX Drucker ( 9-Nadeln)");
  EXPECT_EQ(testing_support::DumpText(waiting.page, 15, 39, 26), "2 > LQ Drucker (24-Nadeln)");
  EXPECT_EQ(SavedLines()[9], "");  // nothing saved yet

  const auto saved = RunZimbelo(ws(), "F9 CR CR CR CR 3 x 1 IDLE");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(SavedLines(), (std::vector<std::string>{"", "a:\\bilder\\", "", "a:\\schrift\\", "", "a:\\rand\\", "",
                                                    "a:\\karten\\", "", "FX"}));
}

TEST_F(ConfigEditorTest, BlanksTypedAfterAPathAreNotKept) {
  WriteFile(config(), ConfigText({"", "a:\\", "", "a:\\", "", "a:\\", "", "a:\\", "", "FX"}));
  const auto run = RunZimbelo(ws(), "F9 \"a:\\\\bilder  \" CR CR CR CR 1 IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SavedLines()[1], "a:\\bilder\\");
}

TEST_F(ConfigEditorTest, ThreeKeepsLQ) {
  WriteFile(config(), ConfigText({"", "a:\\", "", "a:\\", "", "a:\\", "", "a:\\", "", "LQ"}));
  const auto run = RunZimbelo(ws(), "F9 CR CR CR CR 3 IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SavedLines().size(), 10u);
  EXPECT_EQ(SavedLines()[9], "LQ");
}

TEST_F(ConfigEditorTest, WithoutAConfigTheEditorOffersDriveA) {
  // Missing config answered "n": all entries empty; the editor shows and
  // keeps "a:\" for each, and the save creates the file. (A folder with a
  // file of its own is no new workspace.)
  testing_support::WriteFile(ws() / "notiz.txt", "meine");
  const auto run = RunZimbelo(ws(), "n F9 CR CR CR CR 1 IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = SavedLines("CONFIG.ZMB");
  EXPECT_EQ(lines, (std::vector<std::string>{"", "a:\\", "", "a:\\", "", "a:\\", "", "a:\\", "", "FX"}));
  // Written as CONFIG.ZMB, found again as config.zmb by the next start.
  std::vector<std::string> names;
  // (zimbelo.log holds the report of the missing configuration.)
  for (const auto& e : fs::directory_iterator(ws())) {
    if (e.path().filename() != "zimbelo.log" && e.path().filename() != "notiz.txt") names.push_back(e.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"CONFIG.ZMB"});
  const auto again = RunZimbelo(ws(), "F9");
  EXPECT_EQ(testing_support::DumpText(again.page, 15, 39, 4), "a:\\ ");
}

}  // namespace

namespace {

// A path longer than the row shows continued under its start and never
// prints over the card or the screen frame.
TEST(ConfigEditorDisplay, ALongPathStaysInTheWorkArea) {
  testing_support::TempDir dir;
  testing_support::MakeWorkspace(dir.path / "ws");
  const std::string long_path = "a:\\" + std::string(120, 'x') + "\\";
  std::string config;
  for (int i = 1; i <= 10; ++i) config += (i == 2 ? long_path : std::string(i == 10 ? "FX" : "")) + "\r\n";
  testing_support::WriteFile(dir.path / "ws" / "config.zmb", config);
  const auto before = testing_support::RunZimbelo(dir.path / "ws", "IDLE");
  const auto during = testing_support::RunZimbelo(dir.path / "ws", "F9 IDLE");
  ASSERT_EQ(during.status, 0) << during.err;
  ASSERT_EQ(during.page.width, 720);
  for (int y = 0; y < 348; ++y) {
    for (int x = 0; x < 720; ++x) {
      const bool work_area = x >= 286 && x <= 716 && y >= 15 && y <= 345;
      if (work_area) continue;
      ASSERT_EQ(during.page.At(x, y), before.page.At(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
