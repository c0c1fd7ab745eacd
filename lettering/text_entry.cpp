// SPDX-License-Identifier: GPL-3.0-or-later
// F3: choose a font, type a line into the preview, move the finished line
// over the card and fix it there with OR; then the next line in the same
// font. ESC goes back to the font list, and from there to the main menu.
#include <algorithm>
#include <optional>

#include "lettering/font_file.hpp"
#include "lettering/lettering.hpp"
#include "lettering/text_line.hpp"
#include "screen/file_picker.hpp"
#include "platform/platform.hpp"
#include "screen/moving.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace lettering {

namespace {

constexpr int kLineColumn = 0;
constexpr int kCursorLength = 6;
constexpr double kBlinkSeconds = 0.05;

constexpr int kMessageRow = 22;
constexpr int kMessageColumn = 50;
constexpr const char* kTooLong = "Zeile zu lang !";
constexpr const char* kTooLongBlank = "                ";

constexpr int kStartY = 150;

constexpr char kBackspace = 8;
constexpr char kCarriageReturn = 13;
constexpr char kEscape = 27;
constexpr unsigned char kFirstText = 32;
constexpr int kSpace = 32;

void ClearLine() {
  for (int i = 0; i <= kMaxCharacters; ++i) LineEntry(i) = 0;
}

// The cursor: six pixels just under the preview, where the next
// character goes.
void DrawCursor(int height, int colour) {
  const int x = kPreviewX + LineWidth(), y = kPreviewY + height;
  screen::DrawLine(x, y, x + kCursorLength - 1, y, colour);
}

// Drawn for the pause only, the cursor is what the page shows while the
// user thinks: the wait goes on until a key comes.
void Blink(int height) {
  DrawCursor(height, 1);
  platform::PauseUntilInput(kBlinkSeconds);
  DrawCursor(height, 0);
}

// Copies the left w columns of the staging cell into the preview at L.
void StageToPreview(int w, int height) {
  if (w == 0) return;
  auto& block = screen::Shared().BlockBuffer;
  screen::GetBlock(kStagingX, kStagingY, kStagingX + w - 1, kStagingY + height - 1, block);
  screen::PutBlock(kPreviewX + LineWidth(), kPreviewY, block, screen::Action::Pset);
}

// The keys typed ahead go with the refusal: a burst past the end costs one
// beep and one pause, not one for each key.
void RefuseCharacter() {
  screen::PrintAt(kMessageRow, kMessageColumn, kTooLong);
  platform::Beep();
  platform::Pause(1);
  platform::DropTypedAhead();
  screen::PrintAt(kMessageRow, kMessageColumn, kTooLongBlank);
}

// Moves the line over the card: the card under it is kept in the
// BackgroundBuffer and put back before each move; CR leaves the line
// where it stands, ESC takes it off again. Either way typing goes on with
// an empty line.
void PlaceLine(const Font& font) {
  auto& line = screen::Shared().BlockBuffer;
  auto& background = screen::Shared().BackgroundBuffer;
  const int l = LineWidth(), h = font.file.height;
  const screen::Rect& card = screen::kCardArea;
  screen::ShowStatus(screen::StatusPosition);
  int x = (kMaxLineWidth - l) / 2 + card.x1;
  int y = kStartY;
  int s = 0;
  screen::GetBlock(kPreviewX, kPreviewY, kPreviewX + l, kPreviewY + h - 1, line);
  auto show = [&] {
    screen::GetBlock(x, y, x + l, y + h, background);
    screen::PutBlock(x, y, line, screen::Action::Or);
  };
  // The blank last column and the row under the ink may reach the frame;
  // the ink itself stays on the card.
  auto keep_on_card = [&] {
    x = std::max(x, card.x1);
    y = std::max(y, card.y1);
    x = std::min(x, card.x2 + 1 - l);
    y = std::min(y, card.y2 + 1 - h);
  };
  show();
  const screen::PointerScope pointer(screen::FollowPointer(l, h, [&](int left, int top) {
    screen::PutBlock(x, y, background, screen::Action::Pset);
    x = left;
    y = top;
    keep_on_card();
    show();
  }));
  for (;;) {
    const int code = screen::PollLatestKey();
    if (code == screen::key::None) {
      s = 0;
      continue;
    }
    if (code == screen::key::Esc || code == screen::key::Enter) {
      if (code == screen::key::Esc) screen::PutBlock(x, y, background, screen::Action::Pset);
      screen::ClearWorkArea();
      screen::ShowStatus(screen::StatusTextEntry);
      ClearLine();
      return;
    }
    screen::PutBlock(x, y, background, screen::Action::Pset);
    screen::MoveByKey(code, s, x, y);
    keep_on_card();
    s = screen::NextStep(s);
    show();
    platform::Pause(screen::kMovePause);
  }
}

// Text entry reads the keyboard itself: a plain character or a two-byte
// extended key, which is ignored.
void TypeLines(const Font& font) {
  int p = 1;
  for (;;) {
    const platform::KeyPress k = platform::ReadKeyNow();
    if (k.empty()) {
      Blink(font.file.height);
      continue;
    }
    if (k.size() != 1) continue;
    const char c = k[0];
    if (c == kBackspace) {
      if (p > 1) DeleteCharacter(font, p);
    } else if (c == kEscape) {
      screen::ClearWorkArea();
      LineWidth() = 0;
      return;
    } else if (c == kCarriageReturn) {
      PlaceLine(font);
      screen::CardStepDone();
      p = 1;
    } else if (static_cast<unsigned char>(c) >= kFirstText) {
      AddCharacter(font, p, static_cast<unsigned char>(c));
    }
  }
}

// Takes the font of list entry n: its size from the name, its widths from
// its width file. A name that carries no size is refused before any file
// of the font is read.
Font ChooseFont(int n) {
  screen::ClearWorkArea();
  const std::string base = screen::ChosenName(screen::ListKind::Fonts, n);
  Font font;
  font.file.name = FontFileName(base, kFontExtension);
  std::optional<GlyphSize> size;
  platform::Attempt([&] {
    size = GlyphSizeOf(base);
    return size ? platform::ErrorCode::None : platform::ErrorCode::BadFileName;
  });
  screen::ShowStatus(screen::StatusTextEntry);
  screen::ErrorHint() = kFontFileHint;
  LoadWidths(FontFileName(base, kWidthExtension), font.widths);
  font.file.row_bytes = size->row_bytes;
  font.file.height = size->height;
  return font;
}

}  // namespace

