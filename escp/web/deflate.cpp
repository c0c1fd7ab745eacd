// Pieces of zlib streams without a compression library: stored blocks.
#include "escp/deflate.hpp"

#include <algorithm>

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
  piece.bytes.reserve(bytes.size() + bytes.size() / 65535 * 5 + 5);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
    piece.bytes.insert(piece.bytes.end(), {0, std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
    piece.bytes.insert(piece.bytes.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
    at += n;
  }
  return piece;
}

}  // namespace escp
