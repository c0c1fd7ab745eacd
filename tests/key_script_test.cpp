// Key scripts: the tokens, their errors, and how the keys reach the
// keyboard buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_script.hpp"
#include "support/in_process.hpp"

namespace {

using platform::KeyScript;
using Keys = std::vector<std::string>;

// The brace list makes a string of exactly two characters, NUL and then the scan code, so Ext(59)
// is 0, 59. Building it from a C string literal would stop at the NUL.
std::string Ext(int scan) { return std::string{'\0', char(scan)}; }
// Parentheses matter here: they ask for one copy of the character, where braces would give two
// characters. Ch(0) is therefore a string of length one, distinct from the empty string that
// stands for no key.
std::string Ch(int code) { return std::string(1, char(code)); }

KeyScript Parse(const std::string& text) {
  KeyScript script;
  platform::KeyScriptError error;
  // A refused script is recorded as a failure but does not stop the test, so callers still get
  // whatever the parser left in the script.
  EXPECT_TRUE(platform::ParseKeyScript(text, script, error)) << text << " -> " << error.line << ": " << error.message;
  return script;
}

// The keys of a script of single keys (no IDLE, no groups), in order.
Keys KeysOf(const std::string& text) {
  Keys keys;
  for (const auto& step : Parse(text)) {
    EXPECT_FALSE(step.idle) << text;
    EXPECT_EQ(step.keys.size(), 1u) << text;
    // The keys are added even when the size check above has failed, so the caller's comparison
    // shows them too.
    keys.insert(keys.end(), step.keys.begin(), step.keys.end());
  }
  return keys;
}

TEST(KeyScript, NamedKeysInAnyLetterCase) {
  struct Case {
    const char* token;
    std::string key;
  };
  // Keys without a character are expected as NUL and scan code, the rest as one character. The
  // function keys do not run on evenly: F10 is 68, but F11 is 133. The mixed-case entries at the
  // end must give the same keys as their capital forms.
  const Case cases[] = {
      {"F1", Ext(59)},   {"F2", Ext(60)},   {"F3", Ext(61)},   {"F4", Ext(62)},   {"F5", Ext(63)},
      {"F6", Ext(64)},   {"F7", Ext(65)},   {"F8", Ext(66)},   {"F9", Ext(67)},   {"F10", Ext(68)},
      {"ESC", Ch(27)},   {"CR", Ch(13)},    {"ENTER", Ch(13)}, {"BS", Ch(8)},     {"TAB", Ch(9)},
      {"SPACE", Ch(32)}, {"UP", Ext(72)},   {"DOWN", Ext(80)}, {"LEFT", Ext(75)}, {"RIGHT", Ext(77)},
      {"PGUP", Ext(73)}, {"PGDN", Ext(81)}, {"HOME", Ext(71)}, {"END", Ext(79)},  {"INS", Ext(82)},
      {"DEL", Ext(83)},  {"F11", Ext(133)}, {"f11", Ext(133)}, {"F12", Ext(134)}, {"f10", Ext(68)},  {"Esc", Ch(27)},   {"pGdN", Ext(81)}, {"enter", Ch(13)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysOf(c.token), Keys{c.key}) << c.token;
}

TEST(KeyScript, CharactersAltCodesAndStrings) {
  // The script text is UTF-8, but a key is one code page 437 byte, so the two bytes of ä become
  // the single code 132.
  EXPECT_EQ(KeysOf("a Z 1 ? * ä ß é"), (Keys{"a", "Z", "1", "?", "*", Ch(132), Ch(225), Ch(130)}));
  // ALT+0 is a real key holding a NUL, and leading zeros are allowed: ALT+007 is code 7.
  EXPECT_EQ(KeysOf("ALT+0 ALT+65 alt+200 ALT+255 ALT+007"), (Keys{Ch(0), "A", Ch(200), Ch(255), Ch(7)}));
  // The code is the letter's place in the alphabet whatever its case, so Ctrl+m is 13, the same
  // key as CR.
  EXPECT_EQ(KeysOf("CTRL+A CTRL+Z ctrl+y Ctrl+m"), (Keys{Ch(1), Ch(26), Ch(25), Ch(13)}));
  EXPECT_EQ(KeysOf("\"Grüße Ä\""), (Keys{"G", "r", Ch(129), Ch(225), "e", " ", Ch(142)}));
  EXPECT_EQ(KeysOf(R"("a\"b\\c")"), (Keys{"a", "\"", "b", "\\", "c"}));
  EXPECT_EQ(KeysOf(R"("\n" "#")"), (Keys{"\\", "n", "#"}));  // only \" and \\ escape; # inside is typed
  // An empty string adds no step at all, rather than a step without keys.
  EXPECT_TRUE(Parse("\"\"").empty());
}

TEST(KeyScript, RepeatsIdleGroupsAndComments) {
  EXPECT_EQ(KeysOf("RIGHT*3"), (Keys{Ext(77), Ext(77), Ext(77)}));
  // In "**2" the first star is the key and the second starts the repeat count, giving two stars.
  EXPECT_EQ(KeysOf("\"ab\"*2 **2"), (Keys{"a", "b", "a", "b", "*", "*"}));
  EXPECT_TRUE(Parse("x*0").empty());
  // A # ends the token before it even without a space, so F4#F5 types F4 alone, and the comment
  // may end with the text instead of a line end.
  EXPECT_EQ(KeysOf("F1 # F2 F3\nF4#F5\r\nF6 #"), (Keys{Ext(59), Ext(62), Ext(64)}));

  const KeyScript idle = Parse("IDLE idle*2 a");
  ASSERT_EQ(idle.size(), 4u);
  EXPECT_TRUE(idle[0].idle && idle[1].idle && idle[2].idle && !idle[3].idle);

  // A group is one step. A repeat inside it lengthens that step's keys, a repeat after the brace
  // copies the whole step, and an empty group adds none: 1 + 2 + 0 + 1 makes four steps.
  const KeyScript groups = Parse("{ a \"bc\" RIGHT*2 } { x }*2 { } {\nESC\n}");
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].keys, (Keys{"a", "b", "c", Ext(77), Ext(77)}));
  EXPECT_EQ(groups[1].keys, Keys{"x"});
  EXPECT_EQ(groups[2].keys, Keys{"x"});
  EXPECT_EQ(groups[3].keys, Keys{Ch(27)});
}

