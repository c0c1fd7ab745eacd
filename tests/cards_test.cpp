// Stored cards inside the test program: loading (byte positions, postcards,
// damaged files), saving (names, overwriting, a full disk), the address
// labelling, and the capture of the version screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>
#include <set>

#include "cards/cards.hpp"
#include "cards/narrow_font.hpp"
#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "escp/text_font.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"
#include "support/card_fixtures.hpp"
#include "support/in_process.hpp"
#include "support/read_only_folder.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using testing_support::CardFileBytes;
using testing_support::CodeRaisedBy;
using testing_support::FileNames;
using testing_support::PageText;
using testing_support::ReadFile;
using testing_support::SystemFontBytes;
using testing_support::WriteFile;

constexpr int kData = testing_support::kCardDataBytes;
constexpr char kGeneral[] = "      F E H L E R       ";
constexpr char kLabelQuestion[] = "M\x94" "chten Sie die Karte beschriften? (j/n)";

int Px(int x, int y) { return screen::ReadPixel(x, y); }

void RandomPage(std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (auto& b : platform::Page()) b = std::uint8_t(rng());
}

// The page byte that holds data byte k of a card image (the image starts
// on a byte boundary, so every data byte is one page byte).
std::uint8_t CardByteOnPage(int k) {
  return platform::Page()[std::size_t(screen::PixelAddress(8 * (k % 36), 2 + k / 36))];
}

// What ClearWorkArea leaves of an image byte: columns 286 and 287 of rows
// 15 to 345 are part of the work area.
std::uint8_t AfterWorkAreaCleared(int k, std::uint8_t b) {
  return (k % 36 == 35 && 2 + k / 36 >= 15) ? std::uint8_t(b & 0xFC) : b;
}

// Counts the card-area pixels that differ from expected(x, y).
int CardAreaMismatches(const std::function<int(int, int)>& expected) {
  int bad = 0;
  for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
    for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) bad += Px(x, y) != expected(x, y);
  }
  return bad;
}

// The pixel (x, y) of a page image.
int PixelOf(const platform::PageMemory& page, int x, int y) {
  return (page[std::size_t(screen::PixelAddress(x, y))] >> (7 - x % 8)) & 1;
}

// A character of the text grid font drawn turned: glyph row r on column
// line_x + r, glyph column c on row start_y - c.
struct Turned {
  unsigned char code;
  int line_x, start_y;
};

int TurnedMismatches(const std::vector<Turned>& drawn) {
  return CardAreaMismatches([&](int x, int y) {
    for (const Turned& t : drawn) {
      const int r = x - t.line_x, c = t.start_y - y;
      if (r >= 0 && r < 14 && c >= 0 && c < 8) return (escp::kTextFont[t.code][std::size_t(r)] >> (7 - c)) & 1;
    }
    return 0;
  });
}

// Keys that type each answer and end it with CR.
std::string Typed(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& a : answers) {
    if (!a.empty()) {
      keys += " \"";
      for (char c : a) {
        if (c == '"' || c == '\\') keys += '\\';
        keys += c;
      }
      keys += '"';
    }
    keys += " CR";
  }
  return keys;
}

std::string LabelKeys(const std::vector<std::string>& sender, const std::vector<std::string>& recipient) {
  return "j" + Typed(sender) + Typed(recipient);
}

class CardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    saved_setup_ = platform::CurrentHostSetup();
    disk_ = testing_support::MakeCardWorkspace(dir_.path);
    platform::UseHostSetup({.workdir = dir_.path});
    screen::ConfigEntry(screen::kFontPath) = "a:\\schrift\\";
    screen::ConfigEntry(screen::kCardPath) = "a:\\karten\\";
  }
  void TearDown() override {
    platform::CloseAllFiles();
    platform::UseHostSetup(saved_setup_);
  }

  // Runs a function on the keys under the recording handler.
  ErrorCode Run(void (*function)(), const std::string& keys) {
    testing_support::UseKeys(keys);
    const ErrorCode code = CodeRaisedBy(function);
    if (code == ErrorCode::None) {
      EXPECT_EQ(platform::OpenFileCount(), 0);
    }
    return code;
  }

  void PutCard(const std::string& name, const std::string& bytes) { WriteFile(disk_.cards / name, bytes); }
  void PutFont(const std::string& bytes) { WriteFile(disk_.fonts / "sys-14x1.fon", bytes); }

  testing_support::TempDir dir_;
  testing_support::CardDisk disk_;
  platform::HostSetup saved_setup_;
};

// ---------------------------------------------------------------- saving and loading

