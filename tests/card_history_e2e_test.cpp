// Undo and redo in the main menu: the real program, headless, on a
// starter workspace, compared by its page dumps; the history kept in the
// workspace from one run to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"

namespace {

using testing_support::MakeWorkspace;
using testing_support::PageDump;
using testing_support::RunZimbelo;
using testing_support::TempDir;

using testing_support::SameCardArea;
// The starter disk's cards in their list: GEBURT, P-OSTERN, P-URLAUB, TRAUUNG, WEIHNACH, WINTER.
constexpr const char* kLoadGeburt = " F4 CR";
constexpr const char* kLoadOstern = " F4 RIGHT CR n";
constexpr const char* kLoadWeihnach = " F4 RIGHT RIGHT RIGHT RIGHT CR";

class CardHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeWorkspace(ws()); }
  std::filesystem::path ws() const { return dir.path / "ws"; }
  PageDump Page(const std::string& keys) {
    const auto run = RunZimbelo(ws(), keys + " IDLE");
    EXPECT_EQ(run.status, 0) << keys << "\n" << run.err;
    EXPECT_EQ(run.page.width, 720) << keys;
    return run.page;
  }
  TempDir dir;
};

TEST_F(CardHistoryTest, EveryKindOfChangeIsUndoneAndRedoneExactly) {
  struct Case {
    const char* what;
    std::string before;  // keys that make the card the change starts from
    std::string change;
  };
  const Case cases[] = {
      {"a frame", "", " F1 CR ESC"},
      {"a picture", "", " F2 CR CR n n CR ESC ESC"},
      {"a lettering line", kLoadGeburt, " F3 CR \"Hallo\" CR CR ESC ESC"},
      {"a loaded card over a frame", " F1 CR ESC", kLoadGeburt},
      {"the addresses of a postcard", kLoadOstern,
       " F4 RIGHT CR j \"0711\" CR \"123456\" CR \"Max Muster\" CR CR CR \"70173\" CR \"Stuttgart\" CR"
       " \"Erika Muster\" CR CR CR \"80331\" CR \"Muenchen\" CR"},
      {"the erase tool", kLoadGeburt, " F6 n UP*30 CR ESC"},
      {"erasing the whole card", kLoadGeburt, " F6 j"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageDump before = Page(c.before);
    const PageDump after = Page(c.before + c.change);
    ASSERT_FALSE(SameCardArea(before, after)) << "the change must change the card";
    // Only the card area goes back: the whole page is the menu as before.
    EXPECT_TRUE(Page(c.before + c.change + " CTRL+Z") == before);
    EXPECT_TRUE(Page(c.before + c.change + " CTRL+Z CTRL+Y") == after);
    EXPECT_TRUE(Page(c.before + c.change + " CTRL+Z CTRL+Y CTRL+Z ctrl+y") == after);
  }
}

TEST_F(CardHistoryTest, AFunctionAbandonedHalfwayIsOneStep) {
  // Without the system font the labelling fails after the postcard was
  // loaded; "n" gives it up with the card loaded.
  std::filesystem::remove(ws() / "a" / "schrift" / "sys-14x1.fon");
  const PageDump empty = Page("");
  const std::string keys = " F4 RIGHT CR j CR CR \"Max\" CR CR CR CR CR n";
  const PageDump loaded = Page(keys);
  ASSERT_TRUE(SameCardArea(loaded, Page(kLoadOstern)));
  EXPECT_TRUE(Page(keys + " CTRL+Z") == empty);
  EXPECT_TRUE(Page(keys + " CTRL+Z CTRL+Y") == loaded);
}

TEST_F(CardHistoryTest, FiftyStepsBackAndForwardAndTheOldestBeyondAHundredAreForgotten) {
  // Three cards in turn: each load is a change, and a step off by one or
  // two would show.
  const std::vector<std::string> loads = {kLoadGeburt, kLoadOstern, kLoadWeihnach};
  auto changes = [&](int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += loads[std::size_t(i % 3)];
    return keys;
  };
  const std::string fifty_two = changes(52);
  const PageDump end = Page(fifty_two);
  EXPECT_TRUE(Page(fifty_two + " CTRL+Z*50") == Page(changes(2)));
  EXPECT_TRUE(Page(fifty_two + " CTRL+Z*52") == Page(""));
  EXPECT_TRUE(Page(fifty_two + " CTRL+Z*50 CTRL+Y*50") == end);

  // The history keeps the last hundred steps.
  EXPECT_TRUE(Page(changes(103) + " CTRL+Z*103") == Page(changes(3)));
}

TEST_F(CardHistoryTest, ANewChangeDropsTheRedoSteps) {
  const std::string undone = std::string(kLoadGeburt) + kLoadWeihnach + " CTRL+Z";
  ASSERT_TRUE(SameCardArea(Page(undone), Page(kLoadGeburt)));
  const std::string changed = undone + " F1 CR ESC";
  const PageDump framed = Page(changed);
  EXPECT_TRUE(Page(changed + " CTRL+Y") == framed);  // nothing to redo
  EXPECT_TRUE(Page(changed + " CTRL+Z") == Page(kLoadGeburt));
  EXPECT_TRUE(Page(changed + " CTRL+Z CTRL+Z") == Page(""));
}

TEST_F(CardHistoryTest, FunctionsThatLeaveTheCardAsItWasAreNoSteps) {
  // Frame list left, picture list left, font list left, erase tool left,
  // the version screen, a print run (which takes the card frame away), the
  // settings kept, the exit question refused, the help.
  const std::string none = " F1 ESC F2 ESC F3 ESC F6 n ESC F8 x F7 F1 CR F9 CR CR CR CR 1 F10 n F11 x";
  EXPECT_TRUE(Page(std::string(kLoadGeburt) + none + " CTRL+Z") == Page(""));
  EXPECT_TRUE(Page(std::string(kLoadGeburt) + kLoadWeihnach + none + " CTRL+Z") == Page(kLoadGeburt));
}

TEST_F(CardHistoryTest, EachThingMadeInOneVisitIsAStepOfItsOwn) {
  struct Case {
    const char* what;
    std::string before;  // keys that make the card the visit starts from
    std::string first;   // the visit up to the first thing made
    std::string second;  // the second thing and the way out
  };
  const Case cases[] = {
      {"two pictures in one F2 visit", "", " F2 CR CR n n CR", " RIGHT CR n n RIGHT*8 DOWN*4 CR ESC ESC"},
      {"two lettering lines", kLoadGeburt, " F3 CR \"Hallo\" CR CR", " \"Du\" CR DOWN*6 CR ESC ESC"},
      {"two frames", "", " F1 CR", " RIGHT CR ESC"},
      {"two strokes of the erase tool", kLoadGeburt, " F6 n UP*30 CR", " LEFT*10 CR ESC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageDump start = Page(c.before);
    // The first thing alone, as the menu shows it after leaving there.
    const std::string leave = c.second.substr(c.second.rfind(" CR") + 3);
    const PageDump one = Page(c.before + c.first + leave);
    const PageDump both = Page(c.before + c.first + c.second);
    ASSERT_FALSE(SameCardArea(start, one));
    ASSERT_FALSE(SameCardArea(one, both));
    EXPECT_TRUE(Page(c.before + c.first + c.second + " CTRL+Z") == one);
    EXPECT_TRUE(Page(c.before + c.first + c.second + " CTRL+Z CTRL+Z") == start);
    EXPECT_TRUE(Page(c.before + c.first + c.second + " CTRL+Z CTRL+Z CTRL+Y CTRL+Y") == both);
  }
}

// In the test program: the beeps can be counted there.
class CardHistoryBeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    saved_ = platform::CurrentHostSetup();
    MakeWorkspace(dir.path / "ws");
    platform::UseHostSetup({.workdir = dir.path / "ws"});
  }
  void TearDown() override {
    platform::UseHostSetup(saved_);
    testing_support::ReleasePlatform();
  }
  // Runs the designer until the keys are used up; the beeps it gave.
  std::uint64_t Beeps(const std::string& keys) {
    const std::uint64_t before = platform::BeepCount();
    EXPECT_EQ(testing_support::RunFunction([] { shell::Run(); }, keys + " IDLE"),
              testing_support::Ending::ScriptDone);
    return platform::BeepCount() - before;
  }
  TempDir dir;
  platform::HostSetup saved_;
};

TEST_F(CardHistoryBeepTest, NothingToUndoOrRedoBeepsAndChangesNothing) {
  ASSERT_EQ(Beeps(""), 0u);
  const platform::PageMemory menu = platform::Page();
  EXPECT_EQ(Beeps("CTRL+Z"), 1u);
  EXPECT_TRUE(platform::Page() == menu);
  EXPECT_EQ(Beeps("CTRL+Y CTRL+Z CTRL+Y"), 3u);
  EXPECT_TRUE(platform::Page() == menu);
  // One step: back and forward are quiet, the next redo beeps.
  EXPECT_EQ(Beeps("F4 CR CTRL+Z CTRL+Y"), 0u);
  EXPECT_EQ(Beeps("F4 CR CTRL+Z CTRL+Y CTRL+Y"), 1u);
  // A new run starts with no history.
  EXPECT_EQ(Beeps("CTRL+Z"), 1u);
}

}  // namespace
