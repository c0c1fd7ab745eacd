// F6: clear the whole card, or clear parts of it with the erase tool, a
// 31 x 21 frame moved with the cursor keys that clears its inside on CR.
#include <algorithm>

#include "lettering/lettering.hpp"
#include "platform/platform.hpp"
#include "screen/moving.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace lettering {

namespace {

constexpr const char* kWholeCardQuestion = "Gesamtes Bild loeschen ? (j/n)";
constexpr int kQuestionRow = 22;
constexpr int kQuestionColumn = 44;

// The frame spans (x, y) to (x + 30, y + 20); CR clears the inside.
constexpr int kFrameWidth = 31;
constexpr int kFrameHeight = 21;
constexpr int kStartX = 100;
constexpr int kStartY = 170;
// The outline may lie on the innermost frame line; the inside stays on
// the card.
constexpr int kMinX = screen::kCardArea.x1 - 1;
constexpr int kMinY = screen::kCardArea.y1 - 1;
constexpr int kMaxX = screen::kCardArea.x2 + 2 - kFrameWidth;
constexpr int kMaxY = screen::kCardArea.y2 + 2 - kFrameHeight;

// The page under the outline is kept, so the outline never joins the card.
void ShowFrame(int x, int y) {
  screen::GetBlock(x, y, x + kFrameWidth - 1, y + kFrameHeight - 1, screen::Shared().BlockBuffer);
  screen::DrawBox(x, y, x + kFrameWidth - 1, y + kFrameHeight - 1, 1);
}

void HideFrame(int x, int y) { screen::PutBlock(x, y, screen::Shared().BlockBuffer, screen::Action::Pset); }

void EraseTool() {
  screen::ClearWorkArea();
  int x = kStartX, y = kStartY, s = 0;
  auto keep_on_card = [&] {
    x = std::max(std::min(x, kMaxX), kMinX);
    y = std::max(std::min(y, kMaxY), kMinY);
  };
  ShowFrame(x, y);
  const screen::PointerScope pointer(screen::FollowPointer(kFrameWidth, kFrameHeight, [&](int left, int top) {
    HideFrame(x, y);
    x = left;
    y = top;
    keep_on_card();
    ShowFrame(x, y);
  }));
  for (;;) {
    const int code = screen::PollLatestKey();
    if (code == screen::key::None) {
      s = 0;
      continue;
    }
    HideFrame(x, y);
    if (code == screen::key::Esc) return;
    if (code == screen::key::Enter) {
      screen::FillRect(x + 1, y + 1, x + kFrameWidth - 2, y + kFrameHeight - 2);
      // The stroke is fixed: a step of its own, taken before the outline
      // is drawn again.
      screen::CardStepDone();
      ShowFrame(x, y);
      continue;
    }
    screen::MoveByKey(code, s, x, y);
    keep_on_card();
    ShowFrame(x, y);
    s = screen::NextStep(s);
    platform::Pause(screen::kMovePause);
  }
}

}  // namespace

void Erasing() {
  screen::ShowStatus(screen::StatusErase);
  screen::PrintAt(kQuestionRow, kQuestionColumn, kWholeCardQuestion);
  if (screen::IsYes(screen::WaitAnswer(kQuestionRow, kQuestionColumn, kWholeCardQuestion))) {
    const screen::Rect& card = screen::kCardArea;
    screen::FillRect(card.x1, card.y1, card.x2, card.y2);
    return;
  }
  EraseTool();
}

}  // namespace lettering
