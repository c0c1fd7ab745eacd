// Text from outside (file names, lines of files, key-script tokens,
// address fields) as it may reach a terminal, the log or a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Valid UTF-8 stays as it is; every control character (below 0x20, DEL,
// and the C1 controls U+0080 to U+009F) and every byte that is not part
// of valid UTF-8 is shown as \xNN ("\x1b" for ESC), so that nothing a file
// holds can move the cursor, clear the screen or start a line of its own.
// After max_characters characters the text is cut and "…" follows.
std::string PrintableText(std::string_view text, std::size_t max_characters = std::string_view::npos);

// The length in bytes of the valid UTF-8 character at text[i], or 0.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);

}  // namespace platform
