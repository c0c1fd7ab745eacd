// SPDX-License-Identifier: GPL-3.0-or-later
// One table of UTF-8 byte sequences, well formed and not, for the tests of
// every entry point of text (tests/utf8_test.cpp, the window's text events
// in tests/sdl/sdl_keyboard_test.cpp).
#pragma once

#include <string>

namespace testing_support {

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  char32_t code_point = 0;  // of a valid one
};

inline const Utf8Case kUtf8Cases[] = {
    {"ASCII", "A", true, U'A'},
    {"ä, two bytes", "\xC3\xA4", true, U'ä'},
    {"€, three bytes", "\xE2\x82\xAC", true, U'€'},
    {"U+10FFFF, the last", "\xF4\x8F\xBF\xBF", true, 0x10FFFF},
    {"over-long '.' (C0 AE)", "\xC0\xAE", false},
    {"over-long 'A' (C1 81)", "\xC1\x81", false},
    {"over-long '/' in three bytes", "\xE0\x80\xAF", false},
    {"over-long '/' in four bytes", "\xF0\x80\x80\xAF", false},
    {"a surrogate half (U+D800)", "\xED\xA0\x80", false},
    {"the last surrogate half (U+DFFF)", "\xED\xBF\xBF", false},
    {"past U+10FFFF (F4 90)", "\xF4\x90\x80\x80", false},
    {"lead F5", "\xF5\x80\x80\x80", false},
    {"lead F8", "\xF8\x88\x80\x80\x80", false},
    {"byte FF", "\xFF", false},
    {"byte FE", "\xFE", false},
    {"a lone continuation byte", "\x80", false},
    {"two bytes cut short", "\xC3", false},
    {"three bytes cut short", "\xE2\x82", false},
    {"four bytes cut short", "\xF0\x9F\x98", false},
    {"a sequence broken by FF", "\xE2\x82\xFF", false},
};

}  // namespace testing_support
