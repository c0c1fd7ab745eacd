// The ui layer: what every function reads and shows beside the page — the
// keyboard codes and their polling, and the central error handling with
// its hint line. The chief header of the ui layer: every file of the layers
// above the platform includes it, and with it screen/forbidden.hpp.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "screen/forbidden.hpp"

namespace screen {

// ---------------------------------------------------------------- keys

// KeyCode values: 0 no key (or a plain key other than Esc and Enter),
// 1 Esc, 2 Enter, else the scan code of an extended key.
namespace key {
constexpr int None = 0;
constexpr int Esc = 1;
constexpr int Enter = 2;
constexpr int F1 = 59;
constexpr int F10 = 68;
constexpr int F11 = 133;  // as a PC BIOS reports it
constexpr int F12 = 134;
constexpr int Home = 71;
constexpr int End = 79;
constexpr int Delete = 83;
constexpr int Up = 72;
constexpr int Down = 80;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int PageUp = 73;
constexpr int PageDown = 81;
}  // namespace key

// The code of the last key read, shared by all keyboard loops.
int& KeyCode();
// The KeyCode of a key as the keyboard hands it over.
int KeyCodeOf(const platform::KeyPress& k);
int PollKey();
int PollLatestKey();

// ---------------------------------------------------------------- errors

// The line the error handler shows after its message.
std::string& ErrorHint();
// The hints of the file steps. The font hints and the card hints are
// spelt in two ways each, one for the listing and one for the files: the
// screens show them so.
constexpr char kPictureDiskHint[] = "Bilder Disc einlegen !";
constexpr char kFontListHint[] = "Schrift Disc einlegen !";
constexpr char kFontFileHint[] = "Schrift Disc einlegen!";
constexpr char kCardListHint[] = "Ablage Disc einlegen !";
constexpr char kCardFileHint[] = "Ablage Disk einlegen !";
constexpr char kFrameDiskHint[] = "Rand Disc einlegen !";

// A "j" or "J" answer to a question (one key), "n" or "N" for no; in another
// language its own keys (screen/catalogue.hpp).
bool IsYes(const platform::KeyPress& key);
bool IsNo(const platform::KeyPress& key);
platform::Outcome ErrorHandler(platform::ErrorCode code);
platform::Outcome StartupCheck(platform::ErrorCode code);
// The message ErrorHandler prints for a code (24 characters).
std::string ErrorMessage(platform::ErrorCode code);
// Whether the code asks the user to repeat or give up.
bool AsksToRepeat(platform::ErrorCode code);

// ---------------------------------------------------------------- card steps

// A function that makes several things on the card in one visit (pictures,
// lettering lines, frames, erase strokes, drawing tools) marks the end of
// each; each becomes an undo step of its own (screen/card_history.hpp).
void CardStepDone();

}  // namespace screen
