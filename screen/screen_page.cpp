// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/screen_page.hpp"

#include "screen/ui.hpp"

#include <algorithm>
#include <cstdlib>

namespace screen {

namespace {

using platform::ErrorCode;

std::uint8_t* PageBytes() { return platform::Page().data(); }

bool OnPage(int x, int y) { return x >= 0 && x < kPageWidth && y >= 0 && y < kPageHeight; }

// Raises the invalid-argument code; the handler never repeats it, but if
// one did the check would run again.
template <class Check>
void Require(Check ok) {
  platform::Attempt([&] { return ok() ? ErrorCode::None : ErrorCode::InvalidArgument; });
}

void HorizontalSpan(int y, int x1, int x2, int colour) {
  // x1 <= x2, already clipped to the page
  std::uint8_t* line = PageBytes() + PixelAddress(0, y);
  const int b1 = x1 / 8, b2 = x2 / 8;
  // The masks keep the pixels from x1 on in the first byte and up to x2 in the last, the high bit
  // being the leftmost pixel. x1 = 3 and x2 = 12 give 0x1F for byte 0 and 0xF8 for byte 1.
  const std::uint8_t first = std::uint8_t(0xFF >> (x1 % 8));
  const std::uint8_t last = std::uint8_t(0xFF << (7 - x2 % 8));
  auto apply = [&](int b, std::uint8_t mask) {
    if (colour) {
      line[b] |= mask;
    } else {
      line[b] &= std::uint8_t(~mask);
    }
  };
  // With both ends in one byte the two masks must be joined; applied in turn they would colour
  // pixels outside the span.
  if (b1 == b2) {
    apply(b1, first & last);
    return;
  }
  apply(b1, first);
  for (int b = b1 + 1; b < b2; ++b) line[b] = colour ? 0xFF : 0x00;
  apply(b2, last);
}

// Joins one block byte with one page byte; page bits outside the mask come through unchanged. For
// And the block is filled with ones there, since a 0 would clear the page. The last return is
// Preset, which puts the block inverted.
template <Action A>
inline std::uint8_t Combine(std::uint8_t page, std::uint8_t block, std::uint8_t mask) {
  if constexpr (A == Action::Xor) return page ^ (block & mask);
  if constexpr (A == Action::Or) return page | (block & mask);
  if constexpr (A == Action::And) return page & std::uint8_t(block | ~mask);
  if constexpr (A == Action::Pset) return std::uint8_t((page & ~mask) | (block & mask));
  return std::uint8_t((page & ~mask) | (~block & mask));
}

// Puts the block's rows on the page, with x, y and the size already checked by the caller and w
// and h at least 1. The page address moves on by LineStep, the block by its own row width, so the
// two layouts are independent.
template <Action A>
void PutRows(int x, int y, int w, int h, const std::uint8_t* rows) {
  const int row_bytes = BlockRowBytes(w);
  const int shift = x % 8;
  const int b1 = x / 8, b2 = (x + w - 1) / 8;
  const std::uint8_t first = std::uint8_t(0xFF >> shift);
  const std::uint8_t last = std::uint8_t(0xFF << (7 - (x + w - 1) % 8));
  std::uint8_t* page = PageBytes();
  int address = PixelAddress(x, y);
  for (int r = 0; r < h; ++r, rows += row_bytes, address = LineStep(address)) {
    std::uint8_t* dst = page + address;
    const int span = b2 - b1;  // bytes after the first
    // At a byte boundary block and page bytes line up, and only the first and last need a mask.
    if (shift == 0) {
      if (span == 0) {
        dst[0] = Combine<A>(dst[0], rows[0], first & last);
        continue;
      }
      dst[0] = Combine<A>(dst[0], rows[0], first);
      for (int k = 1; k < span; ++k) dst[k] = Combine<A>(dst[k], rows[k], 0xFF);
      dst[span] = Combine<A>(dst[span], rows[span], last);
      continue;
    }
    // Page byte k takes the low bits of row byte k - 1 and the high bits
    // of row byte k.
    auto source = [&](int k) -> std::uint8_t {
      // The page may need one byte more than the row has, and past the row's end zeros come in.
      // With x = 3 and w = 8 the row is one byte but covers page bytes 0 and 1; byte 1 takes the
      // row byte shifted left by 5, under the mask 0xE0.
      const unsigned hi = k < row_bytes ? rows[k] : 0u;
      const unsigned lo = k >= 1 ? rows[k - 1] : 0u;
      return std::uint8_t((hi >> shift) | (lo << (8 - shift)));
    };
    if (span == 0) {
      dst[0] = Combine<A>(dst[0], source(0), first & last);
      continue;
    }
    dst[0] = Combine<A>(dst[0], std::uint8_t(rows[0] >> shift), first);
    // Needs no test for the row's end as source does: with a shift, span is at most row_bytes, so
    // k stays inside the row.
    for (int k = 1; k < span; ++k) {
      const std::uint8_t v = std::uint8_t((rows[k] >> shift) | (rows[k - 1] << (8 - shift)));
      dst[k] = Combine<A>(dst[k], v, 0xFF);
    }
    dst[span] = Combine<A>(dst[span], source(span), last);
  }
}

}  // namespace

// The size words are stored low byte first. A block too short to hold the word counts as size 0
// instead of being read past its end.
int BlockWidth(std::span<const std::uint8_t> block) {
  return block.size() < 2 ? 0 : block[0] | (block[1] << 8);
}
int BlockHeight(std::span<const std::uint8_t> block) {
  return block.size() < 4 ? 0 : block[2] | (block[3] << 8);
}

void ClearPage() { platform::Page().fill(0); }

void SetPixel(int x, int y, int colour) {
  if (!OnPage(x, y)) return;
  std::uint8_t& b = PageBytes()[PixelAddress(x, y)];
  const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
  // Only the lowest bit of colour counts, so an even colour clears the pixel.
  if (colour & 1) {
    b |= bit;
  } else {
    b &= std::uint8_t(~bit);
  }
}

int ReadPixel(int x, int y) {
  if (!OnPage(x, y)) return -1;
  return (PageBytes()[PixelAddress(x, y)] >> (7 - x % 8)) & 1;
}

// Level lines are set by whole bytes and upright ones pixel by pixel, both cut to the page first.
// Slanted lines are not cut, since moving an end would change the slope and with it the pixels.
void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  colour &= 1;
  if (y1 == y2) {
    if (y1 < 0 || y1 >= kPageHeight) return;
    const int a = std::max(std::min(x1, x2), 0), b = std::min(std::max(x1, x2), kPageWidth - 1);
    if (a <= b) HorizontalSpan(y1, a, b, colour);
    return;
  }
  if (x1 == x2) {
    if (x1 < 0 || x1 >= kPageWidth) return;
    const int a = std::max(std::min(y1, y2), 0), b = std::min(std::max(y1, y2), kPageHeight - 1);
    for (int y = a; y <= b; ++y) SetPixel(x1, y, colour);
    return;
  }
  // Bresenham; the points off the page are skipped.
  long long dx = std::llabs(static_cast<long long>(x2) - x1), dy = -std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // 64-bit values hold the distances and the doubled error even when the ends lie at opposite
  // limits of int.
  long long err = dx + dy;
  long long x = x1, y = y1;
  for (;;) {
    if (x >= 0 && x < kPageWidth && y >= 0 && y < kPageHeight) SetPixel(int(x), int(y), colour);
    if (x == x2 && y == y2) break;
    // A line that leaves the page for good draws nothing more.
    if ((sx > 0 && x >= kPageWidth) || (sx < 0 && x < 0) || (sy > 0 && y >= kPageHeight) || (sy < 0 && y < 0)) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The corners belong to two lines each; that is harmless because DrawLine sets pixels and does not
// invert them.
void DrawBox(int x1, int y1, int x2, int y2, int colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x1, y2, x2, y2, colour);
  DrawLine(x1, y1, x1, y2, colour);
  DrawLine(x2, y1, x2, y2, colour);
}

void FillRect(int x1, int y1, int x2, int y2, bool framed) {
  // HorizontalSpan does not clip, so both corners must be on the page. A rectangle one pixel wide
  // or high is refused as well.
  Require([&] { return x1 != x2 && y1 != y2 && OnPage(x1, y1) && OnPage(x2, y2); });
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  for (int y = top; y <= bottom; ++y) HorizontalSpan(y, left, right, 0);
  // The frame lies one pixel outside the cleared area; where that is off the page, DrawLine leaves
  // the side out.
  if (framed) DrawBox(left - 1, top - 1, right + 1, bottom + 1, 1);
}

void GetBlock(int x1, int y1, int x2, int y2, std::span<std::uint8_t> target) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const int w = right - left + 1, h = bottom - top + 1;
  // The target must hold the four size bytes and all rows, or the writes below would run past its
  // end.
  Require([&] {
    return OnPage(x1, y1) && OnPage(x2, y2) && target.size() >= std::size_t(BlockSize(w, h));
  });
  target[0] = std::uint8_t(w);
  target[1] = std::uint8_t(w >> 8);
  target[2] = std::uint8_t(h);
  target[3] = std::uint8_t(h >> 8);
  const int row_bytes = BlockRowBytes(w);
  const int shift = left % 8;
  // Clears the unused bits after the last column: w = 13 leaves 5 pixels in the last byte and
  // gives 0xF8. A width divisible by 8 is a case of its own, as the shift by 8 would give 0 and
  // wipe the byte.
  const std::uint8_t tail = w % 8 == 0 ? 0xFF : std::uint8_t(0xFF << (8 - w % 8));
  const std::uint8_t* page = PageBytes();
  const int last_byte = right / 8;
  int address = PixelAddress(left, top);
  std::uint8_t* out = target.data() + 4;
  for (int r = 0; r < h; ++r, out += row_bytes, address = LineStep(address)) {
    const std::uint8_t* src = page + address;
    const int first_byte = left / 8;
    for (int k = 0; k < row_bytes; ++k) {
      const unsigned hi = src[k];
      // The next page byte is read only if it still holds pixels of the rectangle, so the read
      // does not go beyond the row's last byte. With left = 3 and right = 10, the single output
      // byte takes five bits from page byte 0 and three from byte 1.
      const unsigned lo = (shift != 0 && first_byte + k + 1 <= last_byte) ? src[k + 1] : 0u;
      out[k] = std::uint8_t((hi << shift) | (lo >> (8 - shift)));
    }
    out[row_bytes - 1] &= tail;
  }
}

