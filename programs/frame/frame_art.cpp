// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/frame/frame_art.hpp"

#include <algorithm>
#include <cmath>

#include "programs/common/compose.hpp"

namespace frames {

namespace {

// Builds one-bit card frames from a greyscale picture or from small tiles, converts them to and
// from the bytes of a frame file, and draws half-size views and contact sheets. FrameFromTiles
// does the most: it mirrors the corner tile, has PieceStarts place the edge pieces, and ORs them
// in, clipped to the stretch between the corners. The functions that can fail return false with a
// reason and assign the caller's frame only once they have succeeded. No state is kept between
// calls, so they can be called in any order.
std::string Size(const Bitmap& b) { return std::to_string(b.width) + " x " + std::to_string(b.height); }

// ORs src into dst at (x, y), only where dst lies inside the rectangle
// (x1, y1)-(x2, y2).
void OrClipped(Bitmap& dst, const Bitmap& src, int x, int y, int x1, int y1, int x2, int y2) {
  // Both ends of the rectangle are inclusive. Source pixels without ink are skipped, so
  // overlapping pieces add ink and never erase it.
  for (int sy = 0; sy < src.height; ++sy) {
    const int dy = y + sy;
    if (dy < y1 || dy > y2) continue;
    for (int sx = 0; sx < src.width; ++sx) {
      const int dx = x + sx;
      if (dx >= x1 && dx <= x2 && src.At(sx, sy)) dst.Set(dx, dy);
    }
  }
}

void Outline(Bitmap& b, int x1, int y1, int x2, int y2) {
  for (int x = x1; x <= x2; ++x) b.Set(x, y1), b.Set(x, y2);
  for (int y = y1; y <= y2; ++y) b.Set(x1, y), b.Set(x2, y);
}

}  // namespace

// Two layers, the bit block inside the shape file; ReadFrameFile takes them off in the opposite
// order.
Bytes FrameFileBytes(const Bitmap& frame) { return content::ShapeFileBytes(content::BitBlockBytes(frame)); }

bool ReadFrameFile(std::span<const std::uint8_t> file, Bitmap& frame, std::string& error) {
  // The exact length is checked first, so the later steps only see input of 12052 bytes.
  if (file.size() != kFrameFileBytes) {
    error = "a frame file has " + std::to_string(kFrameFileBytes) + " bytes, this one " + std::to_string(file.size());
    return false;
  }
  Bytes data;
  if (!content::ShapeFileData(file, data, error)) return false;
  // The right total length does not prove that the header announces the right data length, so that
  // is compared separately.
  if (data.size() != kFrameDataBytes || file.back() != content::kShapeEnd) {
    error = "the shape file announces " + std::to_string(data.size()) + " data bytes or lacks its closing 0x1A";
    return false;
  }
  Bitmap image;
  if (!content::BitBlockImage(data, image, error)) return false;
  if (image.width != kFrameWidth || image.height != kFrameHeight) {
    error = "the block is " + Size(image) + " pixels, a frame is 280 x 344";
    return false;
  }
  frame = std::move(image);
  return true;
}

std::vector<int> PieceStarts(int first, int span, int piece) {
  std::vector<int> starts;
  if (span <= 0 || piece <= 0) return starts;
  // Returning here also keeps the division by count - 1 below from being by zero, since piece <
  // span gives a count of at least 2. A piece longer than the span starts before `first`: span 10
  // and piece 16 give first - 3, and the caller must clip.
  if (piece >= span) {
    starts.push_back(first + (span - piece) / 2);
    return starts;
  }
  // Rounds up. A span of 100 with pieces of 30 takes 4 pieces, starting at 0, 23, 47 and 70 from
  // `first`; the last one ends exactly at 100.
  const int count = (span + piece - 1) / piece;
  for (int i = 0; i < count; ++i) {
    starts.push_back(first + int(std::lround(double(i) * double(span - piece) / double(count - 1))));
  }
  return starts;
}

bool FrameFromTiles(const FrameTiles& tiles, Bitmap& frame, std::string& error) {
  const Bitmap& corner = tiles.corner;
  const Bitmap side = tiles.side.width > 0 ? tiles.side : content::TurnLeft(tiles.edge);
  const int ix = tiles.inset_x, iy = tiles.inset_y;
  if (corner.width < 1 || tiles.edge.width < 1 || side.width < 1) {
    error = "the corner and the edge tile need at least one pixel each";
    return false;
  }
  // Equality is allowed: the corners then touch, the span between them is 0 and PieceStarts
  // returns no pieces.
  if (ix < 0 || iy < 0 || 2 * (ix + corner.width) > kFrameWidth || 2 * (iy + corner.height) > kFrameHeight) {
    error = "a corner of " + Size(corner) + " pixels, " + std::to_string(ix) + " columns and " + std::to_string(iy) +
            " rows in, does not fit four times on a card of 280 x 344";
    return false;
  }
  if (iy + tiles.edge.height > kFrameHeight / 2 || ix + side.width > kFrameWidth / 2) {
    error = "the edge tiles reach past the middle of the card (top edge " + Size(tiles.edge) + ", left edge " +
            Size(side) + ")";
    return false;
  }
  Bitmap out(kFrameWidth, kFrameHeight);
  // Last column and row inside the inset, both inclusive, hence the + 1 wherever a mirrored tile
  // is placed. With an inset of 4 and a corner 24 wide, right is 275, the right corner starts at
  // 252 and the edge fills columns 28 to 251.
  const int right = kFrameWidth - 1 - ix, bottom = kFrameHeight - 1 - iy;
  // The corners.
  const Bitmap corner_r = MirroredLeftRight(corner);
  content::OrInto(out, corner, ix, iy);
  content::OrInto(out, corner_r, right - corner.width + 1, iy);
  content::OrInto(out, MirroredTopBottom(corner), ix, bottom - corner.height + 1);
  content::OrInto(out, MirroredTopBottom(corner_r), right - corner.width + 1, bottom - corner.height + 1);
  // Top and bottom edges between the corners.
  const int x1 = ix + corner.width, x2 = right - corner.width;
  const Bitmap edge_b = MirroredTopBottom(tiles.edge);
  for (int x : PieceStarts(x1, x2 - x1 + 1, tiles.edge.width)) {
    // Clipped in x only, so that a lone oversized piece cannot run into the corners; the side
    // pieces below are clipped in y only.
    OrClipped(out, tiles.edge, x, iy, x1, 0, x2, kFrameHeight - 1);
    OrClipped(out, edge_b, x, bottom - edge_b.height + 1, x1, 0, x2, kFrameHeight - 1);
  }
  // Left and right edges.
  const int y1 = iy + corner.height, y2 = bottom - corner.height;
  const Bitmap side_r = MirroredLeftRight(side);
  for (int y : PieceStarts(y1, y2 - y1 + 1, side.height)) {
    OrClipped(out, side, ix, y, 0, y1, kFrameWidth - 1, y2);
    OrClipped(out, side_r, right - side_r.width + 1, y, 0, y1, kFrameWidth - 1, y2);
  }
  frame = std::move(out);
  return true;
}

bool FrameFromPicture(const content::Grey& picture, const content::ToneChoice& tones, Bitmap& frame,
                      std::string& error) {
  if (picture.width != kFrameWidth || picture.height != kFrameHeight) {
    error = "the picture is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
            " pixels; a frame picture is exactly 280 x 344 (the card area)";
    return false;
  }
  frame = content::ToOneBit(picture, tones);
  return true;
}

Bitmap HalfSize(const Bitmap& frame) {
  Bitmap half(frame.width / 2, frame.height / 2);
  for (int y = 0; y < half.height; ++y) {
    // Samples pixels without averaging, so a line one pixel wide on an odd column or row
    // disappears.
    for (int x = 0; x < half.width; ++x) half.Set(x, y, frame.At(2 * x, 2 * y));
  }
  return half;
}

Bitmap MirroredLeftRight(const Bitmap& image) {
  Bitmap out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.Set(image.width - 1 - x, y, image.At(x, y));
  }
  return out;
}

