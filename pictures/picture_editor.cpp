// The picture editor ("Bild zeichnen", Ctrl+B in the main menu, F12 on
// F2's picture page): one 88 x 52 picture, enlarged four times with a dot
// grid between the pixels and at its real size beside it, changed with the
// drawing tools and a few moves of the whole picture, with its own undo.
// Saving writes it into a picture file of the picture folder: back into the
// user's file it came from, after the last picture of a user's file, or as
// the first of a new one; never into a file of the starter disk.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "pictures/card_view.hpp"
#include "pictures/drawing_tools.hpp"
#include "pictures/picture_file.hpp"
#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/file_names.hpp"
#include "screen/file_picker.hpp"
#include "screen/line_input.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

using screen::Point;
using screen::Raster;

constexpr std::string_view kStatusEditor = "Cursor > Punkt  CR > setzen  F5 > Sichern ";
constexpr std::string_view kStatusTake = "Cursor > Position  CR > uebernehmen >ESC< ";
constexpr std::string_view kStatusSave = "Name der Bilddatei  CR > Sichern    >ESC< ";
static_assert(IsStatusText(kStatusEditor) && IsStatusText(kStatusTake) && IsStatusText(kStatusSave));

// The enlarged picture: each pixel a 3 x 3 block in a cell of 4 x 4, a
// dot of the grid at every cell corner.
constexpr int kCell = 4;
constexpr int kGridX = 290, kGridY = 18;
constexpr int kGridWidth = kPictureWidth * kCell + 1, kGridHeight = kPictureHeight * kCell + 1;
// The picture at its real size, framed, below the right end of the grid.
constexpr int kRealX = 616, kRealY = 252;

constexpr int kColumn = 33;
constexpr int kFieldWidth = 34;
constexpr int kToolRow = 18, kCursorRow = 19, kFileRow = 20;
constexpr int kNoticeRow = 23, kReasonRow = 24, kNoticeColumn = 34;
constexpr std::array<const char*, 4> kHelp = {
    "S L R E F G V T wie beim Zeichnen",
    "8 2 4 6 schieben, M U spiegeln",
    "D drehen  N negieren  Entf leer",
    "A von der Karte  Strg+Z/Y zurueck",
};

constexpr char kSaved[] = "  Bild gespeichert !    ";
constexpr char kBadName[] = "  Name nicht erlaubt !  ";
constexpr char kStarterFile[] = "Datei der Startdiskette!";
constexpr char kStarterReason[] = "Sie bleibt, wie sie ist: anderer Name.";
constexpr char kFolderFull[] = "Bilder voll: 35 Dateien!";
constexpr char kTooLarge[] = "  Datei zu gross !      ";
constexpr char kTooLargeReason[] = "Hoechstens 4 MB; anderer Name.";
constexpr char kNamePrompt[] = "Name der Bilddatei";
constexpr char kReplaceQuestion[] = "Bild dort ersetzen ? (j/n)";
constexpr char kAppendQuestion[] = "Bild anhaengen ? (j/n)";
constexpr char kLeaveQuestion[] = "Nicht gesichert! Ende ? (j/n)";
constexpr char kPictureExtension[] = ".shp";
constexpr char kPicturePattern[] = "*.shp";
constexpr int kMaxPictureFiles = 35;  // F2's list shows no more
constexpr int kUndoSteps = 100;

constexpr char kCtrlY = 25, kCtrlZ = 26;

struct Editor {
  Drawing d;
  Raster last;  // the pixels after the last step
  std::vector<Raster> undo, redo;
  Raster saved;       // as the file holds it (empty: never saved)
  std::string file;   // the picture file it belongs to ("" for a new one)
  std::int32_t index = -1;
};

// ---------------------------------------------------------------- showing

// Whether the picture differs from what its file holds (a new picture:
// whether anything is drawn).
bool Unsaved(const Editor& ed) {
  if (ed.saved.empty()) return ed.d.pixels != screen::MakeRaster(kPictureWidth, kPictureHeight);
  return ed.saved != ed.d.pixels;
}

