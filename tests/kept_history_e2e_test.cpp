// The card's history kept in the workspace (WORKDIR/history.zmb): the real
// program, headless, run after run on one starter workspace; the file's
// checks in the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "escp/checksum.hpp"
#include "screen/card_history.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkspace;
using testing_support::PageDump;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::SameCardArea;
using testing_support::TempDir;
using testing_support::WriteFile;

// The starter disk's cards in their list: GEBURT, P-OSTERN, P-URLAUB, TRAUUNG, WEIHNACH, WINTER.
constexpr const char* kLoadGeburt = " F4 CR";
constexpr const char* kLoadTrauung = " F4 RIGHT RIGHT RIGHT CR";
constexpr const char* kLoadWeihnach = " F4 RIGHT RIGHT RIGHT RIGHT CR";

class KeptHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWorkspace(ws());
    MakeWorkspace(scratch());
  }
  fs::path ws() const { return dir.path / "ws"; }
  fs::path scratch() const { return dir.path / "scratch"; }
  fs::path history() const { return ws() / "history.zmb"; }
  testing_support::RunResult Run(const std::string& keys, const std::vector<std::string>& extra = {}) {
    auto run = RunZimbelo(ws(), keys + " IDLE", extra);
    EXPECT_EQ(run.status, 0) << keys << "\n" << run.err;
    return run;
  }
  PageDump Page(const std::string& keys, const std::vector<std::string>& extra = {}) { return Run(keys, extra).page; }
  // The page the keys give in one run of their own, in a workspace that
  // keeps nothing.
  PageDump Fresh(const std::string& keys) {
    return RunZimbelo(scratch(), keys + " IDLE", {"--no-history"}).page;
  }
  TempDir dir;
};

TEST_F(KeptHistoryTest, TheFirstCtrlZOfANewRunBringsBackTheCardTheLastRunEndedWith) {
  Run(std::string(kLoadGeburt) + " F10 j");
  // The new run starts blank, as always.
  EXPECT_TRUE(Page("") == Fresh(""));
  EXPECT_TRUE(Page("CTRL+Z") == Fresh(kLoadGeburt));
}

TEST_F(KeptHistoryTest, ThreeStepsBackAndForthAcrossARestart) {
  Run(std::string(kLoadGeburt) + kLoadTrauung + kLoadWeihnach + " F10 j");
  const std::string kept = ReadFile(history());
  const PageDump blank = Fresh(""), geburt = Fresh(kLoadGeburt), trauung = Fresh(kLoadTrauung),
                 weihnach = Fresh(kLoadWeihnach);
  struct Case {
    const char* keys;
    const PageDump* shows;
  };
  const Case cases[] = {
      {"CTRL+Z", &weihnach},
      {"CTRL+Z*2", &trauung},
      {"CTRL+Z*3", &geburt},
      {"CTRL+Z*4", &blank},  // the first run's own start
      {"CTRL+Z*3 CTRL+Y", &trauung},
      {"CTRL+Z*3 CTRL+Y*2", &weihnach},
      {"CTRL+Z*3 CTRL+Y*3", &blank},  // this run's start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteFile(history(), kept);
    EXPECT_TRUE(Page(c.keys) == *c.shows);
  }
  // Steps taken back in one run are where the next run goes on from.
  WriteFile(history(), kept);
  Run("CTRL+Z*2 F10 j");
  EXPECT_TRUE(Page("CTRL+Z") == trauung);
  EXPECT_TRUE(Page("CTRL+Z*2") == geburt);
}

TEST_F(KeptHistoryTest, ARunWithNoHistoryNeitherReadsNorWritesIt) {
  // Nothing is kept, and an old history is left as it was.
  Run(std::string(kLoadGeburt) + " F10 j", {"--no-history"});
  EXPECT_FALSE(fs::exists(history()));
  Run(kLoadGeburt);
  const std::string kept = ReadFile(history());
  const auto run = Run(std::string(" CTRL+Z") + kLoadWeihnach + " F1 CR ESC", {"--no-history"});
  EXPECT_TRUE(SameCardArea(run.page, Fresh(std::string(kLoadWeihnach) + " F1 CR ESC")));
  EXPECT_EQ(ReadFile(history()), kept);
  EXPECT_TRUE(Page("CTRL+Z") == Fresh(kLoadGeburt));
}

