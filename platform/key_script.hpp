// Key scripts: the keys a headless run (or a window run) reads, written as
// text. Tokens are separated by white space; '#' starts a comment. See
// ParseKeyScript for the tokens.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ScriptStep {
  bool idle = false;               // one non-waiting read finds no key
  std::vector<std::string> keys;   // keys entering the buffer together
};

using KeyScript = std::vector<ScriptStep>;

struct KeyScriptError {
  int line = 0;
  std::string message;
};

// Parses a key script. On an unknown token, fills error and returns false.
bool ParseKeyScript(const std::string& text, KeyScript& script, KeyScriptError& error);

// The code page 437 byte of a Unicode code point, or -1.
int UnicodeToCp437(char32_t code_point);
// The Unicode code point that code page 437 shows for a byte.
char32_t Cp437ToUnicode(unsigned char code);

}  // namespace platform
