// SPDX-License-Identifier: GPL-3.0-or-later
// Key scripts: the keys a headless run (or a window run) reads, written as
// text. Tokens are separated by white space; '#' starts a comment. See
// ParseKeyScript for the tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

struct ScriptStep {
  bool idle = false;               // one non-waiting read finds no key
  std::vector<std::string> keys;   // keys entering the buffer together
  std::vector<PointerEvent> pointer;  // or pointer events entering it together
};

using KeyScript = std::vector<ScriptStep>;

struct KeyScriptError {
  int line = 0;
  std::string message;
};

// Parses a key script. On an unknown token, fills error and returns false.
bool ParseKeyScript(const std::string& text, KeyScript& script, KeyScriptError& error);

// Decodes UTF-8 into code points; false on a malformed sequence: a byte
// that cannot lead (80 to BF, F8 to FF), a sequence cut short or broken, an
// over-long form (C0 AE, E0 80 AF ...), a surrogate half (ED A0 80 ...) or
// a code point past U+10FFFF (F4 90 80 80, and the leads F5 to F7).
bool DecodeUtf8(std::string_view s, std::u32string& out);
// The one step of it, for readers that go on past a bad byte: the code
// point of the sequence at s[i] (i < s.size()), i moved past it; for a
// malformed one kNotUtf8, i moved past its first byte only.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
char32_t NextUtf8(std::string_view s, std::size_t& i);
// Appends a code point to out as UTF-8.
void AppendUtf8(char32_t cp, std::string& out);

// The code page 437 byte of a Unicode code point, or -1.
int UnicodeToCp437(char32_t code_point);
// The Unicode code point that code page 437 shows for a byte.
char32_t Cp437ToUnicode(unsigned char code);
// One UTF-8 character that code page 437 lacks, as its nearest letters
// there (the host's transliteration); empty when there are none.
// (host_text.cpp; the web build has no address books and no need of it.)
std::string NearestInCp437(std::string_view utf8_char);

}  // namespace platform

namespace platform {

// A key script file is read up to this size: a script holds at most a
// million keys, and a longer text is no script but an endless file.
constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

// Reads a key script file ("-": standard input). False with the reason
// (a folder, a file longer than kMaxScriptBytes, a read error).
bool ReadKeyScriptFile(const std::string& name, std::string& text, std::string& why);
inline std::string KeyScriptTooLong() { return "longer than " + std::to_string(kMaxScriptBytes >> 20) + " MB"; }

}  // namespace platform
