// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/file_picker.hpp"

#include <array>
#include <utility>

#include "platform/platform.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

// Reads a folder's names into the list of its kind, draws them two to a row and lets keys or the
// mouse choose one. MakeListing comes first: it fills the shared name list and g_counts, from
// which ShowList, Pick and ChosenName work. Pick redraws through ShowList after each move, and a
// mouse click reaches it as the cursor keys that lead to the clicked entry. The entry number it
// returns becomes a name or path through ChosenName and ChosenFile, and stays meaningful only
// until that kind is listed again.
struct KindInfo {
  int path_entry;
  // Opened and closed without being read: it only proves that the path is the folder or disk of
  // this kind.
  const char* marker;
  const char* pattern;
  const char* listing;
  const char* hint;
  const char* extension;
  bool once_per_run;
};

constexpr KindInfo kPicturesKind{kPicturePath, "bilder", "*.shp", "bild.dir", kPictureDiskHint,
                                 ".shp", true};
constexpr KindInfo kFontsKind{kFontPath, "font", "*.fon", "schrift.dir", kFontListHint, ".fon",
                              true};
// The one kind listed afresh at every MakeListing, so cards stored during the run appear without
// ForgetListing.
constexpr KindInfo kCardsKind{kCardPath, "eps", "*.eps", "eps.dir", kCardListHint, ".eps", false};
constexpr KindInfo kFramesKind{kFramePath, "rand", "*.rnd", "rand.dir", kFrameDiskHint, kFrameExtension, true};

constexpr int kHeaderItems = 4;
constexpr int kLastEntry = kNameListSize - 1;  // 36
constexpr std::size_t kNameWidth = 8;

// Indexed by the value of ListKind, as is g_changed: a new kind needs both arrays enlarged.
std::array<int, 4> g_counts{};
std::array<bool, 4> g_changed{};  // listed again at the next MakeListing

const KindInfo& Info(ListKind kind) {
  switch (kind) {
    case ListKind::Pictures: return kPicturesKind;
    case ListKind::Fonts: return kFontsKind;
    case ListKind::Cards: break;
    case ListKind::Frames: return kFramesKind;
  }
  return kCardsKind;
}

std::array<std::string, kNameListSize>& Names(ListKind kind) {
  switch (kind) {
    case ListKind::Pictures: return Shared().PictureNames;
    case ListKind::Fonts: return Shared().FontNames;
    case ListKind::Cards: break;
    case ListKind::Frames: return Shared().FrameNames;
  }
  return Shared().CardNames;
}

int& Count(ListKind kind) { return g_counts[std::size_t(kind)]; }

}  // namespace

void ShowList(ListKind kind, int selection) {
  auto& names = Names(kind);
  auto& left = Shared().LeftMarks;
  auto& right = Shared().RightMarks;
  const int count = Count(kind);
  // Other kinds than cards get one entry more, which adds a row when the count is even: 6 names
  // draw entries 1 to 8 in four rows, while 6 cards draw three. An empty card list draws nothing.
  const int last_first = kind == ListKind::Cards ? count : count + 1;
  for (int n = 1; n <= last_first && n + 1 <= kLastEntry + 1; n += 2) {
    for (int e : {n, n + 1}) {
      if (e > kLastEntry) continue;
      left[std::size_t(e)] = "  ";
      right[std::size_t(e)] = "  ";
    }
  }
  if (selection >= 1 && selection <= kLastEntry) {
    left[std::size_t(selection)] = ">>";
    right[std::size_t(selection)] = "<<";
  }
  int row = 3;
  for (int n = 1; n <= last_first; n += 2, ++row) {
    for (int k = 0; k < 2; ++k) {
      const int e = n + k;
      if (e > kLastEntry) continue;
      PrintAt(row, k == 0 ? 40 : 60, left[std::size_t(e)] + names[std::size_t(e)] + right[std::size_t(e)]);
    }
  }
}

void MakeListing(ListKind kind) {
  const KindInfo& info = Info(kind);
  auto& names = Names(kind);
  bool& changed = g_changed[std::size_t(kind)];
  // An empty first name counts as not yet listed, which is how ForgetListing works; an empty
  // folder is therefore read again each time.
  if (info.once_per_run && !names[1].empty() && !changed) return;
  changed = false;
  const std::string path = ConfigEntry(info.path_entry);
  // Set before the first file is touched, so that the error handler has this kind's hint if the
  // open fails.
  ErrorHint() = info.hint;
  platform::OpenFile(path + info.marker, platform::FileMode::Input);
  platform::CloseFile();
  platform::WriteListing(path, info.pattern, info.listing);
  platform::OpenFile(path + info.listing, platform::FileMode::Input);
  for (int i = 0; i < kHeaderItems && !platform::AtEnd(); ++i) platform::ReadItem();
  int k = 0;
  while (!platform::AtEnd() && k < kLastEntry) names[std::size_t(++k)] = platform::ReadItem();
  platform::CloseFile();
  // The last item read is not taken as a name. With 7 items after the header, k is 7: entries 1 to
  // 6 are cut to eight characters, entry 7 is cleared with the rest and the count is 6. At most 35
  // names fit.
  for (int i = 1; i < k; ++i) names[std::size_t(i)] = names[std::size_t(i)].substr(0, kNameWidth);
  for (int i = std::max(k, 1); i <= kLastEntry; ++i) names[std::size_t(i)].clear();
  Count(kind) = std::max(k - 1, 0);
}