Raster GridImage(const Raster& picture, Point cursor) {
  Raster grid = screen::MakeRaster(kGridWidth, kGridHeight);
  for (int y = 0; y <= kPictureHeight; ++y) {
    for (int x = 0; x <= kPictureWidth; ++x) {
      screen::SetRasterPixel(grid, {x * kCell, y * kCell}, 1);
      if (screen::RasterPixel(picture, {x, y}) == 1) {
        screen::RasterBox(grid, {x * kCell + 1, y * kCell + 1}, {x * kCell + 3, y * kCell + 3}, 1, true);
      }
    }
  }
  // The cursor: the cell's outline inverted.
  const Point a{cursor.x * kCell, cursor.y * kCell};
  for (int k = 0; k <= kCell; ++k) {
    for (const Point p : {Point{a.x + k, a.y}, Point{a.x + k, a.y + kCell}}) {
      screen::SetRasterPixel(grid, p, 1 - screen::RasterPixel(grid, p));
    }
  }
  for (int k = 1; k < kCell; ++k) {
    for (const Point p : {Point{a.x, a.y + k}, Point{a.x + kCell, a.y + k}}) {
      screen::SetRasterPixel(grid, p, 1 - screen::RasterPixel(grid, p));
    }
  }
  return grid;
}

std::string FileLabel(const Editor& ed) {
  if (ed.file.empty()) return "Bild     : neu";
  const std::size_t slash = ed.file.find_last_of("\\:");
  std::string name = ed.file.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() > 4) name.resize(name.size() - 4);
  std::string label = "Bild     : " + screen::UpperCase(name);
  if (ed.index >= 0) label += " Nr. " + std::to_string(ed.index + 1);
  return label;
}

void ShowTexts(const Editor& ed) {
  const Drawing& d = ed.d;
  PrintField(kToolRow, kColumn, ToolName(d) + ", " + ColourName(d), kFieldWidth);
  char place[40];
  std::snprintf(place, sizeof place, "X %2d  Y %2d", d.cursor.x, d.cursor.y);
  PrintField(kCursorRow, kColumn, std::string("Cursor   : ") + place + (Unsaved(ed) ? "   *" : ""),
             kFieldWidth);
  PrintField(kFileRow, kColumn, FileLabel(ed), kFieldWidth);
  for (std::size_t i = 0; i < kHelp.size(); ++i) PrintField(kFileRow + 1 + int(i), kColumn, kHelp[i], kFieldWidth);
}

void ShowEditor(const Editor& ed) {
  const Raster shown = DrawingPreview(ed.d);
  screen::PutBlock(kGridX, kGridY, GridImage(shown, ed.d.cursor), screen::Action::Pset);
  screen::PutBlock(kRealX, kRealY, shown, screen::Action::Pset);
  ShowTexts(ed);
}

void DrawFrame() {
  screen::DrawBox(kRealX - 3, kRealY - 3, kRealX + kPictureWidth + 2, kRealY + kPictureHeight + 2, 1);
}

// The rows below the grid, for a dialogue.
void ClearTexts() { screen::FillRect(286, 235, kRealX - 5, 345); }

void Notice(const char* text, const char* reason = nullptr) {
  screen::PrintAt(kNoticeRow, kNoticeColumn, text);
  if (reason != nullptr) screen::PrintAt(kReasonRow, kNoticeColumn, reason);
  platform::Beep();
  platform::Pause(reason != nullptr ? 2 : 1);
  ClearTexts();
}

// ---------------------------------------------------------------- steps

void Commit(Editor& ed) {
  if (ed.d.pixels == ed.last) return;
  ed.undo.push_back(ed.last);
  if (int(ed.undo.size()) > kUndoSteps) ed.undo.erase(ed.undo.begin());
  ed.redo.clear();
  ed.last = ed.d.pixels;
}

void StepBack(Editor& ed, bool forward) {
  if (EndPending(ed.d) == Reaction::StepDone) Commit(ed);
  auto& from = forward ? ed.redo : ed.undo;
  auto& to = forward ? ed.undo : ed.redo;
  if (from.empty()) {
    platform::Beep();
    return;
  }
  to.push_back(ed.d.pixels);
  ed.d.pixels = from.back();
  from.pop_back();
  ed.last = ed.d.pixels;
}