TEST_F(CardsTest, SavedCardLoadsBackPixelForPixel) {
  RandomPage(7);
  const platform::PageMemory drawn = platform::Page();
  ASSERT_EQ(Run(cards::SaveCard, "\"tageb\" CR"), ErrorCode::None);

  // The card itself is untouched by the dialogue.
  EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return PixelOf(drawn, x, y); }), 0);
  const std::string file = ReadFile(disk_.cards / "TAGEB.eps");
  ASSERT_EQ(file.size(), std::size_t(7 + kData + 1));
  EXPECT_EQ(std::uint8_t(file[0]), 0xFD);
  EXPECT_EQ(std::uint8_t(file[3]), 0);
  EXPECT_EQ(std::uint8_t(file[4]), 0);
  EXPECT_EQ(std::uint8_t(file[5]) | (std::uint8_t(file[6]) << 8), kData);
  EXPECT_EQ(std::uint8_t(file.back()), 0x1A);
  std::vector<std::uint8_t> saved(kData);
  int wrong = 0;
  for (int k = 0; k < kData; ++k) {
    saved[std::size_t(k)] = CardByteOnPage(k);
    wrong += std::uint8_t(file[std::size_t(7 + k)]) != saved[std::size_t(k)];
  }
  EXPECT_EQ(wrong, 0) << "data bytes that are not the page's image";

  screen::ClearPage();
  ASSERT_EQ(Run(cards::LoadCard, "CR"), ErrorCode::None);
  wrong = 0;
  for (int k = 0; k < kData; ++k) wrong += CardByteOnPage(k) != saved[std::size_t(k)];
  EXPECT_EQ(wrong, 0) << "image bytes that came back changed";
}

TEST_F(CardsTest, DataBytesLandOnTheirPixelsAndTheFrameRowsStay) {
  std::vector<std::uint8_t> data(kData, 0);
  data[0] = 0x80;
  data[36] = 0x01;
  data[12 * 36 + 35] = 0x03;  // row 14: columns 286, 287 stay
  data[13 * 36 + 35] = 0x03;  // row 15: cleared with the work area
  data[kData - 1] = 0xFF;
  PutCard("BYTES.eps", CardFileBytes(data));
  RandomPage(11);
  const platform::PageMemory before = platform::Page();
  ASSERT_EQ(Run(cards::LoadCard, "CR"), ErrorCode::None);

  struct Case {
    int x, y, ink;
  };
  for (const Case c : {Case{0, 2, 1}, Case{1, 2, 0}, Case{7, 3, 1}, Case{0, 3, 0}, Case{6, 3, 0},
                       Case{286, 14, 1}, Case{287, 14, 1}, Case{287, 15, 0}, Case{280, 345, 1},
                       Case{285, 345, 1}, Case{286, 345, 0}, Case{287, 345, 0}, Case{140, 170, 0},
                       Case{279, 345, 0}}) {
    EXPECT_EQ(Px(c.x, c.y), c.ink) << "(" << c.x << ", " << c.y << ")";
  }
  // The card frame's rows over the card (the status band draws its own
  // top line from column 283 on).
  for (int y : {0, 1, 346, 347}) {
    for (int x = 0; x <= 282; ++x) ASSERT_EQ(Px(x, y), PixelOf(before, x, y)) << "(" << x << ", " << y << ")";
  }
}

TEST_F(CardsTest, AllBlankAndAllInkCards) {
  for (const std::uint8_t fill : {std::uint8_t(0x00), std::uint8_t(0xFF)}) {
    SCOPED_TRACE(int(fill));
    PutCard("FILL.eps", CardFileBytes(std::vector<std::uint8_t>(kData, fill)));
    RandomPage(fill + 1u);
    ASSERT_EQ(Run(cards::LoadCard, "CR"), ErrorCode::None);
    EXPECT_EQ(CardAreaMismatches([&](int, int) { return fill ? 1 : 0; }), 0);
  }
}

