// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/cp437.hpp"

#include "platform/key_script.hpp"

namespace content {

std::string Utf8ToCp437(std::string_view text, int& missing) {
  std::string out;
  missing = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = more == 0 ? lead : char32_t(lead & (0x3F >> more));
    ++i;
    for (int k = 0; k < more && i < text.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    int code = c == 0 ? -1 : platform::UnicodeToCp437(c);
    if (code < 0) {
      ++missing;
      code = '?';
    }
    out += char(code);
  }
  return out;
}

}  // namespace content
