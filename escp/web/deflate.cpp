// Pieces of zlib streams without a compression library: the deflate of our
// own (fixed_deflate.cpp), whatever the level asked for.
#include "escp/deflate.hpp"

#include "escp/web/fixed_deflate.hpp"

namespace escp {

DeflatePiece Deflate(std::span<const std::uint8_t> bytes, int) {
  DeflatePiece piece;
  piece.length = bytes.size();
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  piece.adler = (b << 16) | a;
  FixedDeflate(bytes, piece.bytes);
  return piece;
}

}  // namespace escp