TEST_F(CardsTest, DamagedCardFiles) {
  // What the buffer held from its last use shows where a file has no data.
  constexpr std::uint8_t kLeftOver = 0xAA;
  std::vector<std::uint8_t> room(23998);
  for (std::size_t i = 0; i < room.size(); ++i) room[i] = std::uint8_t(i % 251);
  const std::vector<std::uint8_t> ink(kData, 0xFF);
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
    std::function<std::uint8_t(int)> data;  // image byte k when loaded
  };
  const Case cases[] = {
      {"empty file", "", true, nullptr},
      {"header cut short", std::string("\xFD\x00\x00", 3), true, nullptr},
      {"wrong marker", CardFileBytes(ink, kData, 0xFC), true, nullptr},
      {"length 65535", CardFileBytes(std::vector<std::uint8_t>(65535, 0xFF), 65535), true, nullptr},
      {"length 23999", CardFileBytes(std::vector<std::uint8_t>(23999, 0xFF), 23999), true, nullptr},
      {"header alone", CardFileBytes({}, kData, 0xFD, false), false, [](int) { return kLeftOver; }},
      {"length 0", CardFileBytes(ink, 0), false, [](int) { return kLeftOver; }},
      // The 0x1A behind the short data is present and read as data.
      {"data cut short", CardFileBytes(std::vector<std::uint8_t>(100, 0xFF)), false,
       [](int k) { return k < 100 ? std::uint8_t(0xFF) : k == 100 ? std::uint8_t(0x1A) : kLeftOver; }},
      {"length 23998", CardFileBytes(room, 23998), false, [&](int k) { return room[std::size_t(k)]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutCard("SCHADEN.eps", c.bytes);
    RandomPage(3);
    auto& buffer = screen::Shared().BlockBuffer;
    std::fill(buffer.begin(), buffer.end(), kLeftOver);
    const platform::PageMemory page_before = platform::Page();
    const auto buffer_before = buffer;
    const ErrorCode code = Run(cards::LoadCard, "CR");
    if (c.refused) {
      EXPECT_EQ(screen::ErrorMessage(code), kGeneral);
      EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return PixelOf(page_before, x, y); }), 0);
      EXPECT_TRUE(buffer == buffer_before) << "the buffer was read into";
      EXPECT_EQ(platform::OpenFileCount(), 0);
      continue;
    }
    ASSERT_EQ(code, ErrorCode::None);
    int wrong = 0;
    for (int k = 0; k < kData; ++k) wrong += CardByteOnPage(k) != AfterWorkAreaCleared(k, c.data(k));
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(CardsTest, PostcardsAskForLabellingOtherCardsDoNot) {
  // P-OSTERN is made by saving: a card saved as "P-..." is a postcard.
  screen::SetPixel(100, 100, 1);
  ASSERT_EQ(Run(cards::SaveCard, "\"p-ostern\" CR"), ErrorCode::None);
  ASSERT_TRUE(fs::exists(disk_.cards / "P-OSTERN.eps"));
  PutCard("GEBURT.eps", CardFileBytes(std::vector<std::uint8_t>(kData, 0)));

  screen::ClearPage();
  ASSERT_EQ(Run(cards::LoadCard, "RIGHT CR n"), ErrorCode::None);  // GEBURT is listed first
  EXPECT_EQ(PageText(22, 38, 40), kLabelQuestion);
  EXPECT_EQ(Px(100, 100), 1);
  EXPECT_EQ(screen::ErrorHint(), cards::kCardFileHint);
  for (std::size_t i = 1; i < 37; ++i) EXPECT_EQ(screen::Shared().CardNames[i], "") << i;

  screen::ClearPage();
  ASSERT_EQ(Run(cards::LoadCard, "CR"), ErrorCode::None);
  EXPECT_EQ(PageText(22, 38, 40), std::string(40, ' '));
  EXPECT_EQ(Px(100, 100), 0);
  EXPECT_EQ(screen::Shared().CardNames[1], "");
}

TEST_F(CardsTest, EscInThePickerLoadsNothing) {
  PutCard("GEBURT.eps", CardFileBytes(std::vector<std::uint8_t>(kData, 0xFF)));
  RandomPage(5);
  const platform::PageMemory before = platform::Page();
  ASSERT_EQ(Run(cards::LoadCard, "ESC"), ErrorCode::None);
  EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return PixelOf(before, x, y); }), 0);
  EXPECT_EQ(screen::Shared().CardNames[1], "GEBURT  ");
}

// ---------------------------------------------------------------- the save dialogue

TEST(CardNames, WhatAStoredCardMayBeCalled) {
  struct Case {
    const char* name;
    bool allowed;
  };
  for (const Case c : {Case{"GEBURT", true}, Case{"p-ostern", true}, Case{"A", true}, Case{"12345678", true},
                       Case{"X_1$~!", true}, Case{"", false}, Case{"123456789", false}, Case{"A.B", false},
                       Case{"A B", false}, Case{"A*B", false}, Case{"A\\B", false}, Case{"con", false},
                       Case{"LPT1", false}, Case{"\x84PFEL", false}}) {
    EXPECT_EQ(cards::IsCardName(c.name), c.allowed) << c.name;
  }
}

TEST_F(CardsTest, RefusedNameIsAskedAgainAndAnEmptyAnswerLeaves) {
  std::set<std::string> notices;
  testing_support::PumpHook() = [&] { notices.insert(PageText(22, 48, 24)); };
  ASSERT_EQ(Run(cards::SaveCard, "\"zu-langer\" CR \"gut\" CR"), ErrorCode::None);
  EXPECT_TRUE(notices.count("  Name nicht erlaubt !  "));
  EXPECT_TRUE(notices.count("  Karte gespeichert !   "));
  EXPECT_TRUE(fs::exists(disk_.cards / "GUT.eps"));

  for (const char* keys : {"CR", "\"   \" CR", "\",x\" CR"}) {
    SCOPED_TRACE(keys);
    ASSERT_EQ(Run(cards::SaveCard, keys), ErrorCode::None);
    EXPECT_EQ(FileNames(disk_.cards), (std::vector<std::string>{"GUT.eps", "eps"}));
  }
}

TEST_F(CardsTest, ARefusedNameSaysWhy) {
  struct Case {
    const char* typed;
    const char* why;
  };
  for (const Case c : {Case{"neunzeich", "Ein Name hat 1 bis 8 Zeichen."},
                       Case{"a.b", "Nur Buchstaben, Ziffern, - oder _ erlaubt."},
                       Case{"gr\u00fc\u00df", "Nur Buchstaben, Ziffern, - oder _ erlaubt."},
                       Case{"con", "Kein Geraetename (CON PRN AUX NUL COMn LPTn)."},
                       Case{"Lpt1", "Kein Geraetename (CON PRN AUX NUL COMn LPTn)."}}) {
    SCOPED_TRACE(c.typed);
    std::set<std::string> reasons;
    testing_support::PumpHook() = [&] { reasons.insert(PageText(23, 34, int(std::strlen(c.why)))); };
    ASSERT_EQ(Run(cards::SaveCard, std::string("\"") + c.typed + "\" CR CR"), ErrorCode::None);
    testing_support::PumpHook() = nullptr;
    EXPECT_TRUE(reasons.count(c.why));
    EXPECT_EQ(FileNames(disk_.cards), std::vector<std::string>{"eps"});
  }
}

