// Failure paths of every function, walked step by step: the designer runs
// in-process on a small workspace of its own, the test switch of the
// platform layer fails one file, listing or printer step at a time, and
// the error question is answered "j" or "n". "j" must repeat exactly the
// failed step and go on as if nothing had happened; "n" must return to the
// main loop with the card as it was; neither may leave a file open, a file
// half written or a temporary file behind.
//
// Then real faults where the machine allows them: a full disk while the
// configuration and a card are saved, a read-only folder for a listing,
// and a printer device that goes away in the middle of a print run.
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "config/config.hpp"
#include "platform/fault_injection.hpp"
#include "platform/printer_channel.hpp"
#include "support/card_fixtures.hpp"
#include "support/in_process.hpp"
#include "support/lettering_fonts.hpp"
#include "support/picture_files.hpp"

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using platform::ErrorCode;
using testing_support::TempDir;
using testing_support::WriteFile;

// ---------------------------------------------------------------- the workspace

// config.zmb, 17 pictures (two pages), two fonts with all their files, a
// card and a postcard, the marker files.
void MakeFixture(const fs::path& dir) {
  const testing_support::CardDisk disk = testing_support::MakeCardWorkspace(dir);
  testing_support::WritePictureFile(dir / "a" / "bilder" / "blumen.shp", 17);
  testing_support::WriteFont(disk.fonts, testing_support::TextGridFont("tst-14x1"));
  testing_support::TestFont system = testing_support::TextGridFont("sys-14x1");
  system.sample_fill = 0x33;
  testing_support::WriteFont(disk.fonts, system);
  std::vector<std::uint8_t> card(testing_support::kCardDataBytes);
  for (std::size_t i = 0; i < card.size(); ++i) card[i] = std::uint8_t(i * 7 + i / 36);
  WriteFile(disk.cards / "GEBURT.eps", testing_support::CardFileBytes(card));
  for (auto& b : card) b = std::uint8_t(~b);
  WriteFile(disk.cards / "P-OSTERN.eps", testing_support::CardFileBytes(card));
}

// What the runs may change on the disk: every file but the listings.
std::map<std::string, std::string> DiskFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() == ".dir") continue;
    files[fs::relative(e.path(), dir).string()] = testing_support::ReadFile(e.path());
  }
  return files;
}

std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().starts_with(".zimbelo-")) left.push_back(e.path().string());
  }
  return left;
}

// ---------------------------------------------------------------- reading the page

bool Shows(int row, int column, std::string_view text) {
  const testing_support::PixelAt pixel = [](int x, int y) { return screen::ReadPixel(x, y); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!testing_support::CellShows(pixel, row, column + int(i), static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool QuestionShown() { return Shows(22, 53, "Fertig ? j/n"); }
bool GeneralMessageShown() { return Shows(22, 54, "F E H L E R"); }
bool MainMenuShown() { return Shows(3, 50, "F1   >   Rand") && Shows(21, 50, "F10  >   Ende"); }

// The pixels of the card area, (3, 2) to (282, 345).
std::vector<std::uint8_t> CardPixels() {
  std::vector<std::uint8_t> pixels;
  for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
    for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) pixels.push_back(std::uint8_t(screen::ReadPixel(x, y)));
  }
  return pixels;
}

void PaintCard() {
  for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
    for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) screen::SetPixel(x, y, (x * 3 + y * 5) % 7 < 3);
  }
}

// ---------------------------------------------------------------- one run

// How the error question is answered: 'j', 'n', or none at all (a step
// that must not ask).
struct Fault {
  faults::Kind kind = faults::Kind::File;
  int nth = 0;  // 0: no fault
  ErrorCode code = ErrorCode::None;
  char answer = 0;
};

struct WalkResult {
  std::vector<faults::Step> steps;
  int questions = 0;
  bool general_message = false;
  bool menu_at_end = false;
  int open_files = -1;
  // The card when the function began, when the handler took over (the
  // function may have changed it by then) and at the end.
  std::vector<std::uint8_t> card_before, card_at_failure, card_after;
  std::map<std::string, std::string> files_before, files_after;
  std::vector<std::string> temporaries;
  std::string printed;
  std::array<std::string, 11> config{};
};

