// Code page 437, the character set of the designer's fonts and keyboard.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace content {

// The Unicode character of each code (0 for code 0).
extern const std::array<char32_t, 256> kCp437;

// UTF-8 text as code page 437 codes; characters it lacks become '?', and
// `missing` counts them.
std::string Utf8ToCp437(std::string_view text, int& missing);

}  // namespace content