TEST_F(CardsTest, TheSavedNoticeStaysTwoSecondsOrUntilAKeyWhichStaysForTheMenu) {
  std::vector<double> shown;  // when the notice was seen
  testing_support::PumpHook() = [&] {
    if (PageText(22, 48, 24) == "  Karte gespeichert !   ") shown.push_back(platform::Now());
  };
  ASSERT_EQ(Run(cards::SaveCard, "\"eins\" CR"), ErrorCode::None);
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(shown.back() - shown.front(), 2.0, 0.1);

  // A key typed while the notice stands ends it and is left for the menu.
  shown.clear();
  const double start = platform::Now();
  ASSERT_EQ(Run(cards::SaveCard, "{ \"zwei\" CR F2 }"), ErrorCode::None);
  testing_support::PumpHook() = nullptr;
  EXPECT_LT(platform::Now() - start, 0.5);
  EXPECT_EQ(platform::ReadKeyNow(), std::string("\0\x3c", 2));
  EXPECT_TRUE(fs::exists(disk_.cards / "ZWEI.eps"));
}

TEST_F(CardsTest, AnExistingCardIsReplacedOnlyAfterYes) {
  PutCard("GUT.eps", "alte Karte");
  testing_support::UseKeys("\"gut\" CR n CR");
  std::set<std::string> seen;
  testing_support::PumpHook() = [&] { seen.insert(PageText(9, 38, 28)); };
  ASSERT_EQ(CodeRaisedBy(cards::SaveCard), ErrorCode::None);
  EXPECT_TRUE(seen.count("Karte ueberschreiben ? (j/n)"));
  EXPECT_EQ(PageText(7, 38, 18), "Name der Karte?   ");  // asked again, answered empty
  EXPECT_EQ(ReadFile(disk_.cards / "GUT.eps"), "alte Karte");

  RandomPage(9);
  ASSERT_EQ(Run(cards::SaveCard, "\"Gut\" CR J"), ErrorCode::None);
  const std::string file = ReadFile(disk_.cards / "GUT.eps");
  ASSERT_EQ(file.size(), std::size_t(7 + kData + 1));
  EXPECT_EQ(std::uint8_t(file[7]), CardByteOnPage(0));
  EXPECT_EQ(FileNames(disk_.cards), (std::vector<std::string>{"GUT.eps", "eps"}));
}

TEST_F(CardsTest, ANewCardNeedsRoomInTheCardListAnOldOneIsReplacedAnyway) {
  // Files that are no card the list could show do not count.
  WriteFile(disk_.cards / "notiz.txt", "");
  WriteFile(disk_.cards / "zu-lange-karte.eps", "");
  const auto fill = [&](int count) {
    for (int i = 0; i < count; ++i) PutCard("K" + std::to_string(i) + ".eps", "alt");
  };
  std::set<std::string> notices;
  testing_support::PumpHook() = [&] { notices.insert(PageText(22, 48, 24)); };
  struct Case {
    int cards;
    const char* keys;
    bool new_card;  // NEU.eps is there afterwards
    bool full;      // the note was shown
  };
  const Case cases[] = {
      {34, "\"neu\" CR", true, false},
      {35, "\"neu\" CR CR", false, true},
      {35, "\"neu\" CR \"k7\" CR j", false, true},  // then an old name: replaced
      {36, "\"neu\" CR CR", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cards) + ": " + c.keys);
    for (const auto& e : fs::directory_iterator(disk_.cards)) {
      if (e.path().extension() == ".eps") fs::remove(e.path());
    }
    fill(c.cards);
    notices.clear();
    ASSERT_EQ(Run(cards::SaveCard, c.keys), ErrorCode::None);
    EXPECT_EQ(fs::exists(disk_.cards / "NEU.eps"), c.new_card);
    EXPECT_EQ(notices.count("Ablage voll: 35 Karten !"), c.full ? 1u : 0u);
    const bool replaced = std::string(c.keys).find("k7") != std::string::npos;
    EXPECT_EQ(ReadFile(disk_.cards / "K7.eps").size(), replaced ? std::size_t(7 + kData + 1) : 3u);
  }
}

TEST_F(CardsTest, SavingNeedsTheCardDisk) {
  fs::remove(disk_.cards / "eps");
  EXPECT_EQ(Run(cards::SaveCard, "\"gut\" CR"), ErrorCode::FileNotFound);
  EXPECT_EQ(screen::ErrorHint(), "Ablage Disk einlegen !");
  EXPECT_TRUE(FileNames(disk_.cards).empty());
}

// A full disk while the card is written: the write fails with the file
// size limit of the process, which the platform reports as a full disk.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() { Lift(); }
  void Lift() {
    if (lifted_) return;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
    lifted_ = true;
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
  bool lifted_ = false;
};

