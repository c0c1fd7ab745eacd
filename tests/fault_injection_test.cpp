// Failure paths of every function, walked step by step: the designer runs
// in-process on a small workspace of its own, the test switch of the
// platform layer fails one file, listing or printer step at a time, and
// the error question is answered "j" or "n". "j" must repeat exactly the
// failed step and go on as if nothing had happened; "n" must return to the
// main loop with the card as it was; neither may leave a file open, a file
// half written or a temporary file behind.
//
// Then real faults where the machine allows them: a full disk while the
// configuration and a card are saved, a read-only drive that is browsed,
// and a printer device that goes away in the middle of a print run.
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "config/config.hpp"
#include "platform/fault_injection.hpp"
#include "platform/printer_channel.hpp"
#include "shell/shell.hpp"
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

// A frame file: a shape file of one 280 x 344 block, a border of its own
// with a pattern inside, so that the frame put on the card shows.
std::string FrameFileBytes() {
  constexpr int kWidth = 280, kHeight = 344, kRow = kWidth / 8;
  std::string block = {char(kWidth & 0xFF), char(kWidth >> 8), char(kHeight & 0xFF), char(kHeight >> 8)};
  for (int y = 0; y < kHeight; ++y) {
    for (int i = 0; i < kRow; ++i) {
      const bool edge = y < 4 || y >= kHeight - 4 || i == 0 || i == kRow - 1;
      block += edge ? char(0xFF) : char((y * 11 + i * 5) % 9 == 0 ? 0x18 : 0);
    }
  }
  const std::size_t n = block.size();
  return std::string{char(0xFD), 0, 0, 0, 0, char(n & 0xFF), char(n >> 8)} + block + char(0x1A);
}

// config.zmb, 17 pictures (two pages), two fonts with all their files, a
// card and a postcard, a frame, the marker files.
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
  WriteFile(dir / "a" / "rand" / "kante.rnd", FrameFileBytes());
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
  // Real faults: what to do before the answer (make room on the disk...),
  // and the messages to look out for.
  std::function<void()> before_answer = nullptr;
  std::vector<std::string> messages = {};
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
  std::vector<std::string> messages;  // of Fault::messages, as they showed
};

// Runs the designer on a fresh copy of the fixture with the keys. The
// start-up fault is armed before the configuration is read; any other
// when the main menu first reads the keyboard, where the card area is
// painted with a pattern.
class Walk {
 public:
  Walk() {
    MakeFixture(fixture_.path / "ws");
    UseStandIn();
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
    return RunOn(ws, keys, fault, at_startup);
  }