TEST_F(KeptHistoryTest, ADamagedHistoryIsIgnoredWithOneLineAndTheCardStartsBlank) {
  Run(kLoadGeburt);
  const std::string kept = ReadFile(history());
  ASSERT_GT(kept.size(), 24u);
  std::mt19937 random(23);
  std::string noise(kept.size(), '\0');
  for (char& c : noise) c = char(random());
  std::string flipped = kept;
  flipped[kept.size() / 2] = char(flipped[kept.size() / 2] ^ 0x10);
  const std::string damaged[] = {"", kept.substr(0, 1), kept.substr(0, 20), kept.substr(0, kept.size() / 2),
                                 kept.substr(0, kept.size() - 1), noise, flipped, kept + "x"};
  const PageDump blank = Fresh("");
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.size());
    WriteFile(history(), bytes);
    const auto run = Run("CTRL+Z");
    EXPECT_TRUE(run.page == blank);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("history.zmb is not used"), std::string::npos) << run.err;
  }
  // A folder in its place is no history either.
  fs::remove(history());
  fs::create_directory(history());
  EXPECT_NE(Run("CTRL+Z").err.find("history.zmb is not used"), std::string::npos);
  fs::remove(history());
  // The next change keeps a whole history again.
  Run(kLoadWeihnach);
  EXPECT_TRUE(Page("CTRL+Z") == Fresh(kLoadWeihnach));
}

TEST_F(KeptHistoryTest, TwoRunsEndingAtOnceLeaveOneWholeHistory) {
  // Two programs change the card again and again at the same time; each
  // change replaces the file, so the writes cross many times.
  std::string loads_a, loads_b;
  for (int i = 0; i < 15; ++i) loads_a += std::string(kLoadGeburt) + kLoadTrauung;
  for (int i = 0; i < 15; ++i) loads_b += std::string(kLoadWeihnach) + kLoadGeburt;
  TempDir scripts;
  WriteFile(scripts.path / "a.txt", loads_a + " F10 j");
  WriteFile(scripts.path / "b.txt", loads_b + " F10 j");
  const std::string program = std::string(ZIMBELO_BINARY) + " --headless --workdir " + ws().string() + " --keys ";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const auto both = testing_support::RunCommandLine("(" + program + (scripts.path / "a.txt").string() + " & " +
                                                      program + (scripts.path / "b.txt").string() + " & wait)");
    EXPECT_EQ(both.err, "");
    // The later writer's card, with its own steps before it.
    const auto run = Run("CTRL+Z CTRL+Z");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(SameCardArea(run.page, Fresh(kLoadGeburt)) || SameCardArea(run.page, Fresh(kLoadWeihnach)));
  }
}

// ---------------------------------------------------------------- the file, in the test program

class KeptHistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    saved_ = platform::CurrentHostSetup();
    platform::HostSetup setup;
    setup.workdir = dir.path;
    setup.keep_history = true;
    platform::UseHostSetup(setup);
  }
  void TearDown() override {
    platform::ReportFailures(false);
    platform::UseHostSetup(saved_);
    screen::ForgetCardHistory();
    testing_support::ReleasePlatform();
  }
  TempDir dir;
  platform::HostSetup saved_;
};

void Box(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) screen::DrawLine(x1, y, x2, y, 1);
}

// Three cards: blank, one box, two boxes; the file written as a change
// writes it.
std::string ThreeStepFile() {
  platform::Page().fill(0);
  screen::ForgetCardHistory();
  screen::StartCardStep();
  Box(10, 10, 100, 100);
  screen::CardStepDone();
  Box(150, 200, 250, 300);
  screen::CardStepDone();
  return ReadFile(platform::CurrentHostSetup().workdir / "history.zmb");
}