FullDisk* g_full_disk = nullptr;
std::vector<ErrorCode> g_save_codes;

// "j" after the disk was made room on.
platform::Outcome MakeRoomAndRepeat(ErrorCode code) {
  g_save_codes.push_back(code);
  if (g_full_disk != nullptr) g_full_disk->Lift();
  return platform::Outcome::Repeat;
}

TEST_F(CardsTest, AFullDiskKeepsTheOldCard) {
  PutCard("GUT.eps", "alte Karte");
  RandomPage(13);
  ErrorCode code = ErrorCode::None;
  {
    FullDisk full(4096);
    code = Run(cards::SaveCard, "\"gut\" CR j");
  }
  EXPECT_EQ(code, ErrorCode::DiskFull);
  platform::CloseAllFiles();  // the main loop gives back what was abandoned
  EXPECT_EQ(ReadFile(disk_.cards / "GUT.eps"), "alte Karte");
  EXPECT_EQ(FileNames(disk_.cards), (std::vector<std::string>{"GUT.eps", "eps"})) << "a half-written file stayed";

  // Repeating the write once there is room stores the card whole, once.
  FullDisk full(4096);
  g_full_disk = &full;
  g_save_codes.clear();
  testing_support::UseKeys("\"gut\" CR j");
  platform::InstallErrorHandler(MakeRoomAndRepeat);
  try {
    cards::SaveCard();
  } catch (...) {
    ADD_FAILURE() << "the repeated save did not go through";
  }
  g_full_disk = nullptr;
  EXPECT_EQ(g_save_codes, std::vector<ErrorCode>{ErrorCode::DiskFull});
  const std::string file = ReadFile(disk_.cards / "GUT.eps");
  ASSERT_EQ(file.size(), std::size_t(7 + kData + 1));
  int wrong = 0;
  for (int k = 0; k < kData; ++k) wrong += std::uint8_t(file[std::size_t(7 + k)]) != CardByteOnPage(k);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(CardsTest, AWriteProtectedCardDiskKeepsTheOldCard) {
  PutCard("GUT.eps", "alte Karte");
  testing_support::ReadOnlyFolder read_only(disk_.cards);
  if (!read_only.Refusing()) GTEST_SKIP() << "no folder can be made read-only here (root without mounting)";
  EXPECT_NE(Run(cards::SaveCard, "\"gut\" CR j"), ErrorCode::None);
  platform::CloseAllFiles();
  read_only.Release();
  EXPECT_EQ(ReadFile(disk_.cards / "GUT.eps"), "alte Karte");
  EXPECT_EQ(FileNames(disk_.cards), (std::vector<std::string>{"GUT.eps", "eps"}));
}

// ---------------------------------------------------------------- labelling

// A font of solid cells, with a few records of their own.
std::string BlockFont() {
  return SystemFontBytes([](int c, int) -> std::uint8_t {
    if (c == '|') return 0x10;  // ink in column 3 of every row
    if (c == 'B') return 0x01;  // ink in column 7 of every row
    return 0xFF;
  });
}

bool InRows(int y, std::initializer_list<std::pair<int, int>> runs) {
  for (const auto& [low, high] : runs) {
    if (y >= low && y <= high) return true;
  }
  return false;
}

const std::vector<std::string> kNoAnswers5(5);

// Whether (x, y) lies in a solid answer of n characters drawn from start_y.
bool InSolidAnswer(int x, int y, int line_x, int start_y, std::size_t n, int step) {
  if (x < line_x || x > line_x + 13) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const int top = start_y - int(i) * step;
    if (y <= top && y > top - 8) return true;
  }
  return false;
}

TEST_F(CardsTest, PostcodeDigitsTakeTenRowsEachAndTheTownFollows) {
  PutFont(BlockFont());
  ASSERT_EQ(Run(cards::LabelCard, LabelKeys({"", "", "", "", "", "1234", "AC"}, kNoAnswers5)), ErrorCode::None);
  EXPECT_EQ(CardAreaMismatches([](int x, int y) {
              return x >= 115 && x <= 128 &&
                     InRows(y, {{333, 340}, {323, 330}, {313, 320}, {303, 310}, {289, 296}, {281, 288}});
            }),
            0);
  // Fewer digits leave the town where it was; a fifth moves it on by one
  // digit, so it keeps its gap after the last one.
  struct Case {
    const char* postcode;
    int town;
  };
  for (const Case c : {Case{"12", 296}, Case{"12345", 286}}) {
    SCOPED_TRACE(c.postcode);
    screen::ClearPage();
    ASSERT_EQ(Run(cards::LabelCard, LabelKeys({"", "", "", "", "", c.postcode, "A"}, kNoAnswers5)), ErrorCode::None);
    EXPECT_EQ(CardAreaMismatches([&](int x, int y) {
                return InSolidAnswer(x, y, 115, 340, std::strlen(c.postcode), 10) ||
                       InSolidAnswer(x, y, 115, c.town, 1, 8);
              }),
              0);
  }
}

