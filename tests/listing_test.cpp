// SPDX-License-Identifier: GPL-3.0-or-later
// Directory listings written by the platform, read into the name lists,
// and the file picker's choosing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "config/config.hpp"
#include "screen/file_picker.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "support/in_process.hpp"
#include "support/read_only_folder.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using screen::ListKind;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Codes in the order Record received them. SetUp empties the list, so a test can claim that no
// error was raised at all, or exactly which ones.
std::vector<ErrorCode> g_codes;
// A test's own answer to an error; while it is empty, Record abandons. SetUp clears it because a
// test may leave a lambda here that refers to locals which are gone by then.
std::function<bool(ErrorCode)> g_repeat;

// The code is stored before g_repeat is asked, so a repeated error is counted too. The test for an
// empty g_repeat must come first, since calling an empty std::function throws.
platform::Outcome Record(ErrorCode code) {
  g_codes.push_back(code);
  return g_repeat && g_repeat(code) ? platform::Outcome::Repeat : platform::Outcome::Abandon;
}

// The lines of a listing; false unless every line ends with CR LF.
bool SplitLines(const std::string& text, std::vector<std::string>& lines) {
  // Empty text gives true and no lines. After a false return, lines holds what was read before the
  // fault.
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    // For "a\r\nb\r\n" the ends are found at 1 and 4 and start moves to 3 and then 6, the size,
    // which ends the loop. Text left over without CR LF finds no end and fails.
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    // Catches a CR or LF standing alone inside a line: "a\nb\r\n" is cut at 3, and the piece
    // "a\nb" still holds an LF.
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

// Gives each test a fresh temporary folder whose subfolder "a" serves as drive a:, with the
// picture and card paths pointing into it. Tests put files there through host paths and then look
// at the same folder through the platform and the name lists.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::UseHostSetup({.workdir = dir_.path});
    screen::CreateSharedArrays();
    for (const char* name : {"bilder", "karten"}) fs::create_directories(dir_.path / "a" / name);
    // These two empty files lack the extensions the listings ask for, so they add nothing to the
    // expected counts.
    WriteFile(dir_.path / "a" / "bilder" / "bilder", "");
    WriteFile(dir_.path / "a" / "karten" / "eps", "");
    screen::ConfigEntry(screen::kPicturePath) = "a:\\bilder\\";
    screen::ConfigEntry(screen::kCardPath) = "a:\\karten\\";
    g_codes.clear();
    g_repeat = nullptr;
    platform::InstallErrorHandler(Record);
    platform::ClearKeyBuffer();
    platform::EndWhenScriptDone(true);
  }
  void TearDown() override {
    testing_support::ReleasePlatform();
  }
  fs::path Pictures() const { return dir_.path / "a" / "bilder"; }
  std::vector<std::string> ListingLines() {
    std::vector<std::string> lines;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. On a bad line the caller still gets the lines before it.
    EXPECT_TRUE(SplitLines(ReadFile(Pictures() / "bild.dir"), lines)) << "a line without CR LF";
    return lines;
  }

  TempDir dir_;
};

