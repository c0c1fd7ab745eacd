// Pieces of zlib streams with zlib itself: raw deflate, ended by a sync flush.
#include "escp/deflate.hpp"

#include <zlib.h>

#include <algorithm>

namespace escp {

DeflatePiece Deflate(std::span<const std::uint8_t> bytes, int level) {
  DeflatePiece piece;
  piece.length = bytes.size();
  if (bytes.empty()) return piece;
  z_stream z{};
  // Raw deflate (no header, no sum): the stream's frame is ZlibStream's.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return piece;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = uInt(bytes.size());
  // Sheets deflate to a tenth or less: the room grows only as needed. A
  // sync flush ends the piece on a byte boundary with an empty stored block.
  std::size_t used = 0;
  piece.bytes.resize(bytes.size() / 16 + 4096);
  for (;;) {
    z.next_out = piece.bytes.data() + used;
    z.avail_out = uInt(piece.bytes.size() - used);
    deflate(&z, Z_SYNC_FLUSH);
    used = piece.bytes.size() - z.avail_out;
    if (z.avail_out != 0) break;
    piece.bytes.resize(piece.bytes.size() * 2);
  }
  deflateEnd(&z);
  piece.bytes.resize(used);
  piece.bytes.shrink_to_fit();
  piece.adler = std::uint32_t(adler32(1, bytes.data(), uInt(bytes.size())));
  return piece;
}

}  // namespace escp