TEST_F(CardsTest, CharactersFromThe43rdOnStayOnRow4) {
  PutFont(BlockFont());
  // The labelling asks for no line that long; drawn directly, 42 solid
  // cells take rows 340 to 5, and every column of each "B" after them
  // lands on row 4, where its ink (column 7) shows.
  ASSERT_EQ(Run(
                [] {
                  platform::OpenFile(screen::ConfigEntry(screen::kFontPath) + cards::kSystemFont, platform::FileMode::Binary);
                  cards::DrawTurnedText(std::string(42, 'A') + "BB", 46, 340, 0);
                  platform::CloseFile();
                },
                ""),
            ErrorCode::None);
  for (int y = 2; y <= 12; ++y) {
    for (int x = 44; x <= 61; ++x) {
      EXPECT_EQ(Px(x, y), x >= 46 && x <= 59 && y >= 4) << "(" << x << ", " << y << ")";
    }
  }
  for (int x = 46; x <= 59; ++x) {
    EXPECT_EQ(Px(x, 340), 1);
    EXPECT_EQ(Px(x, 341), 0);
  }
}

// The ink of n narrow glyphs of one character climbing from start_y.
bool InNarrowAnswer(int x, int y, int line_x, int start_y, std::size_t n, int step, unsigned char code) {
  const int r = x - line_x;
  if (r < 0 || r > 13) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const int c = start_y - int(i) * step - y;
    if (c >= 0 && c < cards::kNarrowGlyphColumns && ((cards::kNarrowFont[code][std::size_t(r)] >> (7 - c)) & 1)) {
      return true;
    }
  }
  return false;
}

// Keys for a labelling where one field is typed as `typed` followed by
// `then` and every other field is left empty.
std::string OneFieldKeys(bool sender, std::size_t field, const std::string& typed, const std::string& then) {
  std::string keys = "j";
  for (std::size_t i = 0; i < 12; ++i) {
    if (i == (sender ? field : 7 + field)) keys += " \"" + typed + "\" " + then;
    keys += " CR";
  }
  return keys;
}

TEST_F(CardsTest, AnAnswerTooLongForTheSystemFontIsNarrowAndOneTooLongForThatIsRefusedAndKept) {
  PutFont(BlockFont());
  struct Case {
    bool sender;
    std::size_t field;
    std::size_t system, narrow;  // characters that fit in either font
    int line_x, start_y, extra;
    int stop;  // the row of the limit, which no ink reaches
    const char* limit;
  };
  const Case cases[] = {
      {true, 0, 8, 11, 20, 320, 0, 250, "the telephone number"},
      {true, 1, 21, 29, 20, 250, 0, 75, "the stamp"},
      {true, 2, 33, 44, 46, 340, 0, 75, "the stamp"},
      {true, 3, 33, 44, 69, 340, 0, 75, "the stamp"},
      {true, 4, 20, 27, 92, 340, 0, 173, "the dividing line"},
      {true, 5, 16, 21, 115, 340, 2, 173, "the dividing line"},
      {true, 6, 15, 20, 115, 296, 0, 173, "the dividing line"},
      {false, 0, 19, 26, 146, 161, 0, 3, "the card's edge"},
      {false, 1, 19, 26, 169, 161, 0, 3, "the card's edge"},
      {false, 2, 19, 26, 192, 161, 0, 3, "the card's edge"},
      {false, 3, 16, 20, 242, 161, 2, 3, "the card's edge"},
      {false, 4, 14, 19, 242, 117, 0, 3, "the card's edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sender ? "sender " : "recipient ") + std::to_string(c.field) + ", " + c.limit);
    // The longest answer the system font holds: its solid cells, as ever.
    screen::ClearPage();
    ASSERT_EQ(Run(cards::LabelCard, OneFieldKeys(c.sender, c.field, std::string(c.system, 'A'), "")),
              ErrorCode::None);
    EXPECT_EQ(CardAreaMismatches([&](int x, int y) {
                return InSolidAnswer(x, y, c.line_x, c.start_y, c.system, 8 + c.extra);
              }),
              0);
    // One more than the narrow font holds: refused with the room, kept in
    // the line, and taken once one character is rubbed out.
    screen::ClearPage();
    const std::string refusal = "Zeile zu lang ! (h\x94" "chstens " + std::to_string(c.narrow) + ")";
    bool refusal_shown = false;
    testing_support::PumpHook() = [&] { refusal_shown |= PageText(22, 50, int(refusal.size())) == refusal; };
    const auto beeps = platform::BeepCount();
    ASSERT_EQ(Run(cards::LabelCard, OneFieldKeys(c.sender, c.field, std::string(c.narrow + 1, 'A'), "CR BS")),
              ErrorCode::None);
    testing_support::PumpHook() = nullptr;
    EXPECT_TRUE(refusal_shown);
    EXPECT_EQ(platform::BeepCount() - beeps, 2u);  // the question and the refusal
    EXPECT_EQ(CardAreaMismatches([&](int x, int y) {
                return InNarrowAnswer(x, y, c.line_x, c.start_y, c.narrow, 6 + c.extra, 'A');
              }),
              0);
    // Nothing on or past the limit; the last character reaches within a
    // character of it.
    int lowest = screen::kCardArea.y2;
    for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
      for (int x = c.line_x; x <= c.line_x + 13; ++x) {
        if (Px(x, y) == 1) lowest = std::min(lowest, y);
      }
    }
    EXPECT_GT(lowest, c.stop);
    EXPECT_LE(lowest, c.stop + 2 * (6 + c.extra));
  }
}

