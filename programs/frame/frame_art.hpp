// SPDX-License-Identifier: GPL-3.0-or-later
// Frame files (".rnd") as the converters make them: a shape file whose data
// is one bit block of exactly the card area, 280 x 344 pixels. A frame is
// drawn from a picture of that size, or built from a corner tile and edge
// tiles that are mirrored into the four corners and repeated along the
// four edges.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "programs/common/bitmap.hpp"
#include "programs/common/formats.hpp"

namespace frames {

using content::Bitmap;
using content::Bytes;

constexpr int kFrameWidth = screen::kCardWidth;
constexpr int kFrameHeight = screen::kCardHeight;
constexpr std::size_t kFrameDataBytes = 4 + 344 * 35;                               // 12044
constexpr std::size_t kFrameFileBytes = content::kShapeHeader + kFrameDataBytes + 1;  // 12052

// The file of a 280 x 344 frame.
Bytes FrameFileBytes(const Bitmap& frame);
// Reads a frame file as the designer accepts it: exactly the shape file of
// one 280 x 344 block, with its closing 0x1A. False with a reason otherwise.
bool ReadFrameFile(std::span<const std::uint8_t> file, Bitmap& frame, std::string& error);

// The tiles of a frame.
//  - corner: the top-left corner; mirrored for the other three corners.
//  - edge: a piece of the top edge, its top row outermost; repeated from
//    corner to corner, mirrored top to bottom for the bottom edge.
//  - side: a piece of the left edge, its left column outermost; repeated
//    from corner to corner, mirrored for the right edge. Left empty, the
//    edge tile turned a quarter serves (pixels are taller than wide, so a
//    turned tile looks a quarter longer).
// The tiles stand `inset_x` columns and `inset_y` rows inside the card's
// edge. Along each edge the pieces go from one corner to the other without
// a gap: where the length is not a whole number of pieces, neighbours
// overlap a little (combined by OR); where it is, they join exactly.
struct FrameTiles {
  Bitmap corner;
  Bitmap edge;
  Bitmap side;
  int inset_x = 0;
  int inset_y = 0;
};
bool FrameFromTiles(const FrameTiles& tiles, Bitmap& frame, std::string& error);

// Where the pieces of an edge start along a span of `span` pixels from
// `first` on: as few pieces of length `piece` as cover it, the first flush
// with its start, the last flush with its end, spread evenly between. A
// span shorter than one piece takes one piece in its middle.
std::vector<int> PieceStarts(int first, int span, int piece);

// A picture of exactly 280 x 344 pixels as a frame.
bool FrameFromPicture(const content::Grey& picture, const content::ToneChoice& tones, Bitmap& frame,
                      std::string& error);

// Every second pixel of every second row, as the designer previews a frame.
Bitmap HalfSize(const Bitmap& frame);

Bitmap MirroredLeftRight(const Bitmap& image);
Bitmap MirroredTopBottom(const Bitmap& image);

// Frames side by side, four to a row, each in an outline with its name
// under it.
Bitmap FrameSheet(const std::vector<std::pair<std::string, Bitmap>>& frames);

}  // namespace frames