TEST(KeyScript, ErrorsNameTheLineAndTheToken) {
  struct Case {
    const char* text;
    // Counted from 1. For an unclosed group it is the line of the opening brace, not the line
    // where the text ends.
    int line;
    const char* says;
  };
  for (const Case c : {
           // A string may not run on over a line end, so its error stays on the line where it
           // began. ALT+65536 guards the range check against narrowing: cut to 16 bits it would be
           // 0 and pass.
           Case{"F1\n\nBOGUS F2", 3, "BOGUS"},
           Case{"F1\n  \"abc", 2, "unterminated"},
           Case{"\"a\nb\"", 1, "unterminated"},
           Case{"# comment\n{ F1\nF2", 2, "'{' without '}'"},
           Case{"F1\nF2 }", 2, "'}' without '{'"},
           Case{"{ {", 1, "inside a group"},
           Case{"{\nIDLE }", 2, "IDLE"},
           Case{"ALT+256", 1, "ALT+256"},
           Case{"ALT+65536", 1, "needs a code from 0 to 255"},
           Case{"F1\rF2\r\rBOGUS", 4, "BOGUS"},   // line ends of CR alone
           Case{"F1\r\nBOGUS", 2, "BOGUS"},        // CR LF is one
           Case{"# x\rBOGUS", 2, "BOGUS"},          // a comment ends at a CR
           Case{"ALT+", 1, "ALT+"},
           Case{"CTRL+", 1, "CTRL+"},
           Case{"CTRL+1", 1, "CTRL+1"},
           Case{"CTRL+AB", 1, "CTRL+AB"},
           Case{"CTRL+\xC3\xA4", 1, "CTRL+"},                // no control code for an umlaut
           Case{"F13", 1, "F13"},
           Case{"\xE2\x82\xAC", 1, "\xE2\x82\xAC"},          // the euro sign has no code page 437 code
           Case{"\"x\xE2\x82\xAC\"", 1, "code page 437"},
           Case{"x*99999999", 1, "x*99999999"},
           Case{"ab", 1, "ab"},
           Case{"a*b", 1, "a*b"},
       }) {
    KeyScript script;
    platform::KeyScriptError error;
    EXPECT_FALSE(platform::ParseKeyScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Only a part of the message is compared, so its wording can change around the token or phrase
    // named in the table.
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << " -> " << error.message;
  }
}

TEST(KeyScript, PointerTokensTakeTheirPlaceInPagePixels) {
  using platform::PointerAction;
  using platform::PointerButton;
  using platform::PointerEvent;
  using Events = std::vector<PointerEvent>;
  constexpr auto kLeft = PointerButton::Left, kRight = PointerButton::Right, kNone = PointerButton::None;
  // The coordinates of RCLICK are split over two lines on purpose, as a line end separates words
  // like a space.
  const KeyScript script = Parse(
      "MOVE 0 0 click 719 347 RCLICK 5\n6 DRAG 1 2 PRESS 3 4 RELEASE 3 4 WHEEL UP wheel Down CLICK*2 10 20 a");
  // A click is one step with two events, press and release at the same place, and CLICK*2 makes
  // two such steps. DRAG is a move with the left button held.
  const std::vector<Events> want = {
      {{PointerAction::Move, 0, 0, kNone}},
      {{PointerAction::Press, 719, 347, kLeft}, {PointerAction::Release, 719, 347, kLeft}},
      {{PointerAction::Press, 5, 6, kRight}, {PointerAction::Release, 5, 6, kRight}},
      {{PointerAction::Move, 1, 2, kLeft}},
      {{PointerAction::Press, 3, 4, kLeft}},
      {{PointerAction::Release, 3, 4, kLeft}},
      {{PointerAction::WheelUp, 3, 4, kNone}},  // where the pointer was last
      {{PointerAction::WheelDown, 3, 4, kNone}},
      {{PointerAction::Press, 10, 20, kLeft}, {PointerAction::Release, 10, 20, kLeft}},
      {{PointerAction::Press, 10, 20, kLeft}, {PointerAction::Release, 10, 20, kLeft}},
  };
  // The extra step is the key "a" at the end. The check must stop the test on failure, because the
  // loop indexes the script by the size of the wanted list.
  ASSERT_EQ(script.size(), want.size() + 1);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_FALSE(script[i].idle) << i;
    EXPECT_TRUE(script[i].keys.empty()) << i;
    EXPECT_EQ(script[i].pointer, want[i]) << "step " << i;
  }
  EXPECT_EQ(script.back().keys, Keys{"a"});

  struct Case {
    const char* text;
    const char* says;
  };
  // The first refused values are 720 for X and 348 for Y. A coordinate of four digits is refused
  // even when its value is small, unlike the leading zeros of an ALT code.
  for (const Case c : {
           Case{"CLICK 720 0", "X from 0 to 719 and Y from 0 to 347"},
           Case{"MOVE 0 348", "MOVE needs X"},
           Case{"DRAG -1 0", "DRAG needs X"},
           Case{"CLICK 1", "CLICK needs X"},
           Case{"CLICK x y", "CLICK needs X"},
           Case{"CLICK 0001 2", "CLICK needs X"},
           Case{"WHEEL", "WHEEL needs UP or DOWN"},
           Case{"WHEEL LEFT", "WHEEL needs UP or DOWN"},
           Case{"{ CLICK 1 2 }", "CLICK inside a group"},
       }) {
    KeyScript refused;
    platform::KeyScriptError error;
    EXPECT_FALSE(platform::ParseKeyScript(c.text, refused, error)) << c.text;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << " -> " << error.message;
  }
}

