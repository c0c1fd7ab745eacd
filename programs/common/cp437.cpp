// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/cp437.hpp"

#include "platform/key_script.hpp"

namespace content {

std::string Utf8ToCp437(std::string_view text, int& missing) {
  std::string out;
  missing = 0;
  for (std::size_t i = 0; i < text.size();) {
    // The platform's strict reading: a byte that is not UTF-8 is missing.
    const char32_t c = platform::NextUtf8(text, i);
    int code = c == 0 || c == platform::kNotUtf8 ? -1 : platform::UnicodeToCp437(c);
    if (code < 0) {
      ++missing;
      code = '?';
    }
    out += char(code);
  }
  return out;
}

}  // namespace content
