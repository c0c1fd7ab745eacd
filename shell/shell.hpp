// The application shell: start-up, the main loop and menu, the keyboard
// codes every function reads, and the central error handling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace shell {

// ---------------------------------------------------------------- keys

// KeyCode values: 0 no key (or a plain key other than Esc and Enter),
// 1 Esc, 2 Enter, else the scan code of an extended key.
namespace key {
constexpr int None = 0;
constexpr int Esc = 1;
constexpr int Enter = 2;
constexpr int F1 = 59;
constexpr int F10 = 68;
constexpr int Up = 72;
constexpr int Down = 80;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int PageUp = 73;
constexpr int PageDown = 81;
constexpr int F11 = 133;
}  // namespace key

// Plain keys the main menu acts on besides the function keys.
constexpr char kCtrlY = 25;  // redo
constexpr char kCtrlZ = 26;  // undo

// The code of the last key read, shared by all keyboard loops.
int& KeyCode();
int PollKey();
int PollLatestKey();

// ---------------------------------------------------------------- menu

void MainMenu();
void ExitConfirm();
// The exit question asked when the window is closed: it keeps the page,
// the text cursor and the shared arrays as they were.
void CloseQuestion();

// The help page (F11 or "?" in the main menu); any key but PgUp and PgDn
// ends it, and the page is then exactly as before.
void HelpScreen();

// ---------------------------------------------------------------- undo

// The card area as a BitBlock.
using CardImage = std::vector<std::uint8_t>;
constexpr std::size_t kCardHistorySteps = 100;

CardImage TakeCard();
// After a function: when the card is no longer `before`, that image becomes
// the newest undo step and the redo steps are dropped.
void NoteCardChange(CardImage before);
// Put the card back one step, or forward again; false when there is none.
bool UndoCardChange();
bool RedoCardChange();
void ForgetCardHistory();
// What the kept steps take, in bytes.
std::size_t CardHistoryBytes();

// ---------------------------------------------------------------- errors

// The line the error handler shows after its message.
std::string& ErrorHint();
platform::Outcome ErrorHandler(platform::ErrorCode code);
platform::Outcome StartupCheck(platform::ErrorCode code);
// The message ErrorHandler prints for a code (24 characters).
std::string ErrorMessage(platform::ErrorCode code);
// Whether the code asks the user to repeat or give up.
bool AsksToRepeat(platform::ErrorCode code);

// ---------------------------------------------------------------- run

// Start-up and the main loop; ends only by throwing platform::ProgramEnd.
[[noreturn]] void Run();

// ---------------------------------------------------------------- version screen

void VersionScreen();

}  // namespace shell