// ---------------------------------------------------------------- feeding the keyboard

class KeyFeedTest : public ::testing::Test {
 protected:
  // The keyboard buffer and the script are reached through free functions and outlive a test, so
  // each test has to start from a reset platform.
  void SetUp() override { testing_support::ResetPlatform(); }
};

TEST_F(KeyFeedTest, TestingForAKeyNeverBringsOneIn) {
  testing_support::UseKeys("a");
  // KeyWaiting looks at the buffer alone, and a script key enters only with a read. The second
  // call shows that the first one changed nothing.
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKeyNow(), "a");
  // Headless, a read after the script is used up ends the run.
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_THROW(platform::ReadKeyNow(), platform::ProgramEnd);
}

TEST_F(KeyFeedTest, IdleMakesOneNonWaitingReadFindNoKey) {
  testing_support::UseKeys("IDLE a IDLE*2 b");
  EXPECT_EQ(platform::ReadKeyNow(), "");
  EXPECT_EQ(platform::ReadKeyNow(), "a");
  EXPECT_EQ(platform::ReadKeyNow(), "");
  EXPECT_EQ(platform::ReadKeyNow(), "");
  EXPECT_EQ(platform::ReadKeyNow(), "b");
  testing_support::UseKeys("IDLE IDLE c IDLE");
  EXPECT_EQ(platform::WaitKey(), "c");  // a waiting read passes over IDLE
  // The last IDLE is passed over as well, so the wait reaches the end of the script and ends the
  // run.
  EXPECT_THROW(platform::WaitKey(), platform::ProgramEnd);
}

