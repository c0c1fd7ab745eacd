// F2: pictures from a picture file onto the card. The user picks a file,
// pages through its pictures fifteen at a time, takes one with the slot
// cursor, may negate and flip it, and moves it over the card; CR leaves it
// there (combined by OR), ESC takes it off again.
#include "pictures/picture_placement.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/file_picker.hpp"
#include "pictures/picture_file.hpp"
#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/moving.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

namespace key = screen::key;

constexpr int kNoteRow = 23;
constexpr int kNoteColumn = 52;
constexpr char kBeginNote[] = "-DATEIBEGINN-";
constexpr char kEndNote[] = " -DATEIENDE- ";
constexpr char kNoteGone[] = "              ";  // 14 blanks
constexpr int kQuestionColumn = 50;
constexpr char kNegateQuestion[] = "Bild negieren ? (j/n)";
constexpr char kFlipQuestion[] = "Bild umklappen? (j/n)";
constexpr char kQuestionGone[] = "                     ";  // 21 blanks

// A moving picture starts here on the card.
constexpr int kStartX = 100, kStartY = 150;

// The picture file being shown. position is the index of the first
// picture after the page on the screen (0 before the first page).
struct PictureRun {
  std::string file;
  std::int32_t last = -1;
  std::int32_t position = 0;
  int slot = 1;
};

int SlotLeft(int slot) { return screen::SlotAt(slot, 0); }
int SlotTop(int slot) { return screen::SlotAt(slot, 1); }

void ShowNote(const char* text) {
  screen::PrintAt(kNoteRow, kNoteColumn, text);
  platform::Beep();
  platform::Pause(1);
  screen::PrintAt(kNoteRow, kNoteColumn, kNoteGone);
}

// The last page is on the screen when the file holds nothing past it.
void EndCheck(const PictureRun& run) {
  if (run.last < run.position) ShowNote(kEndNote);
}

// One pass of the page cycle: the next page, or the note at either end.
void ShowPage(PictureRun& run) {
  run.slot = 1;
  screen::ShowStatus(screen::StatusPaging);
  if (run.position < 0) {
    run.position = kSlotCount;
    ShowNote(kBeginNote);
  } else {
    run.position = LoadPage(run.file, run.position, run.last);
    EndCheck(run);
  }
  screen::ShowStatus(screen::StatusPick);
}

void AskQuestions(int slot) {
  screen::PrintAt(kNoteRow, kQuestionColumn, kNegateQuestion);
  platform::Beep();
  while (screen::IsYes(screen::WaitAnswer(kNoteRow, kQuestionColumn, kNegateQuestion))) NegateSlot(slot);
  screen::PrintAt(kNoteRow, kQuestionColumn, kFlipQuestion);
  platform::Beep();
  while (screen::IsYes(screen::WaitAnswer(kNoteRow, kQuestionColumn, kFlipQuestion))) FlipSlot(slot);
  screen::PrintAt(kNoteRow, kQuestionColumn, kQuestionGone);
  DrawSlotCursor(slot, 0);
  screen::ShowStatus(screen::StatusPosition);
}

void TakeBackground(const Placement& at) {
  screen::GetBlock(at.x, at.y, at.x + kPictureWidth - 1, at.y + kPictureHeight - 1,
                   screen::Shared().BackgroundBuffer);
}

// The picture block moves over the card: the card under it is saved,
// restored before each move and never changed until CR.
void MovePicture(int slot) {
  auto& picture = screen::Shared().BlockBuffer;
  const auto& background = screen::Shared().BackgroundBuffer;
  screen::GetBlock(SlotLeft(slot), SlotTop(slot), SlotLeft(slot) + kPictureWidth - 1,
                   SlotTop(slot) + kPictureHeight - 1, picture);
  Placement at{kStartX, kStartY, 0};
  TakeBackground(at);
  screen::PutBlock(at.x, at.y, picture, screen::Action::Or);
  const screen::PointerScope pointer(screen::FollowPointer(kPictureWidth, kPictureHeight, [&](int x, int y) {
    screen::PutBlock(at.x, at.y, background, screen::Action::Pset);
    at.x = x;
    at.y = y;
    KeepOnCard(at);
    TakeBackground(at);
    screen::PutBlock(at.x, at.y, picture, screen::Action::Or);
  }));
  for (;;) {
    const int code = screen::PollLatestKey();
    if (code == key::None) {
      at.step = 0;
      continue;
    }
    if (code == key::Enter) return;
    screen::PutBlock(at.x, at.y, background, screen::Action::Pset);
    if (code == key::Esc) return;
    MovePlacement(at, code);
    TakeBackground(at);
    screen::PutBlock(at.x, at.y, picture, screen::Action::Or);
    platform::Pause(screen::kMovePause);
  }
}

// The slot whose picture (with the inner cursor line) lies under a pixel, or 0.
int SlotUnder(int x, int y) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (x >= SlotLeft(slot) - 2 && x <= SlotLeft(slot) + kPictureWidth + 1 && y >= SlotTop(slot) - 2 &&
        y <= SlotTop(slot) + kPictureHeight + 1) {
      return slot;
    }
  }
  return 0;
}

// A click on a picture: the cursor keys from the slot cursor to it, and CR.
screen::PointerKeys SlotPointer(const platform::PointerEvent& event, int from) {
  if (!screen::IsPress(event, platform::PointerButton::Left)) return screen::WheelPages(event);
  const int to = SlotUnder(event.x, event.y);
  if (to == 0) return {};
  const int rows = (to - 1) / kSlotColumns - (from - 1) / kSlotColumns;
  const int columns = (to - 1) % kSlotColumns - (from - 1) % kSlotColumns;
  screen::PointerKeys keys(std::size_t(std::abs(rows)), screen::ExtendedKey(rows > 0 ? key::Down : key::Up));
  keys.insert(keys.end(), std::size_t(std::abs(columns)), screen::ExtendedKey(columns > 0 ? key::Right : key::Left));
  keys.push_back(screen::EnterKey());
  return keys;
}