void ForgetListing(ListKind kind) { Names(kind)[1].clear(); }

void ListFoldersAgain() { g_changed.fill(true); }

int NameCount(ListKind kind) { return Count(kind); }

namespace {

constexpr int kFirstListRow = 3;
constexpr int kListColumns[2] = {40, 60};
constexpr int kEntryCells = 12;  // marks, name, marks

// The entry shown under a pixel, or 0.
int EntryAt(const platform::PointerEvent& event) {
  const Cell cell = CellAt(event.x, event.y);
  for (int k = 0; k < 2; ++k) {
    if (cell.row >= kFirstListRow && cell.column >= kListColumns[k] && cell.column < kListColumns[k] + kEntryCells) {
      // Row 5, column 63 gives 2 * 2 + 1 + 1 = 6. The result may lie beyond the last name;
      // ListPointer checks that.
      return 2 * (cell.row - kFirstListRow) + 1 + k;
    }
  }
  return 0;
}

// A click on a name: the cursor keys that take the selection there (two
// entries a row), or CR on the name already selected.
PointerKeys ListPointer(const platform::PointerEvent& event, int selection, int count) {
  if (!IsPress(event, platform::PointerButton::Left)) return WheelPages(event);
  const int entry = EntryAt(event);
  if (entry < 1 || entry > count) return {};
  if (entry == selection) return {EnterKey()};
  const int distance = entry > selection ? entry - selection : selection - entry;
  // From 2 to 7 the distance is 5: two Downs reach 6 and one Right reaches 7. Each step stays
  // between the two entries, so Pick never wraps on the way.
  PointerKeys keys(std::size_t(distance / 2), ExtendedKey(entry > selection ? key::Down : key::Up));
  if (distance % 2 != 0) keys.push_back(ExtendedKey(entry > selection ? key::Right : key::Left));
  return keys;
}

}  // namespace

std::optional<int> Pick(ListKind kind, Preview preview, Look look) {
  int selection = 1;
  const auto show = [&] {
    ShowList(kind, selection);
    if (preview != nullptr && Count(kind) >= 1) preview(kind, selection);
  };
  show();
  platform::KeyPress after_look;  // the key that ended a look, read next
  // The handler refers to the local selection, so a click is measured from where the selection
  // stands at that moment.
  const PointerScope pointer(
      [&](const platform::PointerEvent& event) { return ListPointer(event, selection, Count(kind)); });
  for (;;) {
    int code = key::None;
    if (look == nullptr) {
      while (code == key::None) code = kind == ListKind::Fonts ? PollLatestKey() : PollKey();
    } else {
      platform::KeyPress k;
      while (KeyCodeOf(k) == key::None && k != "\t") {
        // The key that ended a look is used once, before any new key is read; another TAB there
        // opens the next look.
        k = after_look.empty() ? platform::ReadKeyNow() : std::exchange(after_look, {});
      }
      code = KeyCode() = KeyCodeOf(k);
      if (k == "\t") {
        if (Count(kind) >= 1) after_look = look(kind, selection);
        continue;
      }
    }
    const int count = Count(kind);
    if (code == key::Esc) return std::nullopt;
    if (code == key::Enter) {
      if (count >= 1) return selection;
      continue;  // an empty list offers nothing to take
    }
    switch (code) {
      case key::Up: selection -= 2; break;
      case key::Down: selection += 2; break;
      case key::Right: selection += 1; break;
      case key::Left: selection -= 1; break;
      default: break;
    }
    if (count >= 1) {
      // Wrapped as often as needed: with a single name, Down from it
      // would otherwise stay past the last name.
      while (selection > count) selection -= count;
      // Up from either entry of the first row goes to the last name, not to the same column: with
      // 6 names, Up from 1 gives -1 and then 6, though Down from 5 gives 7 and then 1.
      if (selection < 1) selection = count;
    } else {
      selection = 1;
    }
    show();
  }
}

std::string ChosenName(ListKind kind, int entry) {
  std::string name = Names(kind)[std::size_t(entry)];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string ChosenFile(ListKind kind, int entry) {
  const KindInfo& info = Info(kind);
  // Joined without a separator, so the configured path must bring its own at the end; MakeListing
  // relies on the same.
  return ConfigEntry(info.path_entry) + ChosenName(kind, entry) + info.extension;
}

}  // namespace screen