TEST_F(KeyFeedTest, ScriptKeysWaitForAnEmptyBuffer) {
  testing_support::UseKeys("a b");
  // Pushed after the script was set, yet read first: the script is asked only once the buffer is
  // empty.
  platform::PushKey("x");
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKeyNow(), "x");
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKeyNow(), "a");
  EXPECT_EQ(platform::WaitKey(), "b");
}

TEST_F(KeyFeedTest, AGroupEntersAtOnceAndOnlyTheNewestKeyCounts) {
  testing_support::UseKeys("{ RIGHT RIGHT RIGHT } a { UP F1 }");
  // Takes all three keys out of the buffer and reports the last. "a" must stay in the script,
  // which the KeyWaiting check below confirms.
  EXPECT_EQ(screen::PollLatestKey(), screen::key::Right);
  // KeyCode repeats the result of the last poll without reading another key.
  EXPECT_EQ(screen::KeyCode(), screen::key::Right);
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(screen::PollLatestKey(), screen::key::None);  // "a" alone: a plain key
  EXPECT_EQ(screen::PollKey(), screen::key::Up);
  EXPECT_TRUE(platform::KeyWaiting());  // F1 of the same group
  EXPECT_EQ(screen::PollKey(), screen::key::F1);
}

// A script's group brings sixteen keys, as it always has; typed keys stop
// at fifteen waiting, and a place freed by a read takes the next one.
TEST_F(KeyFeedTest, AGroupBringsSixteenKeysAndTypingStopsAtFifteen) {
  // Sixteen of the twenty keys arrive and the other four are dropped, not held back, so the
  // seventeenth read finds the script used up.
  testing_support::UseKeys("{ a*20 }");
  for (int i = 0; i < 16; ++i) ASSERT_EQ(platform::ReadKeyNow(), "a") << "key " << i;
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_THROW(platform::ReadKeyNow(), platform::ProgramEnd);

  platform::ClearKeyBuffer();
  // The keys "a" to "o" are taken, and the sixteenth and seventeenth are refused.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(platform::PushKey(Ch('a' + i)), i < 15) << "key " << i;
  EXPECT_EQ(platform::ReadKeyNow(), "a");
  // Reading "a" left fourteen keys waiting, so "z" fills the fifteenth place and "!" finds none.
  EXPECT_TRUE(platform::PushKey("z"));
  EXPECT_FALSE(platform::PushKey("!"));
  for (int i = 1; i < 15; ++i) ASSERT_EQ(platform::ReadKeyNow(), Ch('a' + i));
  EXPECT_EQ(platform::ReadKeyNow(), "z");
  EXPECT_FALSE(platform::KeyWaiting());
}

