// The central error handling: messages, the hint over the message, the
// question, repeat and abandon, and the start-up check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/in_process.hpp"

namespace {

using platform::ErrorCode;
using testing_support::PageText;

// Padded to 29 characters, the width of the window the hook reads, because the tests compare whole
// windows and trailing blanks count.
constexpr const char* kQuestion = "     Fertig ? j/n            ";
constexpr const char* kGeneral = "      F E H L E R       ";

// Each test queues its keys first, then raises a code, then checks what was shown, the beeps and
// the clock. Answers have to be queued beforehand because Raise comes back only once the handler
// is finished.
class ErrorHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    platform::InstallErrorHandler(screen::ErrorHandler);
    // What row 22 shows from column 48 at every pause and keyboard wait,
    // each change once.
    testing_support::PumpHook() = [this] {
      // Covers columns 48 to 76: the 24 columns of a message plus five more, so leftovers to its
      // right would show up too.
      const std::string text = PageText(22, 48, 29);
      // Only neighbouring duplicates are dropped, so a text that comes back after another one is
      // recorded again. The empty check must come first, as back() needs an element.
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    };
  }
  // The hook holds this fixture's address, so it must be gone before the fixture is destroyed.
  void TearDown() override { testing_support::PumpHook() = nullptr; }

  // Raises code once; true when the handler asked to repeat.
  bool Repeats(ErrorCode code) {
    // A normal return from Raise means "try again"; giving up arrives as an AbandonFunction
    // exception. Any other exception passes through and fails the test.
    try {
      platform::Raise(code);
      return true;
    } catch (const platform::AbandonFunction&) {
      return false;
    }
  }

  std::vector<std::string> shown;
};

TEST_F(ErrorHandlerTest, MessagesAreTwentyFourCharactersAndOnlyListedCodesAsk) {
  struct Case {
    ErrorCode code;
    const char* message;
  };
  for (const Case c : {Case{ErrorCode::NotReady, "Disk ist nicht bereit ! "},
                       Case{ErrorCode::DeviceIo, " Drucker nicht bereit ! "},
                       Case{ErrorCode::FileNotFound, "   Falsche Diskette !   "},
                       Case{ErrorCode::DiskFull, "   Diskette ist voll !  "},
                       Case{ErrorCode::WriteProtected, "Schreibschutz entfernen!"},
                       Case{ErrorCode::MediaError, "   Diskette defekt !    "},
                       Case{ErrorCode::PathNotFound, "    Falscher Suchweg !  "},
                       Case{ErrorCode::PrinterTimeout, " Drucker nicht bereit ! "},
                       // Out of paper asks as a printer that is not ready.
                       Case{ErrorCode::PaperOut, " Drucker nicht bereit ! "}}) {
    EXPECT_EQ(screen::ErrorMessage(c.code), c.message);
    EXPECT_TRUE(screen::AsksToRepeat(c.code)) << int(c.code);
  }
  // These codes share one general text and offer no repeat.
  for (const ErrorCode code :
       {ErrorCode::InvalidArgument, ErrorCode::OutOfMemory, ErrorCode::OsFailure,
        ErrorCode::PastEnd, ErrorCode::BadFileName, ErrorCode::TooManyFiles, ErrorCode::RenameAcrossDrives,
        ErrorCode::AccessDenied, ErrorCode::FileAlreadyOpen, ErrorCode::BadFileMode}) {
    EXPECT_EQ(screen::ErrorMessage(code), kGeneral) << int(code);
    EXPECT_FALSE(screen::AsksToRepeat(code)) << int(code);
  }
  EXPECT_EQ(std::string(kGeneral).size(), 24u);
}

TEST_F(ErrorHandlerTest, TheHintIsPrintedOverTheMessageThenTheQuestionAsks) {
  screen::ErrorHint() = "Bilder Disc einlegen !";
  testing_support::UseKeys("j");
  const auto beeps = platform::BeepCount();
  const double start = platform::Now();
  EXPECT_TRUE(Repeats(ErrorCode::NotReady));
  // The hint has 22 characters and the message has its "!" at offset 22, so that one stays visible
  // and the row ends in "!!".
  EXPECT_EQ(shown, (std::vector<std::string>{"Disk ist nicht bereit !      ", "Bilder Disc einlegen !!      ",
                                             kQuestion}));
  EXPECT_EQ(platform::BeepCount() - beeps, 4u);
  // Four beeps of 0.25 s and two pauses of 2 s make 5 s. The exact comparison leaves no room for
  // real elapsed time in Now().
  EXPECT_DOUBLE_EQ(platform::Now() - start, 4 * 0.25 + 2 + 2);
  // Asking the question uses the hint up, so a later fault cannot show it by mistake.
  EXPECT_EQ(screen::ErrorHint(), "");
  EXPECT_EQ(PageText(22, 48, 29), std::string(29, ' '));  // the question goes after the answer
}

