// SPDX-License-Identifier: GPL-3.0-or-later
// Directory listings and the file picker shared by pictures, fonts, stored
// cards and frames: the listing is read into the kind's name list and shown as
// two columns in the work area, where the cursor keys move the selection.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace screen {

enum class ListKind { Pictures, Fonts, Cards, Frames };

constexpr char kFrameExtension[] = ".rnd";

// Shows what the entry under the cursor holds (a font's sample, a frame at
// half size); called after every move while a list is not empty.
using Preview = void (*)(ListKind kind, int selection);
// TAB (a key the list otherwise ignores): shows the entry under the cursor
// until the next key, puts back what was there and returns that key, which
// the list then reads as ever.
using Look = platform::KeyPress (*)(ListKind kind, int selection);

// Fills the kind's name list. Pictures and fonts are listed once a run.
void MakeListing(ListKind kind);
// The next MakeListing of the kind lists its folder again (a file was
// added to it).
void ForgetListing(ListKind kind);
// Files came into the folders from outside the designer (the web page's
// uploads): every kind listed once a run is listed again at its next
// MakeListing. A list on the screen keeps its names until then.
void ListFoldersAgain();
// The number of selectable names of the last listing.
int NameCount(ListKind kind);
// Shows the list with selection 1; the chosen entry, or nothing on ESC.
std::optional<int> Pick(ListKind kind, Preview preview = nullptr, Look look = nullptr);
// Draws the names with the marks around the selection.
void ShowList(ListKind kind, int selection);
// Entry n of the kind's name list without the blanks that pad it.
std::string ChosenName(ListKind kind, int entry);
// Search path + chosen name + the kind's extension.
std::string ChosenFile(ListKind kind, int entry);

}  // namespace screen