// Pointer events wait among the keys; the reader in force turns each into
// keys when it is read, and those are read one by one, never taken for
// keys typed ahead.
TEST_F(KeyFeedTest, PointerEventsBecomeTheReadersKeysInTheirTurn) {
  using platform::PointerAction;
  std::vector<platform::PointerEvent> seen;
  // The reader holds a reference to the local list, so it must be replaced before the test
  // returns; the empty reader set near the end does that.
  platform::UsePointerReader([&](const platform::PointerEvent& event) -> std::vector<platform::KeyPress> {
    seen.push_back(event);
    if (event.action == PointerAction::Press) return {Ext(80), Ext(77), Ch(13)};
    return {};
  });
  testing_support::UseKeys("a CLICK 7 8 b { RIGHT RIGHT } MOVE 1 1");
  EXPECT_EQ(platform::ReadKeyNow(), "a");
  // Down is the first of the three keys made from the press. Had they counted as typed ahead, this
  // poll would have skipped to the last, CR.
  EXPECT_EQ(screen::PollLatestKey(), screen::key::Down);
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(screen::PollLatestKey(), screen::key::Right);
  EXPECT_EQ(platform::WaitKey(), Ch(13));
  EXPECT_EQ(platform::WaitKey(), "b");  // passes over the release, which gives nothing
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].action, PointerAction::Press);
  EXPECT_EQ(seen[0].x, 7);
  EXPECT_EQ(seen[0].y, 8);
  EXPECT_EQ(seen[1].action, PointerAction::Release);
  EXPECT_EQ(screen::PollLatestKey(), screen::key::Right);
  EXPECT_EQ(platform::ReadKeyNow(), "");  // the move: no key
  EXPECT_EQ(seen.size(), 3u);

  // From a window: moves of the same button in a row are one, where the
  // pointer went last; keys and presses keep their order.
  seen.clear();
  // Four moves become three events: the first two merge at 2, 2, the key "x" keeps the third
  // apart, and the held button keeps the fourth from joining the third.
  platform::PushPointer({PointerAction::Move, 1, 1});
  platform::PushPointer({PointerAction::Move, 2, 2});
  platform::PushKey("x");
  platform::PushPointer({PointerAction::Move, 3, 3});
  platform::PushPointer({PointerAction::Move, 4, 4, platform::PointerButton::Left});
  EXPECT_EQ(platform::ReadKeyNow(), "");
  EXPECT_EQ(platform::ReadKeyNow(), "x");
  EXPECT_EQ(platform::ReadKeyNow(), "");
  EXPECT_EQ(platform::ReadKeyNow(), "");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].x, 2);
  EXPECT_EQ(seen[1].x, 3);
  EXPECT_EQ(seen[2].x, 4);
  // The earlier events have all been read, so the whole buffer is free. Equal wheel steps are not
  // merged as moves are, so each takes a place.
  for (std::size_t i = 0; i < platform::kPointerBufferSize; ++i) {
    ASSERT_TRUE(platform::PushPointer({PointerAction::WheelUp, 0, 0}));
  }
  EXPECT_FALSE(platform::PushPointer({PointerAction::WheelUp, 0, 0}));
  EXPECT_TRUE(platform::PushKey("k"));  // keys have their own places

  // Without a reader the pointer gives nothing and is not kept.
  platform::ClearKeyBuffer();
  platform::UsePointerReader({});
  EXPECT_FALSE(platform::PushPointer({PointerAction::Press, 1, 1, platform::PointerButton::Left}));
  testing_support::UseKeys("CLICK 1 1 c");
  EXPECT_EQ(platform::WaitKey(), "c");
}

TEST_F(KeyFeedTest, PollKeyCodes) {
  testing_support::UseKeys("F1 a ESC CR UP PGDN ALT+27 ALT+13 IDLE");
  // Extended keys give their scan code, ESC gives 1, CR 2 and other plain keys 0. ALT+27 and
  // ALT+13 are the same keys as ESC and CR. The final 0 is IDLE, so 0 alone does not tell a plain
  // key from no key.
  for (const int want : {59, 0, 1, 2, 72, 81, 1, 2, 0}) {
    EXPECT_EQ(screen::PollKey(), want);
    EXPECT_EQ(screen::KeyCode(), want);
    EXPECT_FALSE(platform::KeyWaiting());  // a plain key is dropped, not kept
  }
}

}  // namespace
