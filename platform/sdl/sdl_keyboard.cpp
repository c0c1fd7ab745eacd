// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_keyboard.hpp"

#include "platform/key_script.hpp"
#include "platform/pc_keys.hpp"

namespace platform::sdl {

namespace {

// The PC's key codes (platform/pc_keys.hpp).
constexpr int kScanF1 = pc_key::F1;
constexpr int kScanShiftF1 = pc_key::ShiftF1;
constexpr int kScanCtrlF1 = pc_key::CtrlF1;
constexpr int kScanAltF1 = pc_key::AltF1;
constexpr int kScanF11 = pc_key::F11;
constexpr int kScanShiftF11 = pc_key::ShiftF11;
constexpr int kScanCtrlF11 = pc_key::CtrlF11;
constexpr int kScanAltF11 = pc_key::AltF11;
constexpr int kScanShiftTab = pc_key::ShiftTab;
constexpr int kScanHome = pc_key::Home;
constexpr int kScanUp = pc_key::Up;
constexpr int kScanPgUp = pc_key::PageUp;
constexpr int kScanLeft = pc_key::Left;
constexpr int kScanRight = pc_key::Right;
constexpr int kScanEnd = pc_key::End;
constexpr int kScanDown = pc_key::Down;
constexpr int kScanPgDn = pc_key::PageDown;
constexpr int kScanIns = pc_key::Insert;
constexpr int kScanDel = pc_key::Delete;
constexpr int kScanAlt1 = pc_key::Alt1;

constexpr char kEsc = pc_key::Esc;
constexpr char kEnter = pc_key::Enter;
constexpr char kBackspace = pc_key::Backspace;
constexpr char kTab = pc_key::Tab;

// What a key press leaves for the text event that follows it, and the Alt
// code being typed on the keypad.
struct KeyboardState {
  bool drop_next_text = false;
  int alt_code = 0;
  int alt_digits = 0;
};
KeyboardState g_keys;

KeyPress Extended(int scan) { return KeyPress{'\0', char(scan)}; }

bool AltHeld(Uint16 mod) { return (mod & KMOD_ALT) != 0; }
bool CtrlHeld(Uint16 mod) { return (mod & KMOD_CTRL) != 0; }
bool ShiftHeld(Uint16 mod) { return (mod & KMOD_SHIFT) != 0; }
// Only the left Alt makes letters into Alt keys: on many layouts the right
// one is AltGr, which types characters.
bool LeftAltOnly(Uint16 mod) { return (mod & KMOD_LALT) != 0 && !CtrlHeld(mod) && (mod & KMOD_MODE) == 0; }

bool IsModifierKey(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_MODE ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_CAPSLOCK || key == SDL_SCANCODE_SCROLLLOCK;
}

// The digit of a keypad key, or -1.
int KeypadDigit(SDL_Scancode key) {
  if (key == SDL_SCANCODE_KP_0) return 0;
  if (key >= SDL_SCANCODE_KP_1 && key <= SDL_SCANCODE_KP_9) return 1 + int(key - SDL_SCANCODE_KP_1);
  return -1;
}

// The cursor-block meaning of a keypad key when it does not type a digit.
int KeypadScanCode(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_KP_7: return kScanHome;
    case SDL_SCANCODE_KP_8: return kScanUp;
    case SDL_SCANCODE_KP_9: return kScanPgUp;
    case SDL_SCANCODE_KP_4: return kScanLeft;
    case SDL_SCANCODE_KP_6: return kScanRight;
    case SDL_SCANCODE_KP_1: return kScanEnd;
    case SDL_SCANCODE_KP_2: return kScanDown;
    case SDL_SCANCODE_KP_3: return kScanPgDn;
    case SDL_SCANCODE_KP_0: return kScanIns;
    case SDL_SCANCODE_KP_PERIOD: return kScanDel;
    default: return 0;
  }
}

// Alt with a letter or a digit of the main block: the PC gives the scan
// code of the key's position, which is what SDL's scan codes name.
int AltKeyScanCode(SDL_Scancode key) {
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return pc_key::AltLetters[std::size_t(key - SDL_SCANCODE_A)];
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return kScanAlt1 + int(key - SDL_SCANCODE_1);
  if (key == SDL_SCANCODE_MINUS) return kScanAlt1 + 10;
  if (key == SDL_SCANCODE_EQUALS) return kScanAlt1 + 11;
  return 0;
}

KeyOutcome KeyDown(const SDL_KeyboardEvent& event) {
  KeyOutcome out;
  const SDL_Scancode key = event.keysym.scancode;
  const Uint16 mod = event.keysym.mod;
  g_keys.drop_next_text = false;

  // Modifiers and locks give no key and leave a half-typed Alt code alone.
  if (IsModifierKey(key)) return out;

  // Alt plus keypad digits: the code is typed while Alt is held and
  // arrives when Alt is let go.
  const int digit = KeypadDigit(key);
  if (digit >= 0 && AltHeld(mod) && !CtrlHeld(mod)) {
    if (event.repeat == 0) {
      g_keys.alt_code = (g_keys.alt_code * 10 + digit) % 1000;
      ++g_keys.alt_digits;
    }
    g_keys.drop_next_text = true;
    return out;
  }
  g_keys.alt_code = 0;
  g_keys.alt_digits = 0;

  if ((key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && AltHeld(mod)) {
    out.toggle_fullscreen = event.repeat == 0;
    g_keys.drop_next_text = true;
    return out;
  }

  KeyPress press;
  switch (key) {
    case SDL_SCANCODE_ESCAPE: press = KeyPress(1, kEsc); break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: press = KeyPress(1, kEnter); break;
    case SDL_SCANCODE_BACKSPACE: press = KeyPress(1, kBackspace); break;
    case SDL_SCANCODE_TAB: press = ShiftHeld(mod) ? Extended(kScanShiftTab) : KeyPress(1, kTab); break;
    default: {
      const int scan = ExtendedScanCode(key, mod);
      if (scan != 0) {
        press = Extended(scan);
      } else if (CtrlHeld(mod) && !AltHeld(mod) && (mod & KMOD_MODE) == 0) {
        const SDL_Keycode sym = event.keysym.sym;
        if (sym >= SDLK_a && sym <= SDLK_z) press = KeyPress(1, char(1 + (sym - SDLK_a)));
      } else if (LeftAltOnly(mod)) {
        const int alt_scan = AltKeyScanCode(key);
        if (alt_scan != 0) press = Extended(alt_scan);
      }
    }
  }
  if (!press.empty()) out.keys.push_back(press);
  // Text from a key that already gave a key, or typed with Ctrl or the
  // left Alt, is not a plain character.
  g_keys.drop_next_text = !press.empty() || (CtrlHeld(mod) && !AltHeld(mod)) || LeftAltOnly(mod);
  return out;
}

KeyOutcome KeyUp(const SDL_KeyboardEvent& event) {
  KeyOutcome out;
  const SDL_Scancode key = event.keysym.scancode;
  if ((key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT) && g_keys.alt_digits > 0) {
    const int code = g_keys.alt_code % 256;
    // Code 0 has no character: the PC gives nothing usable for it either.
    if (code != 0) out.keys.push_back(KeyPress(1, char(code)));
    g_keys.alt_code = 0;
    g_keys.alt_digits = 0;
  }
  return out;
}

}  // namespace

int ExtendedScanCode(SDL_Scancode key, Uint16 mod) {
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
    const int n = int(key - SDL_SCANCODE_F1);
    // As on the PC, Alt wins over Ctrl, and Ctrl over Shift.
    if (AltHeld(mod)) return kScanAltF1 + n;
    if (CtrlHeld(mod)) return kScanCtrlF1 + n;
    if (ShiftHeld(mod)) return kScanShiftF1 + n;
    return kScanF1 + n;
  }
  if (key == SDL_SCANCODE_F11 || key == SDL_SCANCODE_F12) {
    const int n = key == SDL_SCANCODE_F12 ? 1 : 0;
    if (AltHeld(mod)) return kScanAltF11 + n;
    if (CtrlHeld(mod)) return kScanCtrlF11 + n;
    if (ShiftHeld(mod)) return kScanShiftF11 + n;
    return kScanF11 + n;
  }
  switch (key) {
    case SDL_SCANCODE_UP: return kScanUp;
    case SDL_SCANCODE_DOWN: return kScanDown;
    case SDL_SCANCODE_LEFT: return kScanLeft;
    case SDL_SCANCODE_RIGHT: return kScanRight;
    case SDL_SCANCODE_PAGEUP: return kScanPgUp;
    case SDL_SCANCODE_PAGEDOWN: return kScanPgDn;
    case SDL_SCANCODE_HOME: return kScanHome;
    case SDL_SCANCODE_END: return kScanEnd;
    case SDL_SCANCODE_INSERT: return kScanIns;
    case SDL_SCANCODE_DELETE: return kScanDel;
    default: break;
  }
  // The keypad moves the cursor unless Num Lock is on; Shift turns it
  // around, as on the PC.
  const bool num_lock = (mod & KMOD_NUM) != 0;
  if (num_lock == ShiftHeld(mod)) return KeypadScanCode(key);
  return 0;
}

std::vector<KeyPress> TextToKeys(const char* utf8) {
  std::vector<KeyPress> keys;
  const std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = NextUtf8(text, i);  // the platform's strict reading
    if (cp == kNotUtf8 || cp == 0) continue;
    const int code = UnicodeToCp437(cp);
    if (code > 0 && code < 256) keys.push_back(KeyPress(1, char(code)));
  }
  return keys;
}

KeyOutcome TranslateKeyEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: return KeyDown(event.key);
    case SDL_KEYUP: return KeyUp(event.key);
    case SDL_TEXTINPUT: {
      KeyOutcome out;
      if (g_keys.drop_next_text) {
        g_keys.drop_next_text = false;
        return out;
      }
      out.keys = TextToKeys(event.text.text);
      return out;
    }
    default: return {};
  }
}

void ForgetHeldKeys() { g_keys = KeyboardState{}; }

}  // namespace platform::sdl
