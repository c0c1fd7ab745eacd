// The designer's language, chosen once at the start.
#include <cstdlib>
#include <string>

#include "platform/platform.hpp"

namespace platform {
namespace {

// Holds one language code for the whole program, "de" until ChooseMessageLanguage sets it; a
// requested code is stored unchecked.
std::string g_language = "de";

}  // namespace

void ChooseMessageLanguage(const std::optional<std::string>& requested) {
  if (requested) {
    g_language = *requested;
    return;
  }
  g_language = "de";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    // The first non-empty variable decides alone: LC_ALL=C with LANG=en_US gives "de".
    if (std::string(value).rfind("en", 0) == 0) g_language = "en";
    return;
  }
}

std::string MessageLanguage() { return g_language; }

}  // namespace platform