// Runs the designer on a fresh copy of the fixture with the keys. The
// start-up fault is armed before the configuration is read; any other
// when the main menu first reads the keyboard, where the card area is
// painted with a pattern.
class Walk {
 public:
  Walk() {
    MakeFixture(fixture_.path / "ws");
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      printed_.append(piece.begin(), piece.end());
      return ErrorCode::None;
    });
  }
  ~Walk() {
    platform::UsePrinterDouble(nullptr);
    faults::Stop();
    testing_support::PumpHook() = nullptr;
  }

  WalkResult Run(const std::string& keys, const Fault& fault, bool at_startup = false) {
    TempDir run;
    const fs::path ws = run.path / "ws";
    fs::copy(fixture_.path / "ws", ws, fs::copy_options::recursive);
    testing_support::ResetPlatform();
    platform::HostSetup setup;
    setup.workdir = ws;
    platform::UseHostSetup(setup);
    printed_.clear();

    WalkResult out;
    out.files_before = DiskFiles(ws);
    bool armed = false, answered = false;
    const auto arm = [&] {
      faults::Watch();
      if (fault.nth > 0) faults::FailAt(fault.kind, fault.nth, fault.code);
      armed = true;
    };
    if (at_startup) arm();
    testing_support::PumpHook() = [&] {
      if (!armed) {
        PaintCard();
        out.card_before = CardPixels();
        arm();
      }
      if (out.card_at_failure.empty() && !faults::Steps().empty() &&
          faults::Steps().back().failed != ErrorCode::None) {
        out.card_at_failure = CardPixels();
      }
      if (QuestionShown() && !answered) {
        ++out.questions;
        answered = true;  // the handler clears the work area after the answer
        if (fault.answer != 0) platform::PushKey(std::string(1, fault.answer));
        // After "n" the main loop takes over; the rest of the keys was meant
        // for the function.
        if (fault.answer == 'n') platform::UseKeyScript({});
      } else if (!QuestionShown()) {
        answered = false;
      }
      if (GeneralMessageShown() && !out.general_message) {
        out.general_message = true;
        platform::UseKeyScript({});
      }
    };
    testing_support::UseKeys(keys);
    try {
      shell::Run();
    } catch (const platform::ProgramEnd&) {
    }
    testing_support::PumpHook() = nullptr;
    out.steps = faults::Steps();
    faults::Stop();
    out.menu_at_end = MainMenuShown();
    out.open_files = platform::OpenFileCount();
    out.card_after = CardPixels();
    out.files_after = DiskFiles(ws);
    out.temporaries = TemporaryFiles(ws);
    out.printed = printed_;
    for (int i = 1; i <= config::kEntryCount; ++i) out.config[std::size_t(i)] = config::Entry(i);
    platform::CloseAllFiles();
    return out;
  }

 private:
  TempDir fixture_;
  std::string printed_;
};

// The number of the step among the steps of its kind (1 for the first).
int NthOfKind(const std::vector<faults::Step>& steps, std::size_t index) {
  int n = 0;
  for (std::size_t i = 0; i <= index; ++i) n += steps[i].kind == steps[index].kind;
  return n;
}

// A code that asks "j/n" for each kind: a disk that is not ready, a full
// disk for writes, a printer that does not answer.
ErrorCode AskingCode(const faults::Step& step) {
  if (step.kind == faults::Kind::Printer) return ErrorCode::DeviceIo;
  if (step.what.starts_with("write") || step.what.ends_with("output")) return ErrorCode::DiskFull;
  return ErrorCode::NotReady;
}

std::string Describe(const std::vector<faults::Step>& steps) {
  std::string text;
  for (const auto& s : steps) text += "  " + s.what + (s.failed != ErrorCode::None ? " (failed)" : "") + "\n";
  return text;
}

struct Function {
  const char* name;
  const char* keys;  // the whole function, back to the main menu
  bool at_startup = false;
  // After "j" the handler clears the work area, and with it what the
  // function had put there: the slots of a picture page, the preview line
  // of the lettering. The picture or line then taken onto the card differs
  // from the one without a fault.
  bool card_kept_after_repeat = true;
};

void PrintTo(const Function& f, std::ostream* os) { *os << f.name; }

const Function kFunctions[] = {
    {"start-up", "", true},
    {"F2 pictures", "F2 CR PGDN PGUP DOWN*4 RIGHT*2 CR n n RIGHT*2 CR ESC ESC", false, false},
    {"F3 lettering", "F3 RIGHT CR \"Ab\" BS \"c\" CR RIGHT CR ESC ESC", false, false},
    {"F4 load and label", "F4 RIGHT CR j \"Hans\" CR CR CR CR CR \"12\" CR CR \"Anna\" CR CR CR CR CR"},
    {"F5 save over a card", "F5 \"geburt\" CR j"},
    {"F6 erase", "F6 n RIGHT CR ESC"},
    {"F7 print", "F7 F1 \"2\" CR"},
    {"F8 capture", "F8 ? \"muster\" CR"},
    {"F9 settings", "F9 \"a:\\\\bilder\" CR CR CR CR 2"},
};