template <class Change>
void ChangeAll(Editor& ed, Change&& change) {
  if (EndPending(ed.d) == Reaction::StepDone) Commit(ed);
  change(ed.d.pixels);
  Commit(ed);
}

// 88 x 52 of the card become the picture: a frame of that size moves over
// the card (cursor keys, or following the pointer) and CR takes what is in
// it; ESC leaves the picture as it was.
void TakeFromCard(Editor& ed) {
  const Raster card = TakeCardRaster();
  Point at{97, 148};  // where F2 starts a picture
  bool moved = false;
  const screen::PointerScope pointer(screen::FollowPointer(kPictureWidth, kPictureHeight, [&](int left, int top) {
    at = {std::clamp(left - screen::kCardArea.x1, 0, screen::kCardWidth - kPictureWidth),
          std::clamp(top - screen::kCardArea.y1, 0, screen::kCardHeight - kPictureHeight)};
    moved = true;
  }));
  screen::ShowStatus(kStatusTake);
  for (;;) {
    ShowOnCard(card);
    InvertOutline(at, {at.x + kPictureWidth - 1, at.y + kPictureHeight - 1});
    const platform::KeyPress key = NextKey(moved);
    const int code = screen::KeyCodeOf(key);
    if (code == screen::key::Esc) break;
    if (IsPointKey(key)) {
      ChangeAll(ed, [&](Raster& pixels) {
        pixels = screen::CutRaster(card, at, {at.x + kPictureWidth - 1, at.y + kPictureHeight - 1});
      });
      break;
    }
    MovePoint(at, code, screen::kCardWidth - kPictureWidth + 1, screen::kCardHeight - kPictureHeight + 1);
  }
  ShowOnCard(card);
  screen::ShowStatus(kStatusEditor);
}

// ---------------------------------------------------------------- saving

bool Ask(const char* question) {
  screen::PrintAt(kNoticeRow, kNoticeColumn, question);
  platform::Beep();
  const bool yes = screen::IsYes(screen::WaitAnswer(kNoticeRow, kNoticeColumn, question));
  ClearTexts();
  return yes;
}

// A name for a new file that the folder does not hold yet.
std::string OfferedName(const std::string& folder) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = "EIGENE" + std::to_string(n);
    if (name.size() <= screen::kMaxBaseNameLength && !platform::FileExists(folder + name + kPictureExtension)) {
      return name;
    }
  }
  return "";
}

void Written(Editor& ed, const std::string& file, std::int32_t index) {
  ed.file = file;
  ed.index = index;
  ed.saved = ed.d.pixels;
  // F2 lists the folder again, so it shows a new file at once.
  screen::ForgetListing(screen::ListKind::Pictures);
  screen::PrintAt(kNoticeRow, kNoticeColumn, kSaved);
  platform::Pause(1);
  ClearTexts();
}

void Save(Editor& ed) {
  if (EndPending(ed.d) == Reaction::StepDone) Commit(ed);
  ClearTexts();
  const Raster rows(ed.d.pixels.begin() + 4, ed.d.pixels.end());
  if (!ed.file.empty() && ed.index >= 0 && !platform::IsStarterFile(ed.file) && Ask(kReplaceQuestion)) {
    const std::int32_t index = WritePicture(ed.file, ed.index, rows);
    if (index >= 0) {
      Written(ed, ed.file, index);
      return;
    }
    Notice(kTooLarge, kTooLargeReason);
  }
  const std::string folder = screen::ConfigEntry(screen::kPicturePath);
  screen::ErrorHint() = kPictureDiskHint;
  platform::OpenFile(folder + "bilder", platform::FileMode::Input);  // the folder's marker
  platform::CloseFile();
  screen::ShowStatus(kStatusSave);
  for (;;) {
    screen::Locate(kNoticeRow - 2, kColumn);
    const std::string name =
        screen::UpperCase(screen::TextAnswer(screen::LineInput(kNamePrompt, OfferedName(folder))));
    ClearTexts();
    if (name.empty()) break;
    if (const char* problem = screen::BaseNameProblem(name)) {
      Notice(kBadName, problem);
      continue;
    }
    const std::string file = folder + name + kPictureExtension;
    if (platform::IsStarterFile(file)) {
      Notice(kStarterFile, kStarterReason);
      continue;
    }
    if (platform::FileExists(file)) {
      if (!Ask(kAppendQuestion)) continue;
    } else if (platform::CountListable(folder, kPicturePattern) >= kMaxPictureFiles) {
      Notice(kFolderFull);
      continue;
    }
    const std::int32_t index = WritePicture(file, -1, rows);
    if (index < 0) {
      Notice(kTooLarge, kTooLargeReason);
      continue;
    }
    Written(ed, file, index);
    break;
  }
  screen::ShowStatus(kStatusEditor);
}

