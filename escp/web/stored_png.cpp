/*
 * Builds a PNG file in memory with its image data stored uncompressed. The rows are first gathered
 * into one buffer, each behind its filter byte. That buffer is then cut into stored deflate blocks
 * inside a zlib stream, and the chunks are appended in file order.
 */
#include "escp/web/stored_png.hpp"

#include "escp/writers.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace escp {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  const std::vector<std::uint8_t> chunk = PngChunk(type, data);
  out.insert(out.end(), chunk.begin(), chunk.end());
}

}  // namespace

// The caller's rows must cover height rows, row_stride bytes apart; only the first row_bytes of
// each are read.
std::vector<std::uint8_t> StoredPng(const PngHeader& header, const std::uint8_t* rows, std::size_t row_bytes,
                                    std::size_t row_stride) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, std::uint32_t(header.width));
  Put32(ihdr, std::uint32_t(header.height));
  ihdr.insert(ihdr.end(), {std::uint8_t(header.bit_depth), std::uint8_t(header.colour_type), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  // The resolution has to come before the image data, and is left out unless both values are
  // positive.
  if (header.x_ppm > 0 && header.y_ppm > 0) {
    std::vector<std::uint8_t> phys;
    Put32(phys, std::uint32_t(header.x_ppm));
    Put32(phys, std::uint32_t(header.y_ppm));
    phys.push_back(1);  // the unit is the metre
    Chunk(out, "pHYs", phys);
  }

  // The zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
  std::vector<std::uint8_t> raw;
  raw.reserve((row_bytes + 1) * std::size_t(header.height));
  for (int y = 0; y < header.height; ++y) {
    raw.push_back(0);  // filter: none
    const std::uint8_t* row = rows + std::size_t(y) * row_stride;
    raw.insert(raw.end(), row, row + row_bytes);
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so even an empty buffer gets the final block a stream needs.
  // 70,000 bytes make blocks of 65,535 and 4,465, only the second flagged as last.
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // Length and complement go low byte first, unlike the PNG fields.
    z.insert(z.end(), {std::uint8_t(last ? 1 : 0), std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n),
                       std::uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
    at += n;
  } while (at < raw.size());
  // The checksum covers the filtered rows only, not the block headers, and is written high byte
  // first.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace escp