  // The same on a workspace of the caller's; with a printer target, the
  // bytes go there instead of to the stand-in printer.
  WalkResult RunOn(const fs::path& ws, const std::string& keys, const Fault& fault, bool at_startup = false,
                   const std::string& printer = "") {
    testing_support::ResetPlatform();
    platform::HostSetup setup;
    setup.workdir = ws;
    setup.printer = printer;
    platform::UseHostSetup(setup);
    printed_.clear();
    if (!printer.empty()) platform::UsePrinterDouble(nullptr);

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
      for (const std::string& m : fault.messages) {
        if ((out.messages.empty() || out.messages.back() != m) && Shows(22, 48, m)) out.messages.push_back(m);
      }
      if (QuestionShown() && !answered) {
        ++out.questions;
        answered = true;  // the handler clears the work area after the answer
        if (fault.before_answer) fault.before_answer();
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
    for (int i = 1; i <= screen::kConfigEntryCount; ++i) out.config[std::size_t(i)] = screen::ConfigEntry(i);
    platform::CloseAllFiles();
    if (!printer.empty()) UseStandIn();
    return out;
  }

 private:
  void UseStandIn() {
    platform::UsePrinterDouble([this](std::span<const std::uint8_t> piece) {
      printed_.append(piece.begin(), piece.end());
      return ErrorCode::None;
    });
  }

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
// disk for writes; for the nth printer step, by turns a printer that
// reports an error, does not answer or is out of paper.
ErrorCode AskingCode(const faults::Step& step, int nth) {
  if (step.kind == faults::Kind::Printer) {
    constexpr ErrorCode kPrinterCodes[] = {ErrorCode::DeviceIo, ErrorCode::PrinterTimeout, ErrorCode::PaperOut};
    return kPrinterCodes[nth % 3];
  }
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
};

void PrintTo(const Function& f, std::ostream* os) { *os << f.name; }

const Function kFunctions[] = {
    {"start-up", "", true},
    {"F1 frame", "F1 CR CR ESC"},
    {"F2 pictures", "F2 CR PGDN PGUP DOWN*4 RIGHT*2 CR n n RIGHT*2 CR ESC ESC"},
    {"F3 lettering", "F3 RIGHT CR \"Ab\" BS \"c\" CR RIGHT CR ESC ESC"},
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

  // A print run sends hundreds of pieces, all by the same step: the first
  // and the last few, and an even spread between, stand for them all.
  int pieces = 0;
  for (const auto& step : base.steps) pieces += step.kind == faults::Kind::Printer;
  const int stride = std::max(1, pieces / 40);
  for (std::size_t i = 0; i < base.steps.size(); ++i) {
    const faults::Step& step = base.steps[i];
    if (step.kind == faults::Kind::Printer) {
      const int n = NthOfKind(base.steps, i);
      if (n > 5 && n <= pieces - 5 && n % stride != 0) continue;
    }
    const ErrorCode code = AskingCode(step, NthOfKind(base.steps, i));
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
        if (!f.at_startup) {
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

// ---------------------------------------------------------------- real faults

// A small disk of the test's own: a memory file system of `bytes` mounted
// at the folder where the machine allows it (root with the right to
// mount); elsewhere the folder stays as it is and every file the test
// process and its children write is limited to `bytes` (RLIMIT_FSIZE),
// which a write sees as a full disk just the same. Only the mounted disk
// can be made read-only.
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, std::size_t bytes) : at_(at), bytes_(bytes) {
    fs::create_directories(at_);
    mounted_ = ::mount("zimbelo-test", at_.c_str(), "tmpfs", 0, Options(bytes_).c_str()) == 0;
    if (!mounted_) {
      ::getrlimit(RLIMIT_FSIZE, &old_limit_);
      old_signal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      Limit(bytes_);
    }
  }
  ~SmallDisk() {
    if (mounted_) {
      ::umount2(at_.c_str(), MNT_DETACH);
    } else {
      ::setrlimit(RLIMIT_FSIZE, &old_limit_);
      std::signal(SIGXFSZ, old_signal_);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  bool ReadOnly(bool read_only) {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | (read_only ? MS_RDONLY : 0), Options(bytes_).c_str()) == 0;
  }
  // No room at all; Free() gives the room back.
  void Fill() {
    if (!mounted_) return Limit(0);
    const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  void Free() {
    if (!mounted_) return Limit(bytes_);
    fs::remove(at_ / "filler");
  }
  // Room for everything (while the error question waits, say).
  void Grow() {
    if (!mounted_) return Limit(old_limit_.rlim_cur);
    ASSERT_EQ(::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT, Options(64 << 20).c_str()), 0);
  }

 private:
  static std::string Options(std::size_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0755"; }
  void Limit(rlim_t bytes) {
    rlimit limit = old_limit_;
    limit.rlim_cur = std::min(bytes, old_limit_.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }

  fs::path at_;
  std::size_t bytes_;
  bool mounted_ = false;
  rlimit old_limit_{};
  void (*old_signal_)(int) = SIG_DFL;
};

const std::string kDiskFull = "   Diskette ist voll !  ";
const std::string kWriteProtected = "Schreibschutz entfernen!";
const std::string kPrinterNotReady = " Drucker nicht bereit ! ";

TEST(RealFaults, AFullDiskKeepsTheOldConfigurationAndTheOldCard) {
  TempDir dir;
  SmallDisk disk(dir.path / "disk", 256 * 1024);
  const fs::path ws = dir.path / "disk" / "ws";
  MakeFixture(ws);
  disk.Fill();
  const std::string config_before = testing_support::ReadFile(ws / "config.zmb");
  const std::string card_before = testing_support::ReadFile(ws / "a" / "karten" / "GEBURT.eps");
  Walk walk;

  const WalkResult settings = walk.RunOn(ws, "F9 \"a:\\\\bilder\" CR CR CR CR 2", {.answer = 'n', .messages = {kDiskFull}});
  EXPECT_EQ(settings.messages, std::vector<std::string>{kDiskFull});
  EXPECT_EQ(settings.questions, 1);
  EXPECT_TRUE(settings.menu_at_end);
  EXPECT_EQ(settings.open_files, 0);
  EXPECT_EQ(testing_support::ReadFile(ws / "config.zmb"), config_before);

  const WalkResult card = walk.RunOn(ws, "F5 \"geburt\" CR j", {.answer = 'n', .messages = {kDiskFull}});
  EXPECT_EQ(card.messages, std::vector<std::string>{kDiskFull});
  EXPECT_TRUE(card.menu_at_end);
  EXPECT_EQ(testing_support::ReadFile(ws / "a" / "karten" / "GEBURT.eps"), card_before);
  EXPECT_TRUE(TemporaryFiles(ws).empty());

  // Room made while the question waits: "j" writes the card after all.
  const WalkResult again = walk.RunOn(ws, "F5 \"geburt\" CR j", {.answer = 'j', .before_answer = [&] { disk.Free(); }});
  EXPECT_EQ(again.questions, 1);
  EXPECT_TRUE(again.menu_at_end);
  const std::string saved = testing_support::ReadFile(ws / "a" / "karten" / "GEBURT.eps");
  EXPECT_EQ(saved.size(), 7u + testing_support::kCardDataBytes + 1);
  EXPECT_NE(saved, card_before);
  EXPECT_TRUE(TemporaryFiles(ws).empty());
}

TEST(RealFaults, AReadOnlyDriveIsBrowsedWithoutAQuestion) {
  TempDir dir;
  SmallDisk disk(dir.path / "disk", 1 << 20);
  const bool root = ::geteuid() == 0;
  if (root && !disk.Mounted()) GTEST_SKIP() << "root ignores folder permissions, and no file system can be mounted";
  const fs::path ws = (disk.Mounted() ? dir.path / "disk" : dir.path) / "ws";
  MakeFixture(ws);
  const fs::path pictures = ws / "a" / "bilder";
  if (disk.Mounted()) {
    ASSERT_TRUE(disk.ReadOnly(true));
  } else {
    fs::permissions(pictures, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const char* cache_before = std::getenv("XDG_CACHE_HOME");
  const std::string saved_cache = cache_before ? cache_before : "";
  ::setenv("XDG_CACHE_HOME", (dir.path / "cache").c_str(), 1);
  Walk walk;
  const WalkResult run = walk.RunOn(ws, "F2 ESC", {.messages = {kWriteProtected}});
  if (cache_before) {
    ::setenv("XDG_CACHE_HOME", saved_cache.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
  if (disk.Mounted()) {
    ASSERT_TRUE(disk.ReadOnly(false));
  } else {
    fs::permissions(pictures, fs::perms::owner_all);
  }
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(run.questions, 0);
  EXPECT_TRUE(run.menu_at_end);
  EXPECT_FALSE(fs::exists(pictures / "bild.dir"));
  EXPECT_EQ(screen::Shared().PictureNames[1], "BLUMEN  ");
  EXPECT_TRUE(TemporaryFiles(ws).empty());
}

// Where each piece of a print run begins in its stream, and its end.
std::vector<std::size_t> PieceStarts(const WalkResult& run) {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const faults::Step& step : run.steps) {
    if (step.kind != faults::Kind::Printer) continue;
    starts.push_back(at);
    at += std::stoul(step.what.substr(step.what.find(' ') + 1));
  }
  EXPECT_EQ(at, run.printed.size());
  starts.push_back(at);
  return starts;
}

// The names in a folder, temporary files included.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const char kPrintKeys[] = "F7 F1 \"2\" CR";

// A print run to a printer file on a disk that fills up: at the question
// the file ends with the last whole piece, and after room is made "j"
// sends the failed piece, so that the file holds the run exactly once.
TEST(RealFaults, APrinterFileOnAFullDiskKeepsWholePiecesAndTheRepeatFollowsOnce) {
  Walk walk;
  const WalkResult base = walk.Run(kPrintKeys, {});
  ASSERT_GT(base.printed.size(), 150000u);
  const std::vector<std::size_t> piece_starts = PieceStarts(base);
  TempDir dir;
  MakeFixture(dir.path / "ws");
  SmallDisk disk(dir.path / "disk", 96 * 1024);
  const fs::path file = dir.path / "disk" / "lpt1.prn";
  std::string at_question;
  const WalkResult o = walk.RunOn(dir.path / "ws", kPrintKeys,
                                  {.answer = 'j',
                                   .before_answer = [&] {
                                     at_question = testing_support::ReadFile(file);
                                     disk.Grow();
                                   },
                                   .messages = {kPrinterNotReady}},
                                  false, "file:" + file.string());
  EXPECT_EQ(o.messages, std::vector<std::string>{kPrinterNotReady});
  EXPECT_EQ(o.questions, 1);
  EXPECT_TRUE(o.menu_at_end);
  EXPECT_GT(at_question.size(), 0u);
  EXPECT_TRUE(std::find(piece_starts.begin(), piece_starts.end(), at_question.size()) != piece_starts.end())
      << "the file ends inside a piece, at byte " << at_question.size();
  EXPECT_EQ(base.printed.compare(0, at_question.size(), at_question), 0);
  EXPECT_TRUE(testing_support::ReadFile(file) == base.printed) << "the file differs from the run";
}

// The print preview on a full disk: nothing of the run stays while the
// question waits or after "n"; after room is made "j" writes the whole
// preview under the first number.
TEST(RealFaults, APreviewOnAFullDiskLeavesNothingAndTheRepeatWritesItWhole) {
  Walk walk;
  const WalkResult base = walk.Run(kPrintKeys, {});
  TempDir dir;
  MakeFixture(dir.path / "ws");
  SmallDisk disk(dir.path / "disk", 96 * 1024);
  const fs::path druck = dir.path / "disk" / "druck";
  for (const char answer : {'n', 'j'}) {
    SCOPED_TRACE(std::string("answered ") + answer);
    std::vector<std::string> at_question = {"not asked"};
    const WalkResult o = walk.RunOn(dir.path / "ws", kPrintKeys,
                                    {.answer = answer,
                                     .before_answer = [&] {
                                       at_question = Names(druck);
                                       if (answer == 'j') disk.Grow();
                                     },
                                     .messages = {kPrinterNotReady}},
                                    false, "preview:" + druck.string());
    EXPECT_EQ(o.messages, std::vector<std::string>{kPrinterNotReady});
    EXPECT_EQ(o.questions, 1);
    EXPECT_TRUE(o.menu_at_end);
    EXPECT_EQ(at_question, std::vector<std::string>{});
    if (answer == 'n') {
      EXPECT_EQ(Names(druck), std::vector<std::string>{});
    } else {
      EXPECT_EQ(Names(druck), (std::vector<std::string>{"0001-1.png", "0001.pdf", "0001.prn"}));
      EXPECT_TRUE(testing_support::ReadFile(druck / "0001.prn") == base.printed);
    }
  }
}

// The descriptors the test program holds.
int OpenDescriptors() {
  return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Reads a printer FIFO from fd until `stop_after` bytes came (then hangs
// up, as a printer switched off) or the writer closed it.
void ReadPrinter(int fd, std::size_t stop_after, std::string& got) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool any = false;
  while (std::chrono::steady_clock::now() < deadline && got.size() < stop_after) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 50);
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, std::size_t(n));
      any = true;
    } else if (n == 0 && any) {
      break;  // the writer has closed
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ::close(fd);
}

TEST(RealFaults, APrinterThatGoesAwayMidRunAsksAndTheRepeatedPieceReachesTheNextOne) {
  TempDir dir;
  const fs::path fifo = dir.path / "lp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Walk walk;
  const std::string keys = kPrintKeys;
  const WalkResult base = walk.Run(keys, {});
  ASSERT_GT(base.printed.size(), 20000u);
  const std::vector<std::size_t> piece_starts = PieceStarts(base);

  for (const char answer : {'j', 'n'}) {
    SCOPED_TRACE(std::string("answered ") + answer);
    const int descriptors = OpenDescriptors();
    TempDir run;
    const fs::path ws = run.path / "ws";
    MakeFixture(ws);
    std::string first, second;
    const int first_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(first_fd, 0);
    std::thread first_printer(ReadPrinter, first_fd, std::size_t(3000), std::ref(first));
    std::thread second_printer;
    const auto switch_on_again = [&] {
      if (answer != 'j') return;
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd >= 0) second_printer = std::thread(ReadPrinter, fd, std::string::npos, std::ref(second));
    };
    const WalkResult o = walk.RunOn(ws, keys, {.answer = answer, .before_answer = switch_on_again,
                                               .messages = {kPrinterNotReady}}, false, "device:" + fifo.string());
    first_printer.join();
    if (second_printer.joinable()) second_printer.join();
    EXPECT_EQ(o.messages, std::vector<std::string>{kPrinterNotReady});
    EXPECT_EQ(o.questions, 1);
    EXPECT_TRUE(o.menu_at_end);
    EXPECT_EQ(o.open_files, 0);
    EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor of the printer stayed open";
    EXPECT_EQ(base.printed.compare(0, first.size(), first), 0) << "the first printer got other bytes";
    if (answer == 'j') {
      // The rest of the run, from the first byte of the piece that failed.
      ASSERT_FALSE(second.empty());
      const std::size_t from = base.printed.size() - second.size();
      EXPECT_EQ(base.printed.substr(from), second);
      EXPECT_TRUE(std::find(piece_starts.begin(), piece_starts.end(), from) != piece_starts.end())
          << "the bytes after the failure do not start with a piece";
    }
  }
}

}  // namespace
