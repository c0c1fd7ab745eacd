// Names between the DOS world, whose names are code page 437 bytes, and the
// host, whose names are UTF-8.
#include <algorithm>
#include <array>

#include "platform/host_files.hpp"
#include "platform/frontend.hpp"
#include "platform/key_script.hpp"
#include "platform/printable.hpp"

namespace platform {

namespace {

// The small and capital letters of code page 437 that form pairs, the way
// DOS compares names in it.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kLetterPairs = {{
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

}  // namespace

std::string DosNameToHost(std::string_view dos) {
  std::string host;
  for (const char c : dos) {
    const auto code = static_cast<unsigned char>(c);
    AppendUtf8(code < 0x80 ? char32_t(code) : Cp437ToUnicode(code), host);
  }
  return host;
}

std::optional<std::string> HostNameToDos(std::string_view host) {
  // Most names are ASCII, the same on both sides.
  if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(host);
  }
  std::u32string cps;
  if (!DecodeUtf8(host, cps)) return std::nullopt;
  std::string dos;
  for (const char32_t cp : cps) {
    const int code = UnicodeToCp437(cp);
    if (code < 0) return std::nullopt;
    dos.push_back(char(code));
  }
  return dos;
}

std::string HostTextForPage(std::string_view utf8) {
  std::string page;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8CharacterLength(utf8, i);
    std::u32string cps;
    const int code = length > 0 && DecodeUtf8(utf8.substr(i, length), cps) && cps.size() == 1 ? UnicodeToCp437(cps[0]) : -1;
    page.push_back(code >= 32 && code != 127 ? char(code) : '?');
    i += std::max<std::size_t>(length, 1);
  }
  return page;
}

std::string FoldDosCase(std::string_view dos) {
  std::string folded(dos);
  for (char& c : folded) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z') c = char(code - 'a' + 'A');
    for (const auto& [small, capital] : kLetterPairs) {
      if (code == small) c = char(capital);
    }
  }
  return folded;
}

}  // namespace platform