// F12 on the page (an extension): the picture editor on the picture under
// the slot cursor, as the slot shows it; then the same page again, loaded
// afresh (it may hold the changed picture), the same slot chosen.
void EditSlot(PictureRun& run) {
  const int slot = run.slot;
  screen::Raster picture = screen::MakeRaster(kPictureWidth, kPictureHeight);
  screen::GetBlock(SlotLeft(slot), SlotTop(slot), SlotLeft(slot) + kPictureWidth - 1,
                   SlotTop(slot) + kPictureHeight - 1, picture);
  const std::int32_t index = run.position - kSlotCount + slot - 1;
  EditPicture(run.file, index <= run.last ? index : -1, picture);
  run.last = CountPictures(run.file);
  run.position -= kSlotCount;
  ShowPage(run);
  run.slot = slot;
  DrawSlotCursor(run.slot, 1);
}

// Choosing a slot on the page; returns when the user leaves with ESC.
void ChooseSlots(PictureRun& run) {
  ShowPage(run);
  const screen::PointerScope pointer([&](const platform::PointerEvent& event) { return SlotPointer(event, run.slot); });
  for (;;) {
    const int code = screen::PollKey();
    DrawSlotCursor(run.slot, 1);
    if (code == key::None) continue;
    if (code == key::Esc) {
      screen::ClearWorkArea();
      return;
    }
    if (code == key::PageDown && run.last < run.position) {
      EndCheck(run);
      screen::ShowStatus(screen::StatusPick);
      continue;
    }
    if (code == key::PageDown || code == key::PageUp) {
      if (code == key::PageUp) run.position -= 2 * kSlotCount;
      DrawSlotCursor(run.slot, 0);
      ShowPage(run);
      continue;
    }
    if (code == key::F12) {
      EditSlot(run);
      continue;
    }
    if (code > key::Down) continue;
    DrawSlotCursor(run.slot, 0);
    run.slot = MoveSlot(run.slot, code);
    DrawSlotCursor(run.slot, 1);
    if (code != key::Enter) continue;
    AskQuestions(run.slot);
    MovePicture(run.slot);
    screen::CardStepDone();
    EndCheck(run);
    screen::ShowStatus(screen::StatusPick);
  }
}

constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (v & (1 << bit)) r |= 0x80 >> bit;
    }
    table[std::size_t(v)] = std::uint8_t(r);
  }
  return table;
}();

void TakeSlot(int slot) {
  screen::GetBlock(SlotLeft(slot), SlotTop(slot), SlotLeft(slot) + kPictureWidth - 1,
                   SlotTop(slot) + kPictureHeight - 1, screen::Shared().BlockBuffer);
}

}  // namespace

void DrawSlotCursor(int slot, int colour) {
  const int x = SlotLeft(slot), y = SlotTop(slot);
  screen::DrawBox(x - 2, y - 2, x + 89, y + 53, colour);
  screen::DrawBox(x - 5, y - 4, x + 92, y + 55, colour);
}

int MoveSlot(int slot, int code) {
  switch (code) {
    case key::Up: slot -= kSlotColumns; break;
    case key::Down: slot += kSlotColumns; break;
    case key::Right: slot += 1; break;
    case key::Left: slot -= 1; break;
    default: break;
  }
  if (slot > kSlotCount) slot -= kSlotCount;
  if (slot < 1) slot = 1;
  return slot;
}

void NegateSlot(int slot) {
  TakeSlot(slot);
  screen::PutBlock(SlotLeft(slot), SlotTop(slot), screen::Shared().BlockBuffer, screen::Action::Preset);
}

void FlipSlot(int slot) {
  TakeSlot(slot);
  auto& block = screen::Shared().BlockBuffer;
  // A slot row is 11 whole bytes: reverse their order and their bits.
  for (int r = 0; r < kPictureHeight; ++r) {
    std::uint8_t* row = block.data() + 4 + r * kPictureRowBytes;
    std::reverse(row, row + kPictureRowBytes);
    for (int k = 0; k < kPictureRowBytes; ++k) row[k] = kReversedBits[row[k]];
  }
  screen::PutBlock(SlotLeft(slot), SlotTop(slot), block, screen::Action::Pset);
}

void KeepOnCard(Placement& at) {
  if (at.x < kPlacementLeft) at.x = kPlacementLeft;
  if (at.y < kPlacementTop) at.y = kPlacementTop;
  if (at.x > kPlacementRight) at.x = kPlacementRight;
  if (at.y > kPlacementBottom) at.y = kPlacementBottom;
}

void MovePlacement(Placement& at, int code) {
  screen::MoveByKey(code, at.step, at.x, at.y);
  KeepOnCard(at);
  at.step = screen::NextStep(at.step);
}

void PlacePictures() {
  for (;;) {
    screen::ShowStatus(screen::StatusPick);
    screen::MakeListing(screen::ListKind::Pictures);
    const auto entry = screen::Pick(screen::ListKind::Pictures);
    if (!entry) return;
    WriteSlotTable();
    screen::ClearWorkArea();
    PictureRun run;
    run.file = screen::ChosenFile(screen::ListKind::Pictures, *entry);
    run.last = CountPictures(run.file);
    run.position = 0;
    ChooseSlots(run);
  }
}

}  // namespace pictures