// "j" goes on as without the fault: what the function had in the work area
// (a picture page, the lettering preview, a line being typed) and the text
// cursor are back; "n" gives the function up and clears the work area.
TEST_F(ErrorHandlerTest, JPutsTheWorkAreaAndCursorBackWhileNClearsIt) {
  for (const char* answer : {"j", "n"}) {
    SCOPED_TRACE(answer);
    screen::ClearWorkArea();
    screen::PrintAt(5, 40, "Bild 3 von 17");
    // Seven characters from column 50 leave the cursor at column 57, the position checked after
    // "j". The window starts at 48, hence the two leading blanks in the expected text.
    screen::PrintAt(22, 50, "? Frohe");
    testing_support::UseKeys(answer);
    const bool kept = answer == std::string("j");
    EXPECT_EQ(Repeats(ErrorCode::NotReady), kept);
    EXPECT_EQ(PageText(5, 40, 13), kept ? "Bild 3 von 17" : std::string(13, ' '));
    EXPECT_EQ(PageText(22, 48, 29), kept ? "  ? Frohe" + std::string(20, ' ') : std::string(29, ' '));
    if (kept) {
      EXPECT_EQ(std::pair(screen::CursorRow(), screen::CursorColumn()), std::pair(22, 57));
    }
  }
}

TEST_F(ErrorHandlerTest, AShortHintLeavesTheEndOfTheMessageAndAnEmptyHintLeavesItAll) {
  screen::ErrorHint() = "CONFIG.ZMB fehlt !";
  testing_support::UseKeys("n");
  EXPECT_FALSE(Repeats(ErrorCode::FileNotFound));
  // The 18-character hint covers offsets 0 to 17 of the message; the last "e" of "Diskette" at 18
  // and the "!" at 20 remain, giving "!e !".
  EXPECT_EQ(shown, (std::vector<std::string>{"   Falsche Diskette !        ", "CONFIG.ZMB fehlt !e !        ",
                                             kQuestion}));
  EXPECT_EQ(screen::ErrorHint(), "");

  // The first round emptied the hint, so this one must go from the message straight to the
  // question.
  shown.clear();
  testing_support::UseKeys("N");
  EXPECT_FALSE(Repeats(ErrorCode::PrinterTimeout));
  EXPECT_EQ(shown, (std::vector<std::string>{" Drucker nicht bereit !      ", kQuestion}));
}

TEST_F(ErrorHandlerTest, OtherKeysAtTheQuestionChangeNothing) {
  // Both rounds are needed: a stray key taken as "no" would fail the first, one taken as "yes" the
  // second.
  testing_support::UseKeys("x F1 ESC CR SPACE UP ALT+0 J");
  EXPECT_TRUE(Repeats(ErrorCode::MediaError));
  testing_support::UseKeys("x F1 ESC CR SPACE UP ALT+0 n");
  EXPECT_FALSE(Repeats(ErrorCode::MediaError));
}

TEST_F(ErrorHandlerTest, ARepeatedFailureAsksAgainWithAnEmptyHint) {
  screen::ErrorHint() = "Ablage Disc einlegen !";
  testing_support::UseKeys("j j");
  int tries = 0;
  // Tries 1 and 2 report NotReady and each uses up one "j"; try 3 returns None and ends the loop.
  platform::Attempt([&] { return ++tries < 3 ? ErrorCode::NotReady : ErrorCode::None; });
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(shown, (std::vector<std::string>{"Disk ist nicht bereit !      ", "Ablage Disc einlegen !!      ",
                                             kQuestion, "Disk ist nicht bereit !      ", kQuestion}));
}

TEST_F(ErrorHandlerTest, OtherCodesShowTheGeneralMessageForASecondAndAbandon) {
  for (const ErrorCode code : {ErrorCode::InvalidArgument, ErrorCode::OsFailure, ErrorCode::PastEnd}) {
    SCOPED_TRACE(int(code));
    // SetUp runs once per test, not per code, and the general message stays on the page, so each
    // round has to clear it.
    screen::ClearPage();
    shown.clear();
    screen::ErrorHint() = "Schrift Font fehlt";
    testing_support::UseKeys("j");
    const auto beeps = platform::BeepCount();
    const double start = platform::Now();
    EXPECT_FALSE(Repeats(code));
    // A single entry proves that neither the hint nor the question was ever shown.
    EXPECT_EQ(shown, std::vector<std::string>{std::string(kGeneral) + "     "});
    EXPECT_EQ(platform::BeepCount() - beeps, 1u);
    // One beep of 0.25 s and the one-second display.
    EXPECT_DOUBLE_EQ(platform::Now() - start, 1.25);
    EXPECT_EQ(screen::ErrorHint(), "Schrift Font fehlt");  // kept
    EXPECT_EQ(PageText(22, 48, 24), kGeneral);           // left for the main menu to clear
    EXPECT_EQ(platform::ReadKeyNow(), "j");              // no key was read
  }
}

TEST_F(ErrorHandlerTest, TheStartupCheckTellsOnTheTextScreenAndEnds) {
  // Replaces the handler that SetUp installed.
  platform::InstallErrorHandler(screen::StartupCheck);
  const auto beeps = platform::BeepCount();
  const double start = platform::Now();
  testing::internal::CaptureStdout();
  // Stays -1 if Raise returns without ending the program, so the check for 1 also proves that
  // ProgramEnd was thrown.
  int status = -1;
  try {
    platform::Raise(ErrorCode::OutOfMemory);
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bitte schalten Sie Ihren Computer in Herkules-Mode !\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(platform::BeepCount() - beeps, 1u);
  EXPECT_DOUBLE_EQ(platform::Now() - start, 5.25);
  // ASSERT stops at the first byte set instead of reporting every one.
  for (auto b : platform::Page()) ASSERT_EQ(b, 0);  // nothing drawn on the page
}

}  // namespace