void PutBlock(int x, int y, std::span<const std::uint8_t> source, Action action) {
  int w = 0, h = 0;
  // The check also fills in w and h, which the code after it uses; they can be read only once the
  // header is known to be there. Unlike the line functions, a block that would stick out of the
  // page is refused, not clipped.
  Require([&] {
    if (source.size() < 4) return false;
    w = BlockWidth(source);
    h = BlockHeight(source);
    return x >= 0 && y >= 0 && x + w - 1 <= kPageWidth - 1 && y + h - 1 <= kPageHeight - 1 &&
           source.size() >= std::size_t(BlockSize(w, h));
  });
  // An empty block draws nothing; PutRows would work out its last byte from w - 1 and needs at
  // least one pixel.
  if (w == 0 || h == 0) return;
  const std::uint8_t* rows = source.data() + 4;
  // The action is chosen once here, so the loops in PutRows run without testing it for each byte.
  switch (action) {
    case Action::Xor: PutRows<Action::Xor>(x, y, w, h, rows); break;
    case Action::Or: PutRows<Action::Or>(x, y, w, h, rows); break;
    case Action::And: PutRows<Action::And>(x, y, w, h, rows); break;
    case Action::Pset: PutRows<Action::Pset>(x, y, w, h, rows); break;
    case Action::Preset: PutRows<Action::Preset>(x, y, w, h, rows); break;
  }
}

}  // namespace screen