std::int16_t& LineWidth() { return screen::SlotAt(0, kLineColumn); }
std::int16_t& LineEntry(int p) { return screen::SlotAt(p, kLineColumn); }

// The glyph is staged first and stays visible even when the line has no
// room for it: no more than 280 pixels and 35 characters.
void AddCharacter(const Font& font, int& p, int code) {
  DrawGlyph(font.file, code, kStagingX, kStagingY);
  const int w = AdvanceWidth(font.widths, code);
  if (LineWidth() + w > kMaxLineWidth || p > kMaxCharacters) {
    RefuseCharacter();
    return;
  }
  StageToPreview(w, font.file.height);
  LineEntry(p) = std::int16_t(code);
  LineWidth() = std::int16_t(LineWidth() + w);
  ++p;
}

// The space glyph is drawn over the columns of the last character.
void DeleteCharacter(const Font& font, int& p) {
  --p;
  const int w = AdvanceWidth(font.widths, LineEntry(p));
  LineWidth() = std::int16_t(LineWidth() - w);
  DrawGlyph(font.file, kSpace, kStagingX, kStagingY);
  StageToPreview(w, font.file.height);
}

namespace {

void PreviewFont(screen::ListKind kind, int selection) { ShowFontSample(screen::ChosenName(kind, selection)); }

}  // namespace

void Lettering() {
  screen::MakeListing(screen::ListKind::Fonts);
  for (;;) {
    screen::ShowStatus(screen::StatusChoose);
    const std::optional<int> n = screen::Pick(screen::ListKind::Fonts, PreviewFont);
    if (!n) return;
    const Font font = ChooseFont(*n);
    TypeLines(font);
  }
}

}  // namespace lettering
