// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437, the character set of the designer's fonts and keyboard;
// the table itself is the platform's (platform::Cp437ToUnicode).
#pragma once

#include <string>
#include <string_view>

namespace content {

// UTF-8 text as code page 437 codes; characters it lacks become '?', and
// `missing` counts them.
std::string Utf8ToCp437(std::string_view text, int& missing);

}  // namespace content
