// The rule for the base names the user types for new files (a card, a
// picture file): 1 to 8 characters a DOS file name may hold.
#pragma once

#include <string>

namespace screen {

constexpr std::size_t kMaxBaseNameLength = 8;

// ASCII letters in capitals, the rest as it is.
std::string UpperCase(std::string text);
// Why a typed base name cannot be a file's (a German sentence for the
// screen), or nullptr when it can.
const char* BaseNameProblem(const std::string& typed);

}  // namespace screen
