// SPDX-License-Identifier: GPL-3.0-or-later
// F8: the title and version; "?" keeps the top strip of the card as a
// shape file on drive A:, the way font samples are made.
#include <span>

#include "screen/shape_file.hpp"
#include "platform/platform.hpp"
#include "screen/line_input.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// The strip: the full width of the card area and its top 52 pixel lines.
constexpr screen::Rect kCaptureStrip{screen::kCardArea.x1, screen::kCardArea.y1, screen::kCardArea.x2,
                                     screen::kCardArea.y1 + screen::kSampleHeight - 1};  // 3, 2, 282, 53
// The captured block and what follows it in the buffer.
constexpr std::size_t kCaptureBytes = screen::kSampleDataBytes;

}  // namespace

void VersionScreen() {
  screen::ClearWorkArea();
  screen::PrintAt(8, 45, "Z M B - ZIMBELO");
  screen::PrintAt(11, 53, "Version 1.0");
  platform::KeyPress key;
  while (key.empty()) key = platform::ReadKeyNow();
  if (key != "?") return;
  auto& buffer = screen::Shared().BlockBuffer;
  screen::GetBlock(kCaptureStrip.x1, kCaptureStrip.y1, kCaptureStrip.x2, kCaptureStrip.y2, buffer);
  screen::Locate(5, 38);
  const std::string name = screen::TextAnswer(screen::LineInput("name"));
  screen::SaveShapeFile("a:" + name + ".hbs", std::span<const std::uint8_t>(buffer.data(), kCaptureBytes));
}

}  // namespace shell
