// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keys as the PC gave them, from SDL events made here (no
// display needed): F11 and F12 with their modifiers, Ctrl plus a letter as
// its control code by the letter the layout puts on the key, and the text
// event after such a press not typed again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/key_script.hpp"
#include "platform/sdl/sdl_keyboard.hpp"
#include "support/utf8_cases.hpp"

namespace {

using platform::KeyPress;
using platform::sdl::TranslateKeyEvent;

SDL_Event KeyDown(SDL_Scancode scan, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

KeyPress Ext(int scan) { return KeyPress{'\0', char(scan)}; }
KeyPress Ch(int code) { return KeyPress(1, char(code)); }

// The keys of one press and the text event that follows it.
std::string Keys(const SDL_Event& press, const char* text) {
  std::string all;
  for (const KeyPress& k : TranslateKeyEvent(press).keys) all += k + "|";
  for (const KeyPress& k : TranslateKeyEvent(Text(text)).keys) all += k + "|";
  return all;
}

TEST(SdlKeyboard, KeysAsThePcGaveThem) {
  struct Case {
    const char* what;
    SDL_Scancode scan;
    SDL_Keycode sym;
    Uint16 mod;
    const char* text;  // what the text event after the press carries
    KeyPress want;     // empty: no key at all
  };
  const Case cases[] = {
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, "", Ext(133)},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, "", Ext(134)},
      {"Shift+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT, "", Ext(135)},
      {"Shift+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_RSHIFT, "", Ext(136)},
      {"Ctrl+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL, "", Ext(137)},
      {"Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_RCTRL, "", Ext(138)},
      {"Alt+F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_LALT, "", Ext(139)},
      {"Alt+Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT | KMOD_LCTRL, "", Ext(140)},
      {"F10 stays 68", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, "", Ext(68)},
      {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "a", Ch(1)},
      {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, "z", Ch(26)},
      {"Ctrl+Shift+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, "C", Ch(3)},
      // A German layout has Z where the US one has Y: the letter counts.
      {"Ctrl+Z on a German layout", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, "z", Ch(26)},
      {"Ctrl+Y on a German layout", SDL_SCANCODE_Z, SDLK_y, KMOD_LCTRL, "y", Ch(25)},
      // Ctrl with a key that is no letter gives nothing and types nothing.
      {"Ctrl+1", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "1", KeyPress{}},
      // AltGr (right Alt) types the layout's character, never a control code.
      {"AltGr+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", Ch('@')},
  };
  for (const Case& c : cases) {
    platform::sdl::ForgetHeldKeys();
    const std::string want = c.want.empty() ? "" : c.want + "|";
    EXPECT_EQ(Keys(KeyDown(c.scan, c.sym, c.mod), c.text), want) << c.what;
  }
}

// The window's text events read UTF-8 as everything else does: a well formed
// character of the code page is its key, anything not UTF-8 types nothing.
TEST(SdlText, TextEventsReadTheUtf8TableAsTheRestOfTheProgram) {
  for (const testing_support::Utf8Case& c : testing_support::kUtf8Cases) {
    SCOPED_TRACE(c.name);
    const auto keys = platform::sdl::TextToKeys(c.bytes.c_str());
    const int code = c.valid ? platform::UnicodeToCp437(c.code_point) : -1;
    if (code > 0) {
      EXPECT_EQ(keys, std::vector<KeyPress>{KeyPress(1, char(code))});
    } else {
      EXPECT_TRUE(keys.empty()) << keys.size() << " keys";
    }
  }
}

}  // namespace
