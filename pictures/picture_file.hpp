// Picture files (".shp"): a row of 88 x 52 pictures, 577 bytes apart from
// byte 4 on, no header to go by. They are shown fifteen at a time on the
// picture page in the work area, written straight into the page memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "screen/formats.hpp"
#include "screen/ui.hpp"

namespace pictures {

using screen::kPictureDiskHint;

using screen::kFirstPictureOffset;
using screen::kPictureBytes;
using screen::kPictureHeight;
using screen::kPictureRowBytes;
using screen::kPictureStride;
using screen::kPictureWidth;

// The picture page: fifteen slots in 3 columns and 5 rows.
constexpr int kSlotCount = 15;
constexpr int kSlotColumns = 3;
constexpr int SlotX(int slot) { return 328 + 128 * ((slot - 1) % kSlotColumns); }
constexpr int SlotY(int slot) { return 20 + 56 * ((slot - 1) / kSlotColumns); }
// The page byte of the slot's top-left pixel: on a byte boundary and on a
// line of the first bank.
constexpr int SlotAddress(int slot) { return 90 * (SlotY(slot) / 4) + SlotX(slot) / 8; }

// The index of the last picture a file of this size holds, -1 for none:
// (size - 4) / 577 - 1 rounded to the nearest whole number. Kept low enough
// that the page position (index + 15) stays a 32-bit signed number.
std::int32_t LastPictureIndex(std::int64_t file_size);

// SlotTable rows 1 to 15: x, y and byte address of each slot.
void WriteSlotTable();

// Opens the file for byte access, takes its size, closes it.
std::int32_t CountPictures(const std::string& file_name);

// Fills slots 1 to 15 with pictures first .. first + 14; slots past the
// last picture are cleared one pixel wider and taller than a picture.
// Returns first + 15.
std::int32_t LoadPage(const std::string& file_name, std::int32_t first, std::int32_t last);

// A picture file the editor changes is read whole: at most this large
// (about 7,000 pictures).
constexpr std::int64_t kMaxEditedFileBytes = 4 << 20;

// Writes the picture (572 bytes of rows) into the picture file as picture
// `index`, or after its last one when index is -1, through a new file
// renamed over the old one; a new file gets the picture as its first.
// Returns the index written, or -1 for a file too large to change (which
// stays as it is).
std::int32_t WritePicture(const std::string& file_name, std::int32_t index, std::span<const std::uint8_t> rows);

}  // namespace pictures
