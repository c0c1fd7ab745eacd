// The language the designer speaks. German is the source text of every
// screen and stays the default: with it every text is shown exactly as
// written. Another language takes its texts from its catalogue (po/*.po,
// compiled in), each in the cells of the German text it stands for, and its
// own keys for yes and no.
#pragma once

#include <string>
#include <string_view>

namespace screen {

// "de", "en"...; a code without a catalogue is German.
void UseLanguage(std::string_view code);
bool SpeaksGerman();
// The text to show for a German text: itself, or its translation in as many
// cells (a pattern's "%s" takes what stands there in the German text, which
// is looked up in its turn).
std::string Shown(std::string_view german);
// The keys that answer yes and no, lower case ("j" and "n" in German).
char YesKey();
char NoKey();

}  // namespace screen
