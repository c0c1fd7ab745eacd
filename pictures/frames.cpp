// F1: frames around the card. The frame files on FramePath are listed and
// picked like pictures; the frame under the cursor is shown at half size,
// CR puts it on the card with OR and goes back to the list, ESC ends F1.
#include "pictures/frames.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "screen/shape_file.hpp"
#include "screen/file_picker.hpp"
#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

using platform::ErrorCode;

constexpr int kFrameRowBytes = screen::BlockRowBytes(kFrameWidth);                // 35
constexpr int kPreviewRowBytes = screen::BlockRowBytes(kFramePreviewWidth);       // 18
constexpr int kPreviewBytes = screen::BlockSize(kFramePreviewWidth, kFramePreviewHeight);
constexpr int kHeadBytes = screen::kShapeHeaderBytes + 4;                      // up to the block's height

int Word(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// Looks at a frame file without loading it: its size, the shape file's
// marker, length and closing byte, and the size of the block it holds.
ErrorCode CheckFrameFile(const std::string& dos_name) {
  platform::OpenFile(dos_name, platform::FileMode::Binary);
  bool frame = platform::FileSize() == kFrameFileBytes;
  if (frame) {
    std::array<std::uint8_t, kHeadBytes> head{};
    std::array<std::uint8_t, 1> end{};
    platform::ReadBytesAt(0, head);
    platform::ReadBytesAt(kFrameFileBytes - 1, end);
    frame = head[0] == screen::kShapeMarker && Word(&head[5]) == kFrameDataBytes &&
            Word(&head[7]) == kFrameWidth && Word(&head[9]) == kFrameHeight && end[0] == screen::kShapeEnd;
  }
  platform::CloseFile();
  return frame ? ErrorCode::None : ErrorCode::BadFileMode;
}

// The frame in the BlockBuffer at half size, as a block in the
// BackgroundBuffer, which F1 has no other use for.
void MakePreview() {
  const auto& frame = screen::Shared().BlockBuffer;
  auto& half = screen::Shared().BackgroundBuffer;
  std::fill(half.begin(), half.begin() + kPreviewBytes, std::uint8_t(0));
  half[0] = std::uint8_t(kFramePreviewWidth);
  half[2] = std::uint8_t(kFramePreviewHeight);
  for (int r = 0; r < kFramePreviewHeight; ++r) {
    const std::uint8_t* from = frame.data() + 4 + 2 * r * kFrameRowBytes;
    std::uint8_t* to = half.data() + 4 + r * kPreviewRowBytes;
    for (int i = 0; i < kFramePreviewWidth; ++i) {
      const int x = 2 * i;
      if (from[x / 8] & (0x80 >> (x % 8))) to[i / 8] = std::uint8_t(to[i / 8] | (0x80 >> (i % 8)));
    }
  }
}

// Marks at the four corners of the preview, two pixels outside it, show
// where the card's edge lies without looking like a line of the frame.
void DrawPreviewCorners() {
  constexpr int kMark = 6;
  const int x1 = kFramePreviewX - 2, y1 = kFramePreviewY - 2;
  const int x2 = kFramePreviewX + kFramePreviewWidth + 1, y2 = kFramePreviewY + kFramePreviewHeight + 1;
  for (const int x : {x1, x2}) {
    const int dx = x == x1 ? kMark : -kMark;
    for (const int y : {y1, y2}) {
      const int dy = y == y1 ? kMark : -kMark;
      screen::DrawLine(x, y, x + dx, y, 1);
      screen::DrawLine(x, y, x, y + dy, 1);
    }
  }
}

}  // namespace

void LoadFrame(const std::string& dos_name) {
  screen::ErrorHint() = kFrameDiskHint;
  platform::Attempt([&] { return CheckFrameFile(dos_name); });
  screen::ErrorHint() = kFrameDiskHint;
  screen::LoadShapeFile(dos_name);
}

void ShowFramePreview(const std::string& dos_name) {
  LoadFrame(dos_name);
  MakePreview();
  DrawPreviewCorners();
  screen::PutBlock(kFramePreviewX, kFramePreviewY, screen::Shared().BackgroundBuffer, screen::Action::Pset);
}

namespace {

// The frame under the cursor at half size; the names stay readable where a
// long list reaches it, and come back after a disk error has cleared the
// work area.
void PreviewFrame(screen::ListKind kind, int selection) {
  ShowFramePreview(screen::ChosenFile(kind, selection));
  screen::ShowList(kind, selection);
}

}  // namespace

void PlaceFrame() {
  for (;;) {
    screen::ShowStatus(screen::StatusPick);
    screen::MakeListing(screen::ListKind::Frames);
    const auto entry = screen::Pick(screen::ListKind::Frames, PreviewFrame);
    if (!entry) return;
    LoadFrame(screen::ChosenFile(screen::ListKind::Frames, *entry));
    screen::PutBlock(screen::kCardArea.x1, screen::kCardArea.y1, screen::Shared().BlockBuffer, screen::Action::Or);
    screen::CardStepDone();
  }
}

}  // namespace pictures
