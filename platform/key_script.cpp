/*
 * Converts text between UTF-8, code points and code page 437 bytes, and turns the text of a key
 * script into a list of steps. ParseKeyScript cuts the text into tokens, takes off a repeat count,
 * and then tries the rest as a brace, as a pointer word and last as a key through TokenKeys. Key
 * characters pass through DecodeUtf8 and UnicodeToCp437, so a script can type just what the code
 * page has. The position, line, open group, pointer spot and step count live in ParseKeyScript for
 * one parse; the tables are constant. The first error ends the parse.
 */
#include "platform/key_script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string_view>

namespace platform {

namespace {

// What code page 437 shows for each byte.
constexpr std::array<char16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// An extended key is two bytes, a zero and then the scan code: F1 becomes 0, 59. The braces build
// it from characters, since a C string would end at the zero.
std::string Extended(int scan) { return std::string{'\0', char(scan)}; }
// One byte, even for code 0, so ALT+0 differs from an extended key by its length.
std::string Plain(int code) { return std::string(1, char(code)); }

struct NamedKey {
  std::string_view name;
  int plain;  // character code, or -1
  // Read only when plain is -1; the rows with a character code hold 0 here.
  int scan;   // scan code of an extended key
};

// Names stand in capitals because TokenKeys compares them with the token in upper case; a name
// with a small letter would never match.
constexpr NamedKey kNamedKeys[] = {
    {"F1", -1, 59},    {"F2", -1, 60},    {"F3", -1, 61},    {"F4", -1, 62},   {"F5", -1, 63},
    {"F6", -1, 64},    {"F7", -1, 65},    {"F8", -1, 66},    {"F9", -1, 67},   {"F10", -1, 68},
    {"F11", -1, 133}, {"F12", -1, 134},
    {"ESC", 27, 0},    {"CR", 13, 0},     {"ENTER", 13, 0},  {"BS", 8, 0},     {"TAB", 9, 0},
    {"SPACE", 32, 0},  {"UP", -1, 72},    {"DOWN", -1, 80},  {"LEFT", -1, 75}, {"RIGHT", -1, 77},
    {"PGUP", -1, 73},  {"PGDN", -1, 81},  {"HOME", -1, 71},  {"END", -1, 79},  {"INS", -1, 82},
    {"DEL", -1, 83},
};

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for a negative char, which a UTF-8 byte from 0x80 up
  // can be.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Picks the shortest form by the size of cp, and adds to out without clearing it. U+00FC takes two
// bytes: 0xFC >> 6 is 3, giving C3, and the low six bits are 3C, giving BC. The last branch takes
// whatever is 0x10000 or more.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Adds to out without clearing it, and on failure leaves there what was decoded before the bad
// byte, so callers pass a fresh string and drop it on false.
bool DecodeUtf8(std::string_view s, std::u32string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte tell how many bytes follow, and the mask keeps its share of
    // the code point.
    int more = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Each following byte must look like 10xxxxxx and adds six bits. E2 96 92 starts with 2,
    // becomes 0x96 and ends as 0x2592.
    for (int k = 1; k <= more; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += std::size_t(more) + 1;
  }
  return true;
}

namespace {

// Turns one token (without a repeat count) into keys; false if unknown.
bool TokenKeys(std::string_view token, std::vector<std::string>& keys, bool& idle, std::string& why) {
  // IDLE gives no key, so the caller learns of it through this flag; an empty string also gives no
  // key but leaves the flag false.
  idle = false;
  if (token.size() >= 2 && token.front() == '"') {
    if (token.back() != '"' || token.size() < 2) {
      why = "unterminated string";
      return false;
    }
    std::string raw;
    for (std::size_t i = 1; i + 1 < token.size(); ++i) {
      // A backslash is dropped only before a quote or another backslash; before anything else it
      // is typed itself. The bound keeps the closing quote from being taken as an escaped one.
      if (token[i] == '\\' && i + 2 < token.size() && (token[i + 1] == '"' || token[i + 1] == '\\')) ++i;
      raw.push_back(token[i]);
    }
    std::u32string cps;
    if (!DecodeUtf8(raw, cps)) {
      why = "string is not UTF-8";
      return false;
    }
    for (char32_t cp : cps) {
      const int code = UnicodeToCp437(cp);
      if (code < 0) {
        why = "character without a code page 437 code in string";
        return false;
      }
      keys.push_back(Plain(code));
    }
    return true;
  }
  // Capitals serve for matching names. A single character is decoded further down from the token
  // itself, so a and A stay different keys.
  const std::string upper = Upper(token);
  if (upper == "IDLE") {
    idle = true;
    return true;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (upper == named.name) {
      keys.push_back(named.plain >= 0 ? Plain(named.plain) : Extended(named.scan));
      return true;
    }
  }
  // Ctrl plus a letter types the PC's control code: Ctrl+A is 1, Ctrl+Z 26.
  if (upper.rfind("CTRL+", 0) == 0) {
    if (upper.size() == 6 && upper[5] >= 'A' && upper[5] <= 'Z') {
      keys.push_back(Plain(upper[5] - 'A' + 1));
      return true;
    }
    why = "CTRL+ needs one letter from A to Z";
    return false;
  }
  // A bare ALT+ falls through to the unknown key error. At most three digits reach stoi, so it
  // cannot overflow, and ALT+256 is refused by the range check.
  if (upper.rfind("ALT+", 0) == 0 && upper.size() > 4) {
    const std::string digits = upper.substr(4);
    if (digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const int code = std::stoi(digits);
      if (code <= 255) {
        keys.push_back(Plain(code));
        return true;
      }
    }
    why = "ALT+n needs a code from 0 to 255";
    return false;
  }
  // Whatever is left must be exactly one character with a code page 437 code. Longer text has to
  // be quoted, or it ends as an unknown key.
  std::u32string cps;
  if (DecodeUtf8(token, cps) && cps.size() == 1) {
    const int code = UnicodeToCp437(cps[0]);
    if (code >= 0) {
      keys.push_back(Plain(code));
      return true;
    }
  }
  why = "unknown key";
  return false;
}

// Splits "TOKEN*n" into the token and n; n is 1 without a suffix.
bool SplitRepeat(std::string_view token, std::string_view& base, long& count) {
  base = token;
  count = 1;
  // The last star counts, so **3 is the star key three times. A star at the start or end, or one
  // not followed by digits alone, belongs to the token, which also leaves stars inside a quoted
  // string untouched.
  const std::size_t star = token.rfind('*');
  if (star == std::string_view::npos || star == 0 || star + 1 >= token.size()) return true;
  const std::string_view digits = token.substr(star + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  // Seven digits at most keep stol within a long; 0 is a valid count and yields no step.
  if (digits.size() > 7) return false;
  base = token.substr(0, star);
  count = std::stol(std::string(digits));
  return true;
}

// The pointer's words: each takes the place X Y in page pixels, WHEEL
// takes UP or DOWN and turns where the pointer was last.
struct PointerWord {
  std::string_view name;
  bool wheel;
  // These events go into one step together, so a CLICK is a press and a release in the same step.
  std::array<PointerAction, 2> actions;  // the events in order
  int events;                            // how many of them
  PointerButton button;
};

constexpr PointerWord kPointerWords[] = {
    {"MOVE", false, {PointerAction::Move}, 1, PointerButton::None},
    {"DRAG", false, {PointerAction::Move}, 1, PointerButton::Left},
    {"PRESS", false, {PointerAction::Press}, 1, PointerButton::Left},
    {"RELEASE", false, {PointerAction::Release}, 1, PointerButton::Left},
    {"CLICK", false, {PointerAction::Press, PointerAction::Release}, 2, PointerButton::Left},
    {"RCLICK", false, {PointerAction::Press, PointerAction::Release}, 2, PointerButton::Right},
    {"WHEEL", true, {}, 0, PointerButton::None},
};

// Null means the word is no pointer word, and ParseKeyScript then tries it as a key. The result
// points into the constant table and stays valid.
const PointerWord* FindPointerWord(std::string_view upper) {
  for (const PointerWord& word : kPointerWords) {
    if (upper == word.name) return &word;
  }
  return nullptr;
}

// Where the script's pointer was last: a WHEEL turns there.
struct PointerSpot {
  int x = 0, y = 0;
};

// A whole number from 0 to limit - 1; false otherwise.
bool PagePixel(std::string_view digits, int limit, int& value) {
  // The empty check also catches an operand missing at the end of the script, and three digits
  // keep stoi in range.
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  value = std::stoi(std::string(digits));
  return value < limit;
}

// The caller must pass one operand for WHEEL and two for the other words, as they are indexed here
// without a check.
bool PointerEvents(const PointerWord& word, std::span<const std::string_view> operands, PointerSpot& spot,
                   std::vector<PointerEvent>& events, std::string& why) {
  if (word.wheel) {
    const std::string direction = Upper(operands[0]);
    if (direction != "UP" && direction != "DOWN") {
      why = "needs UP or DOWN";
      return false;
    }
    events.push_back(PointerEvent{direction == "UP" ? PointerAction::WheelUp : PointerAction::WheelDown, spot.x,
                                  spot.y, PointerButton::None});
    return true;
  }
  int x = 0, y = 0;
  if (!PagePixel(operands[0], kPageWidth, x) || !PagePixel(operands[1], kPageHeight, y)) {
    why = "needs X from 0 to " + std::to_string(kPageWidth - 1) + " and Y from 0 to " +
          std::to_string(kPageHeight - 1);
    return false;
  }
  // Stored only after both numbers have passed, and kept by the caller for a later WHEEL. Before
  // any place is given the spot is 0, 0.
  spot = PointerSpot{x, y};
  for (int k = 0; k < word.events; ++k) events.push_back(PointerEvent{word.actions[std::size_t(k)], x, y, word.button});
  return true;
}

// A script holds at most this many keys and IDLE steps, repeats counted:
// each costs memory, and a few repeat counts of seven digits would
// otherwise take gigabytes.
constexpr std::size_t kMaxScriptSteps = 1'000'000;

}  // namespace

// Bytes below 32 give the code page's pictures, not control characters: 1 gives U+263A.
// DosNameToHost therefore handles bytes under 0x80 itself.
char32_t Cp437ToUnicode(unsigned char code) { return kCp437[code]; }

int UnicodeToCp437(char32_t code_point) {
  // ASCII, control codes included, maps to itself, so U+0001 and U+263A both give 1.
  if (code_point < 0x80) return int(code_point);
  // The table holds U+00DF at 0xE1, so the search below would not find beta. The way back from
  // 0xE1 gives U+00DF.
  if (code_point == 0x03B2) return 0xE1;  // beta, as the PC shows it
  for (int code = 1; code < 256; ++code) {
    // Bytes 32 to 126 are passed over, since their characters were answered above.
    if (kCp437[code] == code_point && (code < 32 || code >= 127)) return code;
  }
  return -1;
}

// Clears script first, but a failed parse leaves the steps read so far in it, so the result counts
// only when true is returned. error is written only on failure.
bool ParseKeyScript(const std::string& text, KeyScript& script, KeyScriptError& error) {
  script.clear();
  int line = 1;
  bool in_group = false;
  int group_line = 0;
  ScriptStep group;
  std::size_t steps = 0;  // keys, IDLE and pointer steps so far
  std::size_t i = 0;
  PointerSpot spot;
  auto fail = [&](int at, std::string message) {
    error.line = at;
    error.message = std::move(message);
    return false;
  };
  auto too_long = [&] { return fail(line, "script too long: more than " + std::to_string(kMaxScriptSteps) + " keys"); };
  // The next token: up to white space, with quoted parts kept whole; empty
  // at the end of the text. False on an unterminated string.
  auto next_token = [&](std::string_view& token) {
    token = {};
    // A line ends with LF, CR LF or a CR alone.
    const auto line_end = [&](std::size_t at) {
      // In CR LF the CR is skipped as white space and the LF counts the line, so the pair counts
      // once.
      return text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'));
    };
    while (i < text.size()) {
      const char c = text[i];
      if (line_end(i)) {
        ++line;
        ++i;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (c == '#') {
        while (i < text.size() && !line_end(i)) ++i;
      } else {
        break;
      }
    }
    const std::size_t start = i;
    bool quoted = false;
    while (i < text.size()) {
      const char d = text[i];
      if (quoted) {
        // Both characters of an escape are stepped over, so an escaped quote does not close the
        // string.
        if (d == '\\' && i + 1 < text.size()) {
          i += 2;
          continue;
        }
        if (d == '"') quoted = false;
        if (d == '\n' || d == '\r') break;
        ++i;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(d)) || d == '#') break;
      // A quote opens a string only as the first character of a token. Inside it white space and #
      // are ordinary; outside, # ends the token even without a space before it.
      if (d == '"' && i == start) quoted = true;
      ++i;
    }
    token = std::string_view(text.data() + start, i - start);
    return !quoted;
  };
  std::string_view token;
  for (;;) {
    if (!next_token(token)) return fail(line, "unterminated string");
    // The skipping above stops at a character that belongs to a token, so an empty token can only
    // mean the end of the text.
    if (token.empty()) break;
    std::string_view base;
    long count = 1;
    if (!SplitRepeat(token, base, count)) return fail(line, "repeat count too large in '" + std::string(token) + "'");
    if (base == "{") {
      // A group's repeat count belongs on its closing brace, as in { A B }*3.
      if (count != 1) return fail(line, "'{' takes no repeat count");
      if (in_group) return fail(line, "'{' inside a group");
      in_group = true;
      group_line = line;
      group = ScriptStep{};
      continue;
    }
    if (base == "}") {
      if (!in_group) return fail(line, "'}' without '{'");
      in_group = false;
      // The first copy was counted as its keys were read: { A B }*3 has 2 steps so far and adds 2
      // * 2, making 6. Testing count > 1 first keeps a count of 0 from wrapping to a huge number.
      if (count > 1 && (steps += std::size_t(count - 1) * group.keys.size()) > kMaxScriptSteps) return too_long();
      if (!group.keys.empty()) {
        for (long k = 0; k < count; ++k) script.push_back(group);
      }
      continue;
    }
    const std::string word = Upper(base);
    if (const PointerWord* pointer = FindPointerWord(word)) {
      if (in_group) return fail(line, word + " inside a group");
      // The repeat count goes on the word, as in CLICK*2 10 20; the operands are read as plain
      // tokens and may stand on a later line.
      std::vector<std::string_view> operands(pointer->wheel ? 1 : 2);
      for (std::string_view& operand : operands) {
        if (!next_token(operand)) return fail(line, "unterminated string");
      }
      std::vector<PointerEvent> events;
      std::string why;
      if (!PointerEvents(*pointer, operands, spot, events, why)) return fail(line, word + " " + why);
      if ((steps += std::size_t(count)) > kMaxScriptSteps) return too_long();
      for (long k = 0; k < count; ++k) script.push_back(ScriptStep{false, {}, events});
      continue;
    }
    std::vector<std::string> keys;
    bool idle = false;
    std::string why;
    if (!TokenKeys(base, keys, idle, why)) return fail(line, why + ": '" + std::string(token) + "'");
    // Checked before the loops below, so a huge count is refused before it takes memory. The
    // minimum of 1 makes IDLE count, and bounds the loop for a repeated empty string.
    if ((steps += std::size_t(count) * std::max<std::size_t>(keys.size(), 1)) > kMaxScriptSteps) return too_long();
    if (in_group) {
      if (idle) return fail(line, "IDLE inside a group");
      // Repeats inside a group lengthen the one step, so A*3 there puts three keys into the buffer
      // together.
      for (long k = 0; k < count; ++k) group.keys.insert(group.keys.end(), keys.begin(), keys.end());
      continue;
    }
    for (long k = 0; k < count; ++k) {
      if (idle) {
        script.push_back(ScriptStep{true, {}, {}});
      } else {
        // Outside a group every key is a step of its own: "ab"*2 gives four steps, a, b, a, b.
        for (const std::string& key : keys) script.push_back(ScriptStep{false, {key}, {}});
      }
    }
  }
  // Reports the line of the opening brace, as line has by now moved on to the end of the text.
  if (in_group) return fail(group_line, "'{' without '}'");
  return true;
}

}  // namespace platform