TEST_F(ListingTest, UsableNamesInNameOrderInTheFixedLayout) {
  // Host names are UTF-8; a name that is not, or that holds a character
  // code page 437 lacks (the euro sign), cannot be named by the designer.
  for (const char* name : {"b.shp", "A.SHP", "c.Shp", "a1.shp", "zz.txt", "toolongname.shp", "with space.shp",
                           ".shp", "x.shp.bak", "\xc3\xbc" "ber.shp", "semi;co.shp", "\x81" "ber2.shp",
                           "\xe2\x82\xac" "uro.shp"}) {
    WriteFile(Pictures() / name, "1234");
  }
  fs::create_directories(Pictures() / "ordner.shp");
  WriteFile(Pictures() / "gross.shp", "");
  // Gives the file the largest signed 32-bit size without writing that much data, to show that ten
  // digits still fit the layout.
  fs::resize_file(Pictures() / "gross.shp", 2147483647u);
  platform::WriteListing("a:\\bilder\\", "*.shp", "bild.dir");
  EXPECT_TRUE(g_codes.empty());

  const std::vector<std::string> lines = ListingLines();
  // Four head lines, six names and the footer. Left out are the wrong extensions, the base name
  // over eight characters, the empty one, those with a blank or semicolon, the two that cannot be
  // converted, and the folder ordner.shp, although its name would fit.
  ASSERT_EQ(lines.size(), 4u + 6u + 1u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[3], "");
  // "über" in code page 437 capitals: Ü is 0x9A.
  const std::string names[] = {"A       ", "A1      ", "B       ", "C       ", "GROSS   ", std::string("\x9a") + "BER    "};
  // The order is that of the capitalised code page 437 bytes, so "b.shp" comes after "A1" and Ü,
  // at 0x9A, after every plain letter. The name fills eight columns, then come a blank and the
  // extension.
  for (int i = 0; i < 6; ++i) {
    const std::string& line = lines[std::size_t(4 + i)];
    EXPECT_EQ(line.substr(0, 8), names[i]);
    EXPECT_EQ(line.substr(8, 4), " SHP");
  }
  // GROSS is the fifth name, so its line is 4 + 4 = 8.
  EXPECT_NE(lines[8].find("2147483647"), std::string::npos);
  EXPECT_NE(lines[10].find("6 Datei(en)"), std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(line.find(','), std::string::npos) << line;
  // The temporary file it was written through is gone.
  int entries = 0;
  // rfind with position 0 matches at the start only, so this counts names that begin with the
  // prefix.
  for (const auto& e : fs::directory_iterator(Pictures())) entries += e.path().filename().string().rfind(".zimbelo", 0) == 0;
  EXPECT_EQ(entries, 0);

  screen::MakeListing(ListKind::Pictures);
  ASSERT_EQ(screen::NameCount(ListKind::Pictures), 6);
  // Names are stored from index 1, padded to eight characters, and the slot after the last one is
  // empty. ChosenName drops the padding; ChosenFile adds the configured folder and a lower-case
  // extension.
  EXPECT_EQ(screen::Shared().PictureNames[1], "A       ");
  EXPECT_EQ(screen::Shared().PictureNames[7], "");
  EXPECT_EQ(screen::ChosenName(ListKind::Pictures, 2), "A1");
  EXPECT_EQ(screen::ChosenFile(ListKind::Pictures, 2), "a:\\bilder\\A1.shp");
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(ListingTest, NoMatchGivesTheMessageLineAndAnEmptyList) {
  WriteFile(Pictures() / "notiz.txt", "");
  screen::MakeListing(ListKind::Pictures);
  const std::vector<std::string> lines = ListingLines();
  ASSERT_EQ(lines.size(), 5u);
  // The message stands where the first name would, so the reader must tell it from a name to
  // arrive at a count of 0.
  EXPECT_EQ(lines[4], "Datei nicht gefunden");
  EXPECT_EQ(screen::NameCount(ListKind::Pictures), 0);
  EXPECT_EQ(screen::Shared().PictureNames[1], "");
}

TEST_F(ListingTest, AtMostThirtyFiveNamesAndTheFooterNeverBecomesOne) {
  // Numbers 10 to 49 all have two digits, so name order equals number order and the 35th name is
  // BILD44.
  for (int i = 0; i < 40; ++i) WriteFile(Pictures() / ("bild" + std::to_string(10 + i) + ".shp"), "");
  screen::MakeListing(ListKind::Pictures);
  EXPECT_EQ(ListingLines().size(), 4u + 35u + 1u);
  ASSERT_EQ(screen::NameCount(ListKind::Pictures), 35);
  EXPECT_EQ(screen::Shared().PictureNames[1], "BILD10  ");
  EXPECT_EQ(screen::Shared().PictureNames[35], "BILD44  ");
  EXPECT_EQ(screen::Shared().PictureNames[36], "");
}

// The second picture call must not see zwei.shp, while the second card call must see zwei.eps.
// After ListFoldersAgain one picture call reads the folder and finds two names; drei.shp then goes
// unseen again.
TEST_F(ListingTest, PicturesAreListedOnceARunCardsAtEveryCall) {
  WriteFile(Pictures() / "eins.shp", "");
  WriteFile(dir_.path / "a" / "karten" / "eins.eps", "");
  screen::MakeListing(ListKind::Pictures);
  screen::MakeListing(ListKind::Cards);
  WriteFile(Pictures() / "zwei.shp", "");
  WriteFile(dir_.path / "a" / "karten" / "zwei.eps", "");
  screen::MakeListing(ListKind::Pictures);
  screen::MakeListing(ListKind::Cards);
  EXPECT_EQ(screen::NameCount(ListKind::Pictures), 1);
  EXPECT_EQ(screen::NameCount(ListKind::Cards), 2);
  // Files that came from outside (the web page's uploads): the names stay
  // until the next listing, which reads the folder again, once.
  screen::ListFoldersAgain();
  EXPECT_EQ(screen::ChosenName(ListKind::Pictures, 1), "EINS");
  screen::MakeListing(ListKind::Pictures);
  EXPECT_EQ(screen::NameCount(ListKind::Pictures), 2);
  WriteFile(Pictures() / "drei.shp", "");
  screen::MakeListing(ListKind::Pictures);
  EXPECT_EQ(screen::NameCount(ListKind::Pictures), 2);
}

TEST_F(ListingTest, AFolderThatCannotTakeTheListing) {
  WriteFile(Pictures() / "eins.shp", "");
  // bild.dir is a folder: the listing cannot replace it.
  fs::create_directories(Pictures() / "bild.dir");
  // g_repeat is empty here, so Record abandons, and the platform turns that into the exception.
  EXPECT_THROW(platform::WriteListing("a:\\bilder\\", "*.shp", "bild.dir"), platform::AbandonFunction);
  EXPECT_EQ(g_codes, std::vector<ErrorCode>{ErrorCode::AccessDenied});
  fs::remove(Pictures() / "bild.dir");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(Pictures())) entries += e.path().filename().string().rfind(".zimbelo", 0) == 0;
  EXPECT_EQ(entries, 0);

  // A folder path that is a file.
  g_codes.clear();
  WriteFile(dir_.path / "a" / "datei", "");
  EXPECT_THROW(platform::WriteListing("a:\\datei\\", "*.shp", "bild.dir"), platform::AbandonFunction);
  EXPECT_EQ(g_codes, std::vector<ErrorCode>{ErrorCode::PathNotFound});
}

// The environment variables a test changes, put back when it ends.
class SavedEnvironment {
 public:
  // The value is copied at once, since a later setenv may invalidate the pointer getenv returned.
  // The name is moved only after the lookup has used it.
  explicit SavedEnvironment(std::vector<std::string> names) {
    for (std::string& name : names) {
      const char* value = std::getenv(name.c_str());
      saved_.push_back({std::move(name), value ? std::optional<std::string>(value) : std::nullopt});
    }
  }
  // Runs as well when a failed ASSERT or a skip leaves the test early. A variable that was not set
  // is removed again, not set to an empty string.
  ~SavedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The listing files in the cache folder under root.
std::vector<fs::path> CachedListings(const fs::path& root) {
  std::vector<fs::path> found;
  std::error_code ec;
  // With the error code, a root that does not exist gives an empty result instead of an exception.
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    if (e.is_regular_file()) found.push_back(e.path());
  }
  return found;
}

TEST_F(ListingTest, AReadOnlyFolderIsListedThroughTheCacheFolder) {
  // Declared before anything changes the environment, so each way out of the test restores it.
  SavedEnvironment environment({"XDG_CACHE_HOME", "HOME"});
  const fs::path cards = dir_.path / "a" / "karten";
  WriteFile(Pictures() / "eins.shp", "");
  WriteFile(cards / "eins.eps", "");
  // An old listing on the drive names a file that is gone.
  WriteFile(Pictures() / "bild.dir", "\r\n\r\n\r\n\r\nALT      SHP\r\n  1 Datei(en)\r\n");
  // The folders are protected only after their files are written. Refusing tells whether the
  // protection really works, which it may not for root.
  testing_support::ReadOnlyFolder pictures(Pictures());
  testing_support::ReadOnlyFolder card_folder(cards);
  if (!pictures.Refusing() || !card_folder.Refusing()) {
    GTEST_SKIP() << "no folder can be made read-only here (root without mounting)";
  }

  // $XDG_CACHE_HOME/zimbelo takes the listing; nothing is asked.
  ::setenv("XDG_CACHE_HOME", (dir_.path / "cache").c_str(), 1);
  screen::MakeListing(ListKind::Pictures);
  EXPECT_TRUE(g_codes.empty());
  ASSERT_EQ(screen::NameCount(ListKind::Pictures), 1);
  EXPECT_EQ(screen::Shared().PictureNames[1], "EINS    ");
  // The old listing on the drive must stay untouched, so the name EINS can only have come from the
  // cached one.
  EXPECT_EQ(ReadFile(Pictures() / "bild.dir").find("EINS"), std::string::npos);
  ASSERT_EQ(CachedListings(dir_.path / "cache" / "zimbelo").size(), 1u);
  EXPECT_TRUE(CachedListings(dir_.path / "cache" / "zimbelo")[0].filename().string().ends_with("-bild.dir"));

  // Without it, ~/.cache/zimbelo.
  ::unsetenv("XDG_CACHE_HOME");
  ::setenv("HOME", (dir_.path / "home").c_str(), 1);
  screen::MakeListing(ListKind::Cards);
  EXPECT_TRUE(g_codes.empty());
  EXPECT_EQ(screen::NameCount(ListKind::Cards), 1);
  EXPECT_EQ(CachedListings(dir_.path / "home" / ".cache" / "zimbelo").size(), 1u);
  EXPECT_FALSE(fs::exists(cards / "eps.dir"));

  // No cache folder at all: the write-protected disk it is to the user;
  // "j" after the protection is taken off writes the listing on the drive.
  ::unsetenv("HOME");
  // Lifts the protection and then asks for a repeat, so the second attempt succeeds. The single
  // code in g_codes below shows that the error came up just once.
  g_repeat = [&](ErrorCode) {
    card_folder.Release();
    return true;
  };
  screen::MakeListing(ListKind::Cards);
  EXPECT_EQ(g_codes, std::vector<ErrorCode>{ErrorCode::WriteProtected});
  EXPECT_EQ(screen::ErrorMessage(ErrorCode::WriteProtected), "Schreibschutz entfernen!");
  EXPECT_EQ(screen::NameCount(ListKind::Cards), 1);
  EXPECT_TRUE(fs::exists(cards / "eps.dir"));

  // A drive that takes files again has its listing on the drive, read
  // from there.
  WriteFile(cards / "zwei.eps", "");
  ::setenv("HOME", (dir_.path / "home").c_str(), 1);
  screen::MakeListing(ListKind::Cards);
  // The cache under home still holds a listing with one name. A count of two shows that the
  // listing on the drive was read, though a cache folder is available again.
  EXPECT_EQ(screen::NameCount(ListKind::Cards), 2);
  EXPECT_NE(ReadFile(cards / "eps.dir").find("ZWEI"), std::string::npos);
}

TEST_F(ListingTest, NamesWithUmlautsCrossAsCodePage437BothWays) {
  const fs::path gruen = dir_.path / "a" / "gr\xc3\xbcn";  // "grün" on the host
  fs::create_directories(gruen);
  WriteFile(gruen / "bilder", "");
  WriteFile(gruen / "m\xc3\xbcll.shp", "0123456789");
  screen::ConfigEntry(screen::kPicturePath) = "a:\\gr\x81n\\";  // as typed: ü is 0x81
  screen::MakeListing(ListKind::Pictures);
  EXPECT_TRUE(g_codes.empty());
  ASSERT_EQ(screen::NameCount(ListKind::Pictures), 1);
  EXPECT_EQ(screen::Shared().PictureNames[1], "M\x9aLL    ");  // Ü is 0x9A
  platform::OpenFile(screen::ChosenFile(ListKind::Pictures, 1), platform::FileMode::Binary);
  // The name was listed in capitals but the host file is in small letters, so the ten bytes show
  // that opening matches regardless of case, for ü as well.
  EXPECT_EQ(platform::FileSize(), 10);
  platform::CloseFile();
}

TEST_F(ListingTest, CaseTwinsListTheFileTheLoaderOpens) {
  WriteFile(Pictures() / "a.shp", "1234567890");
  WriteFile(Pictures() / "A.SHP", "1234");
  // Of these twins the first in byte order is a folder: nothing to load.
  fs::create_directories(Pictures() / "B.SHP");
  WriteFile(Pictures() / "b.shp", "12");
  screen::MakeListing(ListKind::Pictures);
  const std::vector<std::string> lines = ListingLines();
  ASSERT_EQ(lines.size(), 4u + 1u + 1u);
  EXPECT_EQ(lines[4].substr(0, 23), "A        SHP          4");
  ASSERT_EQ(screen::NameCount(ListKind::Pictures), 1);
  platform::OpenFile(screen::ChosenFile(ListKind::Pictures, 1), platform::FileMode::Binary);
  EXPECT_EQ(platform::FileSize(), 4);
  platform::CloseFile();
}

// Choosing with the cursor keys in a list of five names.
TEST_F(ListingTest, TheSelectionWrapsInAListOfFive) {
  for (const char* name : {"a.shp", "b.shp", "c.shp", "d.shp", "e.shp"}) WriteFile(Pictures() / name, "");
  screen::MakeListing(ListKind::Pictures);
  const struct {
    const char* keys;
    int chosen;
  } cases[] = {
      {"CR", 1},           {"UP CR", 5},         {"RIGHT UP CR", 5},  {"RIGHT*3 DOWN CR", 1},
      {"DOWN*2 DOWN CR", 2}, {"RIGHT*4 RIGHT CR", 1}, {"LEFT CR", 5},     {"DOWN F1 HOME CR", 3},
  };
  // Each Pick starts on the first name again. The results fit DOWN moving two names on and
  // counting past the end from the start: 1, 3, 5, then 2. UP is no mirror of it, since from 1 and
  // from 2 it lands on 5. F1 and HOME leave the selection alone.
  for (const auto& c : cases) {
    platform::KeyScript script;
    platform::KeyScriptError error;
    ASSERT_TRUE(platform::ParseKeyScript(c.keys, script, error));
    platform::UseKeyScript(script);
    EXPECT_EQ(screen::Pick(ListKind::Pictures), std::optional<int>(c.chosen)) << c.keys;
  }
}

TEST_F(ListingTest, CrInAnEmptyListKeepsThePickerWaiting) {
  screen::MakeListing(ListKind::Pictures);
  platform::KeyScript script;
  platform::KeyScriptError error;
  ASSERT_TRUE(platform::ParseKeyScript("CR DOWN CR RIGHT CR ESC", script, error));
  platform::UseKeyScript(script);
  // Had one of the three CRs been accepted, Pick would have returned a number; only ESC ends it,
  // without a choice.
  EXPECT_EQ(screen::Pick(ListKind::Pictures), std::nullopt);
}

}  // namespace
