// SPDX-License-Identifier: GPL-3.0-or-later
// Frames (F1): a frame file (".rnd" under FramePath) is a shape file whose
// data is one bit block of exactly the card area, 280 x 344 pixels: the ink
// of a frame around the whole card. F1 lists the frame files, shows the one
// under the cursor at half size in the work area, and puts the chosen one
// on the card with OR, so that everything already on the card stays.
#pragma once

#include <string>

#include "screen/file_picker.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace pictures {

using screen::kFrameDiskHint;
using screen::kFrameExtension;

constexpr int kFrameWidth = screen::kCardWidth;    // 280
constexpr int kFrameHeight = screen::kCardHeight;  // 344
constexpr int kFrameDataBytes = screen::BlockSize(kFrameWidth, kFrameHeight);  // 12044
// Marker, segment, offset, length, the block, and the closing 0x1A.
constexpr int kFrameFileBytes = screen::kShapeHeaderBytes + kFrameDataBytes + 1;

// The preview: every second pixel of every second row, centred under the
// two columns of the list and standing on the bottom of the work area. A
// list of up to 19 names (rows 3 to 12) stays clear of it.
constexpr int kFramePreviewWidth = kFrameWidth / 2;    // 140
constexpr int kFramePreviewHeight = kFrameHeight / 2;  // 172
constexpr int kFramePreviewX = 425;
constexpr int kFramePreviewY = 172;

// Loads a frame file into the BlockBuffer. A file that is not a frame (no
// shape file, a block of another size, a length that does not match) is a
// general error: the function is given up and nothing is loaded.
void LoadFrame(const std::string& dos_name);
// Loads the frame and shows it at half size at the preview place, with
// marks at its corners for the edge of the card.
void ShowFramePreview(const std::string& dos_name);

}  // namespace pictures
