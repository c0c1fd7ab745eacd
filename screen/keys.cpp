// The keyboard codes every keyboard loop reads.
#include "screen/ui.hpp"

namespace screen {

namespace {
int g_key_code = 0;
}

int& KeyCode() { return g_key_code; }

int PollKey() {
  g_key_code = key::None;
  const platform::KeyPress k = platform::ReadKeyNow();
  if (k.empty()) return g_key_code;
  if (k.size() == 2) {
    g_key_code = static_cast<unsigned char>(k[1]);
  } else if (k[0] == 27) {
    g_key_code = key::Esc;
  } else if (k[0] == 13) {
    g_key_code = key::Enter;
  }
  return g_key_code;
}

int PollLatestKey() {
  PollKey();
  while (platform::KeyWaiting()) PollKey();
  return g_key_code;
}

}  // namespace screen
