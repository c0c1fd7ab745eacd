// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line targets share: the input as argument words (split
// at NUL and line ends), those words as a program's argv, and the check of
// a refusal's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/printable.hpp"

namespace fuzzing {

inline std::vector<std::string> ArgumentWords(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = char(data[i]);
    if (c == '\0' || c == '\n') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The program's name and the words, as main() gets them; the strings stay
// in the struct.
struct Argv {
  std::vector<std::string> strings;
  std::vector<char*> pointers;

  explicit Argv(const std::vector<std::string>& words) : strings{"zimbelo-x"} {
    strings.insert(strings.end(), words.begin(), words.end());
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return int(strings.size()); }
  char** argv() { return pointers.data(); }
};

inline void CheckRefusal(const std::string& error) {
  Check(!error.empty(), "a refusal without a reason");
  const std::string shown = platform::PrintableText(error);
  Check(shown.find('\x1b') == std::string::npos && shown.find('\n') == std::string::npos,
        "a reason that still moves the terminal");
}

}  // namespace fuzzing