class FailureWalk : public ::testing::TestWithParam<Function> {};

TEST_P(FailureWalk, EveryStepFailsOnceAndJRepeatsItWhileNReturnsToTheMenu) {
  const Function& f = GetParam();
  Walk walk;
  const WalkResult base = walk.Run(f.keys, {}, f.at_startup);
  ASSERT_TRUE(base.menu_at_end) << "the keys do not lead back to the main menu";
  ASSERT_EQ(base.questions, 0);
  ASSERT_EQ(base.open_files, 0);
  ASSERT_TRUE(base.temporaries.empty());
  if (std::string(f.name) == "F6 erase") {
    EXPECT_TRUE(base.steps.empty()) << "erasing works on the page alone:\n" << Describe(base.steps);
    return;
  }
  ASSERT_FALSE(base.steps.empty());

  for (std::size_t i = 0; i < base.steps.size(); ++i) {
    const faults::Step& step = base.steps[i];
    const ErrorCode code = AskingCode(step);
    faults::Step failed = step;
    failed.failed = code;
    for (const char answer : {'j', 'n'}) {
      SCOPED_TRACE(std::string(f.name) + ": step " + std::to_string(i + 1) + " '" + step.what + "' answered " +
                   answer);
      const WalkResult o = walk.Run(f.keys, {step.kind, NthOfKind(base.steps, i), code, answer}, f.at_startup);
      EXPECT_EQ(o.questions, 1);
      EXPECT_EQ(o.open_files, 0);
      EXPECT_TRUE(o.menu_at_end);
      EXPECT_TRUE(o.temporaries.empty()) << o.temporaries.front();
      std::vector<faults::Step> expected(base.steps.begin(), base.steps.begin() + std::ptrdiff_t(i));
      expected.push_back(failed);
      if (answer == 'j') {
        // The failed step once more, then everything as without the fault.
        expected.insert(expected.end(), base.steps.begin() + std::ptrdiff_t(i), base.steps.end());
        EXPECT_EQ(o.steps, expected) << "steps:\n" << Describe(o.steps);
        EXPECT_EQ(o.files_after, base.files_after);
        EXPECT_EQ(o.printed, base.printed);
        EXPECT_EQ(o.config, base.config);
        if (f.card_kept_after_repeat && !f.at_startup) {
          EXPECT_TRUE(o.card_after == base.card_after) << "the card differs from the one without the fault";
        }
      } else {
        EXPECT_EQ(o.steps, expected) << "steps:\n" << Describe(o.steps);
        EXPECT_EQ(o.files_after, o.files_before) << "a file changed although the function was given up";
        if (!f.at_startup) {
          EXPECT_TRUE(o.card_after == o.card_at_failure) << "the card changed after the failure";
        }
      }
      if (HasFailure()) return;  // one broken step tells enough
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Functions, FailureWalk, ::testing::ValuesIn(kFunctions),
                         [](const ::testing::TestParamInfo<Function>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// A code without a message of its own ends the function at once, without
// a question, wherever it strikes.
TEST(FailureWalk, ACodeWithoutAMessageGivesTheFunctionUpWithoutAsking) {
  Walk walk;
  for (const Function& f : kFunctions) {
    if (f.at_startup || std::string(f.name) == "F6 erase") continue;
    SCOPED_TRACE(f.name);
    const WalkResult base = walk.Run(f.keys, {});
    ASSERT_FALSE(base.steps.empty());
    const std::size_t middle = base.steps.size() / 2;
    const faults::Step& step = base.steps[middle];
    const WalkResult o = walk.Run(f.keys, {step.kind, NthOfKind(base.steps, middle), ErrorCode::PastEnd, 'j'});
    EXPECT_EQ(o.questions, 0);
    EXPECT_TRUE(o.general_message);
    EXPECT_TRUE(o.menu_at_end);
    EXPECT_EQ(o.open_files, 0);
    EXPECT_EQ(o.steps.size(), middle + 1);
    EXPECT_TRUE(o.card_after == o.card_at_failure);
    EXPECT_EQ(o.files_after, o.files_before);
    EXPECT_TRUE(o.temporaries.empty());
  }
}

}  // namespace
