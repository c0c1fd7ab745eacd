// Pieces of zlib streams made apart and joined: a long picture is deflated
// a sheet at a time, on as many cores as there are, and its pieces written
// one after another into one PNG or PDF stream. The desktop build deflates
// with zlib; the web build, which has no compression library, with a
// deflate of its own (escp/web/).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace escp {

// Deflate blocks of some bytes, none of them the last of its stream and the
// whole ending on a byte boundary, with the Adler-32 sum of the bytes: the
// pieces of one stream can be written one after another.
struct DeflatePiece {
  std::vector<std::uint8_t> bytes;
  std::uint32_t adler = 1;
  std::uint64_t length = 0;  // of the bytes before deflating
};

// How hard zlib works at it (1 fast ... 9 small); chosen by measuring
// real sheets (README, "Measurements").
constexpr int kSheetCompression = 3;

DeflatePiece Deflate(std::span<const std::uint8_t> bytes, int level = kSheetCompression);

// A zlib stream of pieces, put together as it is written: Begin() first,
// each piece's bytes after Add(piece), End() last.
struct ZlibStream {
  std::uint32_t adler = 1;
  std::uint64_t length = 0;
  void Add(const DeflatePiece& piece);
  static std::vector<std::uint8_t> Begin();  // the two bytes of the stream's header
  std::vector<std::uint8_t> End() const;     // the last (empty) block and the sum
};

// The Adler-32 sum of a ++ b, from the sums of a and b and b's length.
std::uint32_t JoinAdler(std::uint32_t a, std::uint32_t b, std::uint64_t b_length);

}  // namespace escp