// ---------------------------------------------------------------- keys

// Returns false when the editor ends.
bool EditorKey(Editor& ed, const platform::KeyPress& key) {
  const int code = screen::KeyCodeOf(key);
  if (key == std::string(1, kCtrlZ) || key == std::string(1, kCtrlY)) {
    StepBack(ed, key[0] == kCtrlY);
    return true;
  }
  if (code == screen::key::F1 + 4) {
    Save(ed);
    return true;
  }
  if (code == screen::key::Delete) {
    ChangeAll(ed, [](Raster& pixels) { pixels = screen::MakeRaster(kPictureWidth, kPictureHeight); });
    return true;
  }
  if (key.size() == 1 && !ed.d.anchor) {
    switch (key[0]) {
      case '8': ChangeAll(ed, [](Raster& p) { screen::ShiftRaster(p, 0, -1); }); return true;
      case '2': ChangeAll(ed, [](Raster& p) { screen::ShiftRaster(p, 0, 1); }); return true;
      case '4': ChangeAll(ed, [](Raster& p) { screen::ShiftRaster(p, -1, 0); }); return true;
      case '6': ChangeAll(ed, [](Raster& p) { screen::ShiftRaster(p, 1, 0); }); return true;
      default: break;
    }
  }
  switch (KeyLetter(key)) {
    case 'M': ChangeAll(ed, screen::MirrorLeftRight); return true;
    case 'U': ChangeAll(ed, screen::MirrorUpDown); return true;
    case 'D': ChangeAll(ed, screen::HalfTurn); return true;
    case 'N': ChangeAll(ed, screen::NegateRaster); return true;
    case 'A':
      if (EndPending(ed.d) == Reaction::StepDone) Commit(ed);
      TakeFromCard(ed);
      return true;
    default: break;
  }
  const Reaction r = DrawingKey(ed.d, key);
  if (r == Reaction::StepDone) Commit(ed);
  if (r == Reaction::Leave) {
    return Unsaved(ed) && !Ask(kLeaveQuestion);
  }
  return true;
}

// The picture point under the pointer, kept on the picture; whether the
// pointer is on the grid at all.
Point GridPointAt(const platform::PointerEvent& event) {
  return {std::clamp((event.x - kGridX) / kCell, 0, kPictureWidth - 1),
          std::clamp((event.y - kGridY) / kCell, 0, kPictureHeight - 1)};
}

bool OnGrid(const platform::PointerEvent& event) {
  return event.x >= kGridX && event.y >= kGridY && event.x < kGridX + kGridWidth - 1 &&
         event.y < kGridY + kGridHeight - 1;
}

}  // namespace

void EditPicture(const std::string& file, std::int32_t index, const screen::Raster& picture) {
  Editor ed;
  ed.d.pixels = picture;
  ed.d.cursor = {kPictureWidth / 2, kPictureHeight / 2};
  ed.last = picture;
  if (!file.empty()) ed.saved = picture;
  ed.file = file;
  ed.index = index;
  screen::ClearWorkArea();
  screen::ShowStatus(kStatusEditor);
  DrawFrame();
  bool moved = false;
  const screen::PointerScope pointer([&](const platform::PointerEvent& event) {
    return DrawingPointer(ed.d, event, GridPointAt(event), OnGrid(event), moved);
  });
  for (;;) {
    ShowEditor(ed);
    if (!EditorKey(ed, NextKey(moved))) break;
  }
  screen::ClearWorkArea();
}

void NewPicture() { EditPicture("", -1, screen::MakeRaster(kPictureWidth, kPictureHeight)); }

}  // namespace pictures
