// The host's own knowledge of text: the nearest code page 437 letters of a
// character the code page lacks, by iconv's transliteration in the UTF-8
// locale (whatever locale the process runs in).
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/key_script.hpp"

namespace platform {

std::string NearestInCp437(std::string_view utf8_char) {
  static const locale_t kUtf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  if (kUtf8Locale == locale_t(0)) return {};
  const locale_t old = uselocale(kUtf8Locale);
  std::string out;
  const iconv_t cd = iconv_open("IBM437//TRANSLIT", "UTF-8");
  if (cd != iconv_t(-1)) {
    char in_buffer[8] = {};
    const std::size_t length = std::min<std::size_t>(utf8_char.size(), 4);
    std::copy(utf8_char.begin(), utf8_char.begin() + std::ptrdiff_t(length), in_buffer);
    char out_buffer[32] = {};
    char* in = in_buffer;
    char* to = out_buffer;
    std::size_t in_left = length, out_left = sizeof out_buffer;
    if (iconv(cd, &in, &in_left, &to, &out_left) != std::size_t(-1)) {
      out.assign(out_buffer, std::size_t(to - out_buffer));
    }
    iconv_close(cd);
  }
  uselocale(old);
  // The transliteration's "don't know".
  if (out.empty() || out.find('?') != std::string::npos) return {};
  return out;
}

}  // namespace platform