TEST_F(KeptHistoryFileTest, AFileCutAtAnyByteIsIgnoredWithOneLine) {
  const std::string kept = ThreeStepFile();
  ASSERT_GT(kept.size(), 100u);
  const auto file = dir.path / "history.zmb";
  platform::ReportFailures(true);
  for (std::size_t size = 0; size < kept.size(); ++size) {
    WriteFile(file, kept.substr(0, size));
    platform::Page().fill(0);
    testing::internal::CaptureStderr();
    screen::StartCardHistory();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(screen::UndoCardChange()) << size;
    ASSERT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << size << ": " << err;
  }
  // The whole file gives both steps back, the newest first.
  WriteFile(file, kept);
  platform::Page().fill(0);
  const screen::CardImage blank = screen::TakeCard();
  screen::StartCardHistory();
  ASSERT_TRUE(screen::UndoCardChange());
  EXPECT_EQ(screen::ReadPixel(200, 250), 1);
  ASSERT_TRUE(screen::UndoCardChange());
  EXPECT_EQ(screen::ReadPixel(200, 250), 0);
  EXPECT_EQ(screen::ReadPixel(50, 50), 1);
  ASSERT_TRUE(screen::UndoCardChange());
  EXPECT_EQ(screen::TakeCard(), blank);
  EXPECT_FALSE(screen::UndoCardChange());
}

TEST_F(KeptHistoryFileTest, EveryCheckOfTheFileRefusesWhatItGuards) {
  std::deque<screen::CardImage> steps;
  screen::CardImage card;
  std::string why;
  platform::Page().fill(0);
  const screen::CardImage blank = screen::TakeCard();
  const std::vector<std::uint8_t> good = screen::EncodeCardHistory({blank}, blank);
  ASSERT_TRUE(screen::DecodeCardHistory(good, steps, card, why)) << why;
  EXPECT_EQ(steps.size(), 1u);
  // A header field changed, with the check sum made right again: each is
  // still refused.
  auto resealed = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    const std::size_t body = bytes.size() - 4;
    const std::uint32_t crc = escp::Crc32(std::span<const std::uint8_t>(bytes).first(body));
    for (int k = 0; k < 4; ++k) bytes[body + std::size_t(k)] = std::uint8_t(crc >> (8 * k));
    return bytes;
  };
  const struct {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  } fields[] = {{"magic", 0, 'X'}, {"version", 8, 2},  {"image size", 10, 1},
                {"no images", 14, 0}, {"too many images", 15, 1}, {"length", 16, 0},
                {"a packing code past the image", 20, 0x7F}, {"the block's width", 21, 0xFF}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.what);
    EXPECT_FALSE(screen::DecodeCardHistory(resealed(good, f.at, f.value), steps, card, why));
  }
  // The packing of a card of noise comes back exactly.
  for (std::size_t i = 0; i < platform::Page().size(); ++i) platform::Page()[i] = std::uint8_t(i * 131 + (i >> 7));
  const screen::CardImage noise = screen::TakeCard();
  ASSERT_TRUE(screen::DecodeCardHistory(screen::EncodeCardHistory({blank, noise}, blank), steps, card, why));
  EXPECT_EQ(steps[1], noise);
  EXPECT_EQ(card, blank);
}

TEST_F(KeptHistoryFileTest, AHundredStepsAreKeptAndTheOldestGoes) {
  platform::Page().fill(0);
  screen::ForgetCardHistory();
  screen::StartCardStep();
  for (int k = 0; k < 105; ++k) {
    screen::SetPixel(3 + k, 100, 1);
    screen::CardStepDone();
  }
  // The new run: its blank card, then the last card, then 99 of the steps.
  platform::Page().fill(0);
  screen::StartCardHistory();
  int back = 0;
  while (screen::UndoCardChange()) ++back;
  EXPECT_EQ(back, int(screen::kCardHistorySteps));
  // The oldest step left is the card before the seventh change.
  EXPECT_EQ(screen::ReadPixel(3 + 5, 100), 1);
  EXPECT_EQ(screen::ReadPixel(3 + 6, 100), 0);
}

}  // namespace
