// The keyboard codes every keyboard loop reads.
#include "screen/ui.hpp"
#include "screen/catalogue.hpp"

namespace screen {

namespace {
int g_key_code = 0;
}  // namespace

int& KeyCode() { return g_key_code; }

// An extended key arrives as two characters and its code is the second, taken unsigned so that
// codes above 127 stay positive. Plain characters other than Esc and CR give key::None.
int KeyCodeOf(const platform::KeyPress& k) {
  if (k.empty()) return key::None;
  if (k.size() == 2) return static_cast<unsigned char>(k[1]);
  if (k[0] == 27) return key::Esc;
  if (k[0] == 13) return key::Enter;
  return key::None;
}

int PollKey() {
  g_key_code = KeyCodeOf(platform::ReadKeyNow());
  return g_key_code;
}

namespace {
bool Answers(const platform::KeyPress& key, char lower) {
  return key.size() == 1 && (key[0] == lower || key[0] == char(lower - 'a' + 'A'));
}
}  // namespace

bool IsYes(const platform::KeyPress& key) { return Answers(key, YesKey()); }
bool IsNo(const platform::KeyPress& key) { return Answers(key, NoKey()); }

// Reads on until no key waits, so the newest key wins and the ones before it are dropped; a plain
// letter pressed last gives key::None.
int PollLatestKey() {
  PollKey();
  while (platform::KeyWaiting()) PollKey();
  return g_key_code;
}

}  // namespace screen
