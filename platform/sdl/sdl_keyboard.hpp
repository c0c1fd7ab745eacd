// SPDX-License-Identifier: GPL-3.0-or-later
// Turns SDL keyboard and text events into the keys of a PC keyboard: code
// page 437 characters, control codes, and a zero byte plus scan code for the
// extended keys. Alt plus keypad digits types the character of that code.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/platform.hpp"

namespace platform::sdl {

struct KeyOutcome {
  std::vector<KeyPress> keys;       // keys for the keyboard buffer, in order
  bool toggle_fullscreen = false;   // Alt+Enter
};

// Translates one SDL_KEYDOWN, SDL_KEYUP or SDL_TEXTINPUT event. The text
// event that follows a key press is judged by the modifiers of that press.
KeyOutcome TranslateKeyEvent(const SDL_Event& event);

// Forgets a half-typed Alt code and the modifiers of the last press (the
// window lost the focus, so their release may never arrive).
void ForgetHeldKeys();

// The scan code of an extended key with its modifiers, or 0 when the key
// has none (a plain character key, or a modifier).
int ExtendedScanCode(SDL_Scancode key, Uint16 mod);

// The code page 437 bytes of a UTF-8 text; characters without one are left out.
std::vector<KeyPress> TextToKeys(const char* utf8);

}  // namespace platform::sdl