TEST_F(CardsTest, ARefusedAnswerStaysInTheLineAndTheKeysTypedAheadAreDropped) {
  PutFont(BlockFont());
  // 50 characters: the echo continues on the row under the prompt.
  const std::string typed(50, 'x');
  EXPECT_EQ(testing_support::RunFunction(cards::LabelCard, "j CR CR \"" + typed + "\" CR"),
            testing_support::Ending::ScriptDone);  // while it is asked again
  EXPECT_EQ(PageText(11, 38, 42), "Zeile 1:? " + std::string(32, 'x'));
  EXPECT_EQ(PageText(12, 38, 42), std::string(10, ' ') + std::string(18, 'x') + std::string(14, ' '));
  EXPECT_EQ(PageText(22, 50, 30), std::string(30, ' '));
  // What was typed ahead with the refused line's CR is dropped: it never reaches
  // the next lines; the kept line, cut to 44 characters, is drawn narrow.
  screen::ClearPage();
  ASSERT_EQ(Run(cards::LabelCard, "j CR CR \"" + typed + "\" { CR \"Berlin\" CR } BS*6 CR" + Typed({"", "", "", ""}) +
                                      Typed(kNoAnswers5)),
            ErrorCode::None);
  EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return InNarrowAnswer(x, y, 46, 340, 44, 6, 'x'); }), 0);
}

TEST_F(CardsTest, VerticalBarGivesOneRunOnRow337) {
  PutFont(BlockFont());
  ASSERT_EQ(Run(cards::LabelCard, LabelKeys({"", "", "|", "", "", "", ""}, kNoAnswers5)), ErrorCode::None);
  EXPECT_EQ(CardAreaMismatches([](int x, int y) { return y == 337 && x >= 46 && x <= 59; }), 0);
}

TEST_F(CardsTest, AnswersEndAtACommaUnlessQuoted) {
  PutFont(BlockFont());
  struct Case {
    const char* typed;
    int characters;
  };
  for (const Case c : {Case{"Musterweg 5, Hinterhaus", 11}, Case{"\"Musterweg 5, Hinterhaus\"", 23},
                       Case{"   Weg", 3}}) {
    SCOPED_TRACE(c.typed);
    screen::ClearPage();
    ASSERT_EQ(Run(cards::LabelCard, LabelKeys({"", "", c.typed, "", "", "", ""}, kNoAnswers5)), ErrorCode::None);
    const int last = 340 - 8 * c.characters + 1;
    EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return x >= 46 && x <= 59 && y >= last && y <= 340; }), 0);
  }
}

TEST_F(CardsTest, AnyKeyButJLeavesTheCardUnlabelled) {
  for (const char* key : {"n", "N", "CR", "ESC", "F1", "SPACE"}) {
    SCOPED_TRACE(key);
    RandomPage(17);
    const platform::PageMemory before = platform::Page();
    ASSERT_EQ(Run(cards::LabelCard, key), ErrorCode::None);  // and no further key is read
    EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return PixelOf(before, x, y); }), 0);
  }
}

TEST_F(CardsTest, GlyphsAreTurnedAndEmptyAnswersKeepTheOtherLinesInPlace) {
  // The system font made from the text grid font.
  ASSERT_EQ(Run(cards::LabelCard, LabelKeys({"", "", "", "", "", "", "W"}, {"A", "", "", "", "Z"})),
            ErrorCode::None);
  EXPECT_EQ(TurnedMismatches({{'W', 115, 296}, {'A', 146, 161}, {'Z', 242, 117}}), 0);
  // The work area is empty again, the scratch cell included.
  int lit = 0;
  for (int y = screen::kWorkArea.y1; y <= screen::kWorkArea.y2; ++y) {
    for (int x = screen::kWorkArea.x1; x <= screen::kWorkArea.x2; ++x) lit += Px(x, y);
  }
  EXPECT_EQ(lit, 0);
}

std::filesystem::path g_font_to_restore;
std::vector<ErrorCode> g_font_codes;

// "j" after the right disk was put in.
platform::Outcome RestoreFontAndRepeat(ErrorCode code) {
  g_font_codes.push_back(code);
  WriteFile(g_font_to_restore, testing_support::TextGridSystemFont());
  return platform::Outcome::Repeat;
}

