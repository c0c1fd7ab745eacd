/*
 * Lists the files of one kind from its configured path and lets the user choose one with the
 * cursor keys. MakeListing has a listing file written, reads it back into the shared name arrays
 * and stores the count. It has to run before Pick, which relies on both. Pick redraws the
 * two-column list after each key that neither takes an entry nor leaves, and shows a sample for
 * fonts and a preview for frames. The entry number it returns is turned into a name or a full path
 * by ChosenName and ChosenFile.
 */
#include "pictures/file_picker.hpp"

#include <array>

#include "config/config.hpp"
#include "lettering/lettering.hpp"
#include "pictures/frames.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "shell/shell.hpp"

namespace pictures {

namespace {

// What differs between the kinds. The marker, pattern and listing names all apply to the path
// found under path_entry, and once_per_run lets a list already read be kept.
struct KindInfo {
  int path_entry;
  const char* marker;
  const char* pattern;
  const char* listing;
  const char* hint;
  const char* extension;
  bool once_per_run;
};

constexpr KindInfo kPicturesKind{config::PicturePath, "bilder", "*.shp", "bild.dir", "Bilder Disc einlegen !",
                                 ".shp", true};
constexpr KindInfo kFontsKind{config::FontPath, "font", "*.fon", "schrift.dir", "Schrift Disc einlegen !", ".fon",
                              true};
constexpr KindInfo kCardsKind{config::CardPath, "eps", "*.eps", "eps.dir", "Ablage Disc einlegen !", ".eps", false};
constexpr KindInfo kFramesKind{config::FramePath, "rand", "*.rnd", "rand.dir", kFrameDiskHint, kFrameExtension, true};

constexpr int kHeaderItems = 4;
// Names use entries 1 to 36; entry 0 is left alone here.
constexpr int kLastEntry = screen::kNameListSize - 1;  // 36
constexpr std::size_t kNameWidth = 8;

// Indexed by the value of ListKind, so another kind needs a larger array.
std::array<int, 4> g_counts{};

const KindInfo& Info(ListKind kind) {
  switch (kind) {
    case ListKind::Pictures: return kPicturesKind;
    case ListKind::Fonts: return kFontsKind;
    case ListKind::Cards: break;
    case ListKind::Frames: return kFramesKind;
  }
  return kCardsKind;
}

std::array<std::string, screen::kNameListSize>& Names(ListKind kind) {
  switch (kind) {
    case ListKind::Pictures: return screen::Shared().PictureNames;
    case ListKind::Fonts: return screen::Shared().FontNames;
    case ListKind::Cards: break;
    case ListKind::Frames: return screen::Shared().FrameNames;
  }
  return screen::Shared().CardNames;
}

int& Count(ListKind kind) { return g_counts[std::size_t(kind)]; }

void Draw(ListKind kind, int selection) {
  auto& names = Names(kind);
  auto& left = screen::Shared().LeftMarks;
  auto& right = screen::Shared().RightMarks;
  const int count = Count(kind);
  // Kinds other than cards go one entry further. With 4 names, cards draw the rows starting at 1
  // and 3, the others also the row of 5 and 6, whose names are empty.
  const int last_first = kind == ListKind::Cards ? count : count + 1;
  for (int n = 1; n <= last_first && n + 1 <= kLastEntry + 1; n += 2) {
    for (int e : {n, n + 1}) {
      if (e > kLastEntry) continue;
      left[std::size_t(e)] = "  ";
      right[std::size_t(e)] = "  ";
    }
  }
  // The old marks were blanked above, so one entry at a time carries arrows. Blanks and arrows are
  // both two wide, which keeps the names in place.
  if (selection >= 1 && selection <= kLastEntry) {
    left[std::size_t(selection)] = ">>";
    right[std::size_t(selection)] = "<<";
  }
  int row = 3;
  for (int n = 1; n <= last_first; n += 2, ++row) {
    for (int k = 0; k < 2; ++k) {
      const int e = n + k;
      if (e > kLastEntry) continue;
      // Odd entries stand in column 40 and even ones in column 60: entry 6 is in row 5, column 60.
      screen::PrintAt(row, k == 0 ? 40 : 60,
                      left[std::size_t(e)] + names[std::size_t(e)] + right[std::size_t(e)]);
    }
  }
}

void AfterDraw(ListKind kind, int selection) {
  if (kind == ListKind::Fonts && Count(kind) >= 1) lettering::ShowFontSample(ChosenName(kind, selection));
  if (kind == ListKind::Frames && Count(kind) >= 1) {
    ShowFramePreview(ChosenFile(kind, selection));
    // The names stay readable where a long list reaches the preview, and
    // come back after a disk error has cleared the work area.
    Draw(kind, selection);
  }
}

}  // namespace

void MakeListing(ListKind kind) {
  const KindInfo& info = Info(kind);
  auto& names = Names(kind);
  // The first name tells whether the list was read before, so an empty list is read again at the
  // next call.
  if (info.once_per_run && !names[1].empty()) return;
  const std::string path = config::Entry(info.path_entry);
  shell::ErrorHint() = info.hint;
  // Nothing is read from the marker file; it only has to open.
  platform::OpenFile(path + info.marker, platform::FileMode::Input);
  platform::CloseFile();
  platform::WriteListing(path, info.pattern, info.listing);
  platform::OpenFile(path + info.listing, platform::FileMode::Input);
  // The first four items of the listing are not names and are skipped.
  for (int i = 0; i < kHeaderItems && !platform::AtEnd(); ++i) platform::ReadItem();
  int k = 0;
  while (!platform::AtEnd() && k < kLastEntry) names[std::size_t(++k)] = platform::ReadItem();
  platform::CloseFile();
  for (int i = 1; i < k; ++i) names[std::size_t(i)] = names[std::size_t(i)].substr(0, kNameWidth);
  // The last item read is not kept as a name. With k = 6, entries 1 to 5 are cut to 8 characters,
  // entry 6 onward is cleared and the count is 5. When nothing was read, max keeps entry 0
  // untouched and the count at 0.
  for (int i = std::max(k, 1); i <= kLastEntry; ++i) names[std::size_t(i)].clear();
  Count(kind) = std::max(k - 1, 0);
}

int NameCount(ListKind kind) { return Count(kind); }

std::optional<int> Pick(ListKind kind) {
  int selection = 1;
  Draw(kind, selection);
  AfterDraw(kind, selection);
  for (;;) {
    int code = shell::key::None;
    while (code == shell::key::None) code = kind == ListKind::Fonts ? shell::PollLatestKey() : shell::PollKey();
    const int count = Count(kind);
    if (code == shell::key::Esc) return std::nullopt;
    if (code == shell::key::Enter) {
      if (count >= 1) return selection;
      continue;  // an empty list offers nothing to take
    }
    switch (code) {
      // Two names share a row, so a step up or down is two entries.
      case shell::key::Up: selection -= 2; break;
      case shell::key::Down: selection += 2; break;
      case shell::key::Right: selection += 1; break;
      case shell::key::Left: selection -= 1; break;
      default: break;
    }
    if (count >= 1) {
      // Wrapped as often as needed: with a single name, Down from it
      // would otherwise stay past the last name.
      while (selection > count) selection -= count;
      // With 5 names, Up from 2 gives 0 and lands on 5, while Down from 4 gives 6, which the loop
      // above brings to 1.
      if (selection < 1) selection = count;
    } else {
      selection = 1;
    }
    Draw(kind, selection);
    AfterDraw(kind, selection);
  }
}

// Trailing blanks are removed, since they would otherwise stand between the name and the extension
// in ChosenFile.
std::string ChosenName(ListKind kind, int entry) {
  std::string name = Names(kind)[std::size_t(entry)];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string ChosenFile(ListKind kind, int entry) {
  const KindInfo& info = Info(kind);
  // No separator is added, so the configured path must end with its own.
  return config::Entry(info.path_entry) + ChosenName(kind, entry) + info.extension;
}

}  // namespace pictures
