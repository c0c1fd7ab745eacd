// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer: the one way from the designer's logic to the outside
// world. Display page, keyboard, DOS-style files, the printer channel,
// speaker and clock. Every operation that can fail raises its error code
// through Raise(); the handler in force decides to repeat or to abandon, so
// callers never look at results themselves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace escp {
struct Raster;
}

namespace platform {

// ---------------------------------------------------------------- errors

enum class ErrorCode : int {
  None = 0,
  InvalidArgument = 5,
  OutOfMemory = 7,
  PrinterTimeout = 24,
  PaperOut = 27,
  OsFailure = 51,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIo = 57,
  DiskFull = 61,
  PastEnd = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  WriteProtected = 70,
  NotReady = 71,
  MediaError = 72,
  RenameAcrossDrives = 74,
  AccessDenied = 75,
  PathNotFound = 76,
};

enum class Outcome { Repeat, Abandon };
using ErrorHandlerFn = Outcome (*)(ErrorCode);

// Thrown when the handler abandons the running function; the main loop
// catches it and starts a new pass.
struct AbandonFunction {};
// Thrown to end the program with an exit status; main() catches it.
struct ProgramEnd {
  int status = 0;
};

void InstallErrorHandler(ErrorHandlerFn handler);
// Hands a failure to the handler in force. Returns when the failed
// operation is to be repeated; throws AbandonFunction otherwise. Before
// that the program reports the failure, with what it was about, as one
// line on standard error and in WORKDIR/zimbelo.log (ReportFailures):
//   zimbelo: <operation> <DOS path> (<host path>): <reason> (code N)
// (a program beside the designer puts its own name first).
void Raise(ErrorCode code);

// What a raised code is about. The platform's operations open a scope with
// the operation and the DOS path, add the host path once it is known and
// the host's reason (errno text or CUPS status) where it fails.
struct Failure {
  ErrorCode code = ErrorCode::None;
  std::string operation;  // "open", "save", "print to" ...
  std::string dos_path;
  std::string host_path;
  std::string reason;
};
struct FailureScope {
  FailureScope(std::string operation, std::string dos_path = {}, std::string host_path = {});
  ~FailureScope();
  FailureScope(const FailureScope&) = delete;
  FailureScope& operator=(const FailureScope&) = delete;
};
// For the innermost scope: where the operation works on the host.
void NoteHostPath(std::string host_path);
// The host's words for the failure raised next.
void NoteReason(std::string reason);
// The last failure raised, as reported.
const Failure& LastFailure();
// The line reported for a failure (without the line end).
std::string FailureLine(const Failure& failure);

// The language the designer speaks ("de" or "en"): --lang when given, else the
// first of LC_ALL, LC_MESSAGES and LANG that is set (English for "en...",
// German for everything else, C and POSIX included), else German.
std::string MessageLanguage();
void ChooseMessageLanguage(const std::optional<std::string>& requested);

// Runs one operation until it succeeds or the handler abandons it.
template <class Op>
void Attempt(Op&& op) {
  for (;;) {
    const ErrorCode code = op();
    if (code == ErrorCode::None) return;
    Raise(code);
  }
}

// ---------------------------------------------------------------- display

constexpr int kPageWidth = 720;
constexpr int kPageHeight = 348;
constexpr int kPageBytes = 32768;
using PageMemory = std::array<std::uint8_t, kPageBytes>;

// The page memory: the byte image that every drawing operation works on.
PageMemory& Page();
// Selects the graphics page (clears it); raises when no display exists.
void SelectGraphicsPage();
// Back to the display state from before the program started.
void RestoreVideoMode();
// Writes one line on the text screen (the terminal the program runs in).
void TextScreenLine(const std::string& text);

// ---------------------------------------------------------------- keyboard

// A key as the keyboard hands it over: empty (no key), one character, or a
// zero byte followed by the scan code of an extended key.
using KeyPress = std::string;

KeyPress ReadKeyNow();   // never waits
bool KeyWaiting();       // never takes a key (a pointer event waiting is none)
KeyPress WaitKey();      // waits for one key
void DropTypedAhead();   // throws away the keys waiting in the buffer

// ---------------------------------------------------------------- pointer

// The mouse on the page, in page pixels (x 0..719, y 0..347). Pointer
// events wait in the keyboard buffer among the keys, in the order they
// came; when one is read, the reader in force turns it into the keys a
// user could have typed there, and those are read one by one before
// anything after them. A read that finds a pointer event giving no key
// finds no key.
enum class PointerAction { Move, Press, Release, WheelUp, WheelDown };
enum class PointerButton { None, Left, Right };
struct PointerEvent {
  PointerAction action = PointerAction::Move;
  int x = 0, y = 0;
  // Pressed or released; with Move, the button held (Left: a drag).
  PointerButton button = PointerButton::None;
  bool operator==(const PointerEvent&) const = default;
};
// What the screen reading the keyboard makes of a pointer event. It may
// also act itself (a picture follows the pointer), as its keys would.
using PointerReader = std::function<std::vector<KeyPress>(const PointerEvent&)>;
// Puts a reader in force and returns the one before. Without one (the
// empty reader) pointer events give nothing.
PointerReader UsePointerReader(PointerReader reader);

// ---------------------------------------------------------------- speaker and clock

void Beep();                 // 800 Hz for a quarter of a second
void Pause(double seconds);  // the display stays alive meanwhile
// Pause(seconds) and then, where the page is shown as it happens, on until
// a key, a pointer event or the close button comes: for a loop that shows
// the same page at each of its pauses until the user moves it on (a cursor
// drawn only around the pause). Headless, and while a key script feeds the
// keys, it is Pause(seconds).
void PauseUntilInput(double seconds);
double Now();                // seconds since start (virtual when headless)

// ---------------------------------------------------------------- files

enum class FileMode { Input, Output, Binary };
constexpr int kFileNumber = 1;

// Opens a DOS file name ("a:\bilder\bild1.shp") under a file number.
// Output writes to a new file that replaces the old one only when it is
// closed, so an abandoned write never damages what was there.
void OpenFile(const std::string& dos_name, FileMode mode, int number = kFileNumber);
void CloseFile(int number = kFileNumber);
// Closes a file whose content is refused and raises code, the report
// naming the file (its DOS name and host path).
void RefuseFile(ErrorCode code, int number = kFileNumber);
// Closes every open file; unfinished writes are thrown away.
void CloseAllFiles();
int OpenFileCount();
// Reads one item of a text file: leading blanks skipped; a quoted item runs
// to the next quote; otherwise up to a comma or line end; at most 255
// characters. Raises PastEnd when the file is already at its end.
std::string ReadItem(int number = kFileNumber);
// True when no character is left or the next one is Ctrl-Z.
bool AtEnd(int number = kFileNumber);
void WriteLine(const std::string& text, int number = kFileNumber);  // adds CR LF
void WriteBytes(std::span<const std::uint8_t> bytes, int number = kFileNumber);
std::int64_t FileSize(int number = kFileNumber);
// Reads dest.size() bytes from position pos (0-based). The bytes present
// are stored; reading past the end then raises PastEnd.
void ReadBytesAt(std::int64_t pos, std::span<std::uint8_t> dest, int number = kFileNumber);
// True when the DOS name names an existing file.
bool FileExists(const std::string& dos_name);
// True when the file's name is that of a file of the starter disk (found
// beside the program): a file the designer's picture editor never writes.
bool IsStarterFile(const std::string& dos_name);
// Writes the listing of the files in dos_dir that match pattern ("*.shp")
// into dos_dir + listing_name, in the fixed layout of a directory listing.
void WriteListing(const std::string& dos_dir, const std::string& pattern,
                  const std::string& listing_name);
// How many files in dos_dir match pattern as a listing counts them (a
// listing shows at most 35 of them).
int CountListable(const std::string& dos_dir, const std::string& pattern);

// ---------------------------------------------------------------- kept history

// The card's undo history is kept in the workspace between runs, in one
// file beside config.zmb (kKeptHistoryName), unless the run was started
// without it (--no-history). Nothing here raises: a history that cannot be
// kept costs the user no dialogue, only one line on standard error.
inline constexpr const char* kKeptHistoryName = "history.zmb";
// A kept history larger than this is no history this program wrote.
inline constexpr std::int64_t kMaxKeptHistoryBytes = std::int64_t(4) << 20;

// Whether this run keeps the history.
bool KeepsHistory();
// The kept bytes; false when there are none to read (keeping is off, no
// file). A file that is no regular file, or larger than the bound, or that
// cannot be read, is reported as KeptHistoryUnusable does and gives false.
bool ReadKeptHistory(std::string& bytes);
// Replaces the kept history with bytes (temporary file and rename, so the
// file is always one writer's whole history). The first failure of a run
// is reported on standard error; the run goes on.
void StoreKeptHistory(std::span<const std::uint8_t> bytes);
// Reports that the kept history was not used, and why, on standard error.
void KeptHistoryUnusable(const std::string& why);

// ---------------------------------------------------------------- printer

// The printer a run's bytes are written for. A preview: target draws the
// run as that printer would print it.
enum class PrinterPins { Nine, TwentyFour };
// The paper a run is printed on: single sheets (A4), or continuous fanfold
// paper of 12-inch sheets whose perforations the run crosses.
enum class PrinterPaper { Sheets, Fanfold };

// Printer runs: a run is opened before its first piece and closed after its
// last; a piece is sent whole and the printer checked after it.
void BeginPrintRun(PrinterPins pins, PrinterPaper paper = PrinterPaper::Sheets);
void SendPiece(std::span<const std::uint8_t> piece);
void EndPrintRun();
// Ends a run that was abandoned halfway.
void AbandonPrintRun();
// Page 1 of the last run that went to a preview: target, reduced for the
// work area, when the front end shows previews (a headless one never
// does); false when there is nothing to show.
bool PrintPreviewToShow(escp::Raster& reduced);
// Where that run was written: the preview folder and the run's number NNNN
// (0 when no run went to a preview yet).
// Host text (UTF-8: a path, a printer target) as the page shows it, in
// code page 437: a character the code page lacks, a control character or
// a byte that is not UTF-8 becomes '?'.
std::string HostTextForPage(std::string_view utf8);

struct PreviewPlace {
  std::string folder;
  int number = 0;
};
PreviewPlace LastPreviewPlace();

// Sheets the program draws itself (several postcards on one sheet), for
// targets that print whole pictures: pdf:, the preview, a print queue that
// is no dot-matrix printer's. A dot-matrix target takes ESC/P bytes only.
bool TargetTakesDrawnSheets();
// The strips along the sheet's edges the target cannot print in, in mm:
// a print queue's media margins, else the host setup's sheet margin.
struct SheetMargins {
  double left = 0, top = 0, right = 0, bottom = 0;
};
SheetMargins TargetSheetMargins();
// The sheets (A4, at dpi) as one print run: the PDF file, one PDF job, or
// the preview's NNNN.pdf and NNNN-P.png.
void PrintDrawnSheets(std::span<const escp::Raster> sheets, int dpi);

}  // namespace platform
