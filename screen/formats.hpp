// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's file formats in numbers: picture files (.shp), shape files
// (.hbs font samples, .rnd frames, captures), stored cards (.eps) and font
// base names. The one definition the designer and the programs share.
#pragma once

#include <cstdint>

namespace screen {

// The card area of the page is 280 x 344 pixels; a frame covers it whole,
// a line of lettering is at most as wide.
constexpr int kCardWidth = 280;
constexpr int kCardHeight = 344;

// ---------------------------------------------------------------- picture files

// Pictures of 88 x 52 pixels, 577 bytes apart from byte 4 on (572 bytes of
// rows and 5 that are never read); no header to go by.
constexpr int kPictureWidth = 88;
constexpr int kPictureHeight = 52;
constexpr int kPictureRowBytes = kPictureWidth / 8;               // 11
constexpr int kPictureBytes = kPictureRowBytes * kPictureHeight;  // 572
constexpr std::int64_t kFirstPictureOffset = 4;
constexpr std::int64_t kPictureStride = 577;
// The size is read as a 32-bit signed number: no picture file grows past it.
constexpr std::uint64_t kMaxPictureFileBytes = 0x7FFFFFFF;

// ---------------------------------------------------------------- shape files

// Marker, segment word, offset word, length word n, n data bytes, 0x1A.
constexpr std::uint8_t kShapeMarker = 0xFD;
constexpr std::uint8_t kShapeEnd = 0x1A;
constexpr int kShapeHeaderBytes = 7;
// The block buffer a shape file is loaded into.
constexpr int kBlockBufferBytes = 24002;
// A font sample is the 280 x 52 strip of a screen capture: 2000 data bytes.
constexpr int kSampleWidth = kCardWidth;
constexpr int kSampleHeight = 52;
constexpr int kSampleDataBytes = 2000;

// ---------------------------------------------------------------- stored cards

// The picture of page columns 0 to 287 and rows 2 to 345: the card area,
// the card frame's columns on both sides and two more.
constexpr int kCardImageWidth = 288;
constexpr int kCardImageHeight = kCardHeight;
constexpr int kCardRowBytes = kCardImageWidth / 8;                 // 36
constexpr int kCardImageBytes = kCardRowBytes * kCardImageHeight;  // 12384
constexpr int kCardFileBytes = kShapeHeaderBytes + kCardImageBytes + 1;
// Columns of the card image that are the card area (the rest is the frame).
constexpr int kCardInkLeft = 3;

// ---------------------------------------------------------------- fonts

// Base names: four free characters, the height as two digits, "x", the row
// width in bytes as one digit; e.g. "chan32x4".
constexpr int kMaxFontHeight = 99;
constexpr int kMaxRowBytes = 9;

}  // namespace screen
