// SPDX-License-Identifier: GPL-3.0-or-later
// What a front end (window or headless) plugs into the platform layer, and
// what main() sets up before the designer starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/host_places.hpp"
#include "platform/key_script.hpp"
#include "platform/platform.hpp"

namespace platform {

enum class Tint { White, Amber, Green, Paper };
// How the dots look when a run goes to an ordinary printer or a PDF: round
// as the dot-matrix printer strikes them, or joined into crisp square pixels.
enum class PrintLook { Dots, Crisp };

// The largest scale (window pixels per page pixel across) a window takes.
constexpr int kMaxScale = 16;
// Picture rows per page row for a whole-pixel picture of the page (a PNG
// dump) at a scale across: Hercules pixels are about 1.5 times as tall as
// wide (1x2, 2x3, 3x5, 4x6 ...).
constexpr int ScaleDown(int scale_across) { return (3 * scale_across + 1) / 2; }
// The page as a window or the browser shows it: 720 x 348 page pixels,
// each 1.5 times as tall as wide, so 720 : 522.
constexpr int kShownPageHeight = kPageHeight * 3 / 2;
// A window asked for with --size: at least this, at most kMaxWindowSide.
constexpr int kMinWindowSide = 100;
constexpr int kMaxWindowSide = 16384;

// How the window front end shows the page.
struct WindowOptions {
  int width = 2 * kPageWidth;  // the first window's size, in window pixels
  int height = 2 * kShownPageHeight;
  Tint tint = Tint::White;
  bool fullscreen = false;
  // Instead of the size above, the largest window of the page's shape
  // that fits the desktop's usable area, frame included.
  bool fit_screen = false;
};


struct Frontend {
  // Opens the display; false when there is none.
  bool (*open_display)() = nullptr;
  void (*close_display)() = nullptr;
  // Handles pending events (keys go to PushKey, a close request to
  // RequestClose), shows the page when it has changed, and, when may_wait
  // is set and nothing happened, waits up to wait_ms for the next event.
  void (*pump)(bool may_wait, int wait_ms) = nullptr;
  // Starts a tone of 800 Hz lasting a quarter of a second.
  void (*beep)() = nullptr;
  // Pauses take real time (false: a virtual clock, no real waiting).
  bool realtime = true;
  // After a print run to a preview: target, the run's first page is shown
  // in the work area until a key is pressed (a window does; headless runs
  // and their key scripts never see it).
  bool shows_previews = false;
  // Where the files are, in the words of a front end that keeps them where
  // the user opens no folders (the browser): the lines of the help's page of
  // places for the search paths given, and the two lines under a shown print
  // run. Null: the host's folders are named.
  std::vector<std::string> (*places_page)(const std::vector<SearchPathPlace>& paths) = nullptr;
  std::vector<std::string> (*run_place)(int number) = nullptr;
};

void UseFrontend(const Frontend& frontend);
const Frontend& CurrentFrontend();

// The keyboard buffer holds at most this many waiting keys, like the PC's
// (sixteen places, one always free); a key typed when it is full is
// dropped, so a held key never queues more work than that.
constexpr std::size_t kKeyBufferSize = 15;
// A typed key into the buffer; false when the buffer was full and the key
// is lost.
bool PushKey(const KeyPress& key);
void ClearKeyBuffer();
// A pointer event into the buffer; false when it is lost (no reader in
// force, or kPointerBufferSize events wait already). A move right after
// a move of the same button replaces it: only where the pointer went
// matters.
constexpr std::size_t kPointerBufferSize = 64;
bool PushPointer(const PointerEvent& event);
// Keys from a script enter the buffer one (or one group) at a time, only
// when the program reads the keyboard and finds the buffer empty; a group
// brings at most its first kScriptGroupKeys keys.
constexpr std::size_t kScriptGroupKeys = 16;
void UseKeyScript(KeyScript script);
// Headless: when the script is used up, the next keyboard read ends the
// program with status 0.
void EndWhenScriptDone(bool end);

// A close request from the window: the designer asks the exit question at
// its next keyboard read or pause, wherever it stands.
void RequestClose();
using CloseHook = void (*)();
void SetCloseHook(CloseHook hook);

std::uint64_t BeepCount();
// How often the program has read the keyboard and found the buffer empty,
// which is when a key script gives its next key: a front end that is fed
// keys from outside (the browser test) types its next key only after that.
std::uint64_t EmptyKeyboardReads();

// Where the DOS world lives on the host.
struct HostSetup {
  std::filesystem::path workdir{};                  // the current directory
  std::map<char, std::filesystem::path> drives{};   // upper-case letter -> folder
  std::string printer = "";                         // a printer target: "preview:DIR", "file:PATH"...
  PrintLook look = PrintLook::Dots;                 // for pdf: and PDF queues
  bool preview_strip = false;                       // a preview of fanfold paper as one long page
  bool keep_history = false;                        // the card's history in WORKDIR/history.zmb
  double sheet_margin_mm = 5.0;                     // unprintable edge of pdf: and preview sheets
};
void UseHostSetup(const HostSetup& setup);
const HostSetup& CurrentHostSetup();

// Every raised failure as one line on standard error and appended to
// log_file (when not empty), which is kept below 1 MB: a longer log becomes
// log_file.1. Off until the program's start turns it on. The line begins
// with the program's name: the designer's, or that of a program beside it
// that prints through the same platform.
constexpr const char* kFailureLogName = "zimbelo.log";
void ReportFailures(bool on, const std::filesystem::path& log_file = {}, const std::string& program = "zimbelo");
// One line (without its line end) as a failure is reported: on standard
// error and in the log, when reporting is on.
void ReportLine(const std::string& line);


// Colours of lit and dark pixels for each tint, as 0xAARRGGBB.
struct Palette {
  std::uint32_t dark;
  std::uint32_t lit;
};
Palette PaletteFor(Tint tint);
// One 32-bit pixel per page pixel, 720 x 348, rows top to bottom.
void PageToPixels(const PageMemory& page, Palette palette, std::uint32_t* out);

// Writes the page as a binary PBM (.pbm) or as the picture the window
// shows (.png, scaled scale_x by scale_y), through the one safe writer;
// false on failure, with the host's reason when reason is given.
bool WritePageImage(const std::filesystem::path& file, const PageMemory& page, Tint tint, int scale_x,
                    int scale_y, std::string* reason = nullptr);

}  // namespace platform