TEST_F(CardsTest, AMissingSystemFontIsAskedForAndNeverCreated) {
  fs::remove(disk_.fonts / "sys-14x1.fon");
  const std::string keys = LabelKeys({"", "", "", "", "", "", "W"}, kNoAnswers5);
  EXPECT_EQ(Run(cards::LabelCard, keys), ErrorCode::FileNotFound);
  EXPECT_EQ(FileNames(disk_.fonts), std::vector<std::string>{"font"});
  EXPECT_EQ(CardAreaMismatches([](int, int) { return 0; }), 0);
  platform::CloseAllFiles();

  // "j" opens the font again and the answers typed are drawn.
  g_font_to_restore = disk_.fonts / "sys-14x1.fon";
  g_font_codes.clear();
  testing_support::UseKeys(keys);
  platform::InstallErrorHandler(RestoreFontAndRepeat);
  cards::LabelCard();
  EXPECT_EQ(g_font_codes, std::vector<ErrorCode>{ErrorCode::FileNotFound});
  EXPECT_EQ(TurnedMismatches({{'W', 115, 296}}), 0);
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(CardsTest, AFontRecordCutShortEndsTheLabellingWithTheGeneralMessage) {
  // Complete records up to "A" (all 0xF0), then five rows of "B" (0x0F).
  std::string font = SystemFontBytes([](int, int) { return std::uint8_t(0xF0); }).substr(0, 14 * 66);
  font += std::string(5, '\x0F');
  PutFont(font);
  const ErrorCode code = Run(cards::LabelCard, LabelKeys({"", "", "AB", "", "", "", ""}, kNoAnswers5));
  EXPECT_EQ(screen::ErrorMessage(code), kGeneral);
  // "A" stands on the card: its columns 0 to 3 on rows 340 to 337.
  EXPECT_EQ(CardAreaMismatches([](int x, int y) { return x >= 46 && x <= 59 && y >= 337 && y <= 340; }), 0);
  // The scratch cell holds the rows of "B" that were read, then those of "A".
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(platform::Page()[std::size_t(screen::PixelAddress(640, 320 + r))], r < 5 ? 0x0F : 0xF0) << r;
  }
}

// ---------------------------------------------------------------- version screen and capture

TEST_F(CardsTest, VersionScreenEndsOnAnyKeyButQuestionMark) {
  for (const char* key : {"CR", "ESC", "x", "F1", "UP"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(Run(shell::VersionScreen, key), ErrorCode::None);
    EXPECT_EQ(PageText(8, 45, 15), "Z M B - ZIMBELO");
    EXPECT_EQ(PageText(11, 53, 11), "Version 1.0");
    EXPECT_EQ(FileNames(dir_.path / "a"), (std::vector<std::string>{"bilder", "karten", "rand", "schrift"}));
  }
}

TEST_F(CardsTest, CaptureWritesTheTopStripAsAShapeFile) {
  RandomPage(19);
  auto& buffer = screen::Shared().BlockBuffer;
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = std::uint8_t(i * 7);
  const platform::PageMemory before = platform::Page();
  ASSERT_EQ(Run(shell::VersionScreen, "? \"probe\" CR"), ErrorCode::None);
  const std::string file = ReadFile(dir_.path / "a" / "probe.hbs");
  ASSERT_EQ(file.size(), 2008u);
  const auto at = [&](std::size_t i) { return std::uint8_t(file[i]); };
  EXPECT_EQ(at(0), 0xFD);
  EXPECT_EQ(at(5) | (at(6) << 8), 2000);
  EXPECT_EQ(at(7) | (at(8) << 8), 280);
  EXPECT_EQ(at(9) | (at(10) << 8), 52);
  EXPECT_EQ(at(2007), 0x1A);
  int wrong = 0;
  for (int j = 0; j < 52; ++j) {
    for (int i = 0; i < 280; ++i) {
      const int bit = (at(std::size_t(11 + 35 * j + i / 8)) >> (7 - i % 8)) & 1;
      wrong += bit != ((before[std::size_t(screen::PixelAddress(3 + i, 2 + j))] >> (7 - (3 + i) % 8)) & 1);
    }
  }
  EXPECT_EQ(wrong, 0) << "strip pixels";
  for (std::size_t i = 1824; i < 2000; ++i) ASSERT_EQ(at(7 + i), std::uint8_t(i * 7)) << "filler byte " << i;
  EXPECT_EQ(CardAreaMismatches([&](int x, int y) { return PixelOf(before, x, y); }), 0);
}

TEST_F(CardsTest, CaptureNamesWithUmlautsAreUtf8OnTheHost) {
  ASSERT_EQ(Run(shell::VersionScreen, "? \"b\xc3\xa4r\" CR"), ErrorCode::None);  // typed: ä
  EXPECT_EQ(ReadFile(dir_.path / "a" / "b\xc3\xa4r.hbs").size(), 2008u);
  EXPECT_EQ(FileNames(dir_.path / "a"),
            (std::vector<std::string>{"bilder", "b\xc3\xa4r.hbs", "karten", "rand", "schrift"}));
}

TEST_F(CardsTest, CaptureNamesTheFileSystemRefuses) {
  struct Case {
    const char* keys;
    ErrorCode code;
  };
  for (const Case c : {Case{"? \"a*b\" CR", ErrorCode::BadFileName},
                       Case{"? \"keinweg\\\\probe\" CR", ErrorCode::PathNotFound}}) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Run(shell::VersionScreen, c.keys), c.code);
    platform::CloseAllFiles();
    EXPECT_EQ(FileNames(dir_.path / "a"), (std::vector<std::string>{"bilder", "karten", "rand", "schrift"}));
  }
  fs::remove_all(dir_.path / "a");  // no diskette in drive A:
  EXPECT_EQ(Run(shell::VersionScreen, "? \"probe\" CR"), ErrorCode::NotReady);
}

}  // namespace
