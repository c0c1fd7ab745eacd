/*
 * Turns untrusted bytes into displayable text in one pass: the UTF-8 check measures the character
 * at the current position, and the printing loop copies it, escapes it, or on length 0 escapes one
 * byte and tries again at the next.
 */
#include "platform/printable.hpp"

#include <array>
#include <cstdio>

namespace platform {

std::size_t Utf8CharacterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t more = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 could only begin overlong forms, so they fall through to 0, as does a stray
  // continuation byte.
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // Keeps the reads below inside the text: a character cut off by its end counts as invalid.
  if (i + more >= text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k <= more; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return more + 1;
}

std::string PrintableText(std::string_view text, std::size_t max_characters) {
  std::string out;
  const auto escape = [&](unsigned char b) {
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "\\x%02x", b);
    out += hex.data();
  };
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Tested only while text remains, so exactly max_characters characters get no "…". An escape
    // counts as one character, though it prints four.
    if (characters == max_characters) {
      out += "…";
      break;
    }
    ++characters;
    const std::size_t length = Utf8CharacterLength(text, i);
    const auto c = static_cast<unsigned char>(text[i]);
    if (length == 0) {
      escape(c);
      // Skipping just one byte keeps what follows: E2 41 gives \xe2 and then A.
      ++i;
    } else if (length == 1 && (c < 0x20 || c == 0x7F)) {
      escape(c);
      ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      escape(static_cast<unsigned char>(text[i + 1]));  // a C1 control: U+0080 to U+009F
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace platform