Bitmap MirroredTopBottom(const Bitmap& image) {
  Bitmap out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out.Set(x, image.height - 1 - y, image.At(x, y));
  }
  return out;
}

Bitmap FrameSheet(const std::vector<std::pair<std::string, Bitmap>>& frames) {
  constexpr int kColumns = 4, kGap = 12, kLabel = 20;
  const content::BitmapFont sys = content::SystemFont();
  const int count = int(frames.size());
  // An empty list still gets one column and one row, so the sheet never shrinks to nothing. Five
  // frames make 4 columns and 2 rows, 1180 x 764 pixels.
  const int columns = std::max(1, std::min(kColumns, count));
  const int rows = std::max(1, (count + kColumns - 1) / kColumns);
  Bitmap sheet(kGap + columns * (kFrameWidth + kGap), kGap + rows * (kFrameHeight + kLabel + kGap));
  for (int i = 0; i < count; ++i) {
    const int x = kGap + (i % kColumns) * (kFrameWidth + kGap);
    const int y = kGap + (i / kColumns) * (kFrameHeight + kLabel + kGap);
    // Drawn two pixels out, which leaves one blank pixel between the outline and the frame's own
    // ink.
    Outline(sheet, x - 2, y - 2, x + kFrameWidth + 1, y + kFrameHeight + 1);
    content::OrInto(sheet, frames[std::size_t(i)].second, x, y);
    // Frame names are plain ASCII, the same in code page 437.
    content::DrawText(sheet, sys, x, y + kFrameHeight + 5, frames[std::size_t(i)].first);
  }
  return sheet;
}

}  // namespace frames
