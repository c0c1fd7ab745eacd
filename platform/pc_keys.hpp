// SPDX-License-Identifier: GPL-3.0-or-later
// The PC's codes of its keys, once for the whole program: the scan codes
// an extended key reports (after a zero byte, as the BIOS hands them over)
// and the character codes of the keys that type a control character. The
// designer's key codes (screen/ui.hpp), the key-script tokens, the window's
// and the browser's keyboards all take them from here (the page's script
// gets them from tools/make_page_keys.cpp at build time).
#pragma once

#include <array>

namespace platform::pc_key {

// Extended keys: scan codes.
constexpr int F1 = 59;  // F1 .. F10 are 59 .. 68
constexpr int F10 = 68;
constexpr int ShiftF1 = 84;  // Shift+F1 .. Shift+F10 are 84 .. 93
constexpr int CtrlF1 = 94;   // .. 103
constexpr int AltF1 = 104;   // .. 113
// F11 and F12 came later to the PC and got codes of their own, in pairs:
// plain, Shift, Ctrl, Alt.
constexpr int F11 = 133;
constexpr int F12 = 134;
constexpr int ShiftF11 = 135;
constexpr int CtrlF11 = 137;
constexpr int AltF11 = 139;
constexpr int ShiftTab = 15;
constexpr int Home = 71;
constexpr int Up = 72;
constexpr int PageUp = 73;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int End = 79;
constexpr int Down = 80;
constexpr int PageDown = 81;
constexpr int Insert = 82;
constexpr int Delete = 83;
constexpr int Alt1 = 120;  // Alt+1 .. Alt+9, Alt+0, Alt+-, Alt+= are 120 .. 131
// Alt+A .. Alt+Z: the scan code of the letter's key, by its place on the
// keyboard (the US layout's letters name the places).
constexpr std::array<int, 26> AltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
};

// Plain keys that type a control character: character codes.
constexpr char Backspace = 8;
constexpr char Tab = 9;
constexpr char Enter = 13;
constexpr char Esc = 27;
constexpr char Space = 32;

}  // namespace platform::pc_key
