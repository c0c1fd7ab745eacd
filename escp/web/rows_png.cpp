// SPDX-License-Identifier: GPL-3.0-or-later
#include "escp/web/rows_png.hpp"

#include <string_view>

#include "escp/deflate.hpp"
#include "escp/writers.hpp"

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

std::vector<std::uint8_t> RowsPng(const PngHeader& header, const std::uint8_t* rows, std::size_t row_bytes,
                                  std::size_t row_stride) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, std::uint32_t(header.width));
  Put32(ihdr, std::uint32_t(header.height));
  ihdr.insert(ihdr.end(), {std::uint8_t(header.bit_depth), std::uint8_t(header.colour_type), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  if (header.x_ppm > 0 && header.y_ppm > 0) {
    std::vector<std::uint8_t> phys;
    Put32(phys, std::uint32_t(header.x_ppm));
    Put32(phys, std::uint32_t(header.y_ppm));
    phys.push_back(1);  // the unit is the metre
    Chunk(out, "pHYs", phys);
  }

  // The zlib stream of the rows, each after its filter byte: "Up", each
  // byte less the one above it, so that a row repeated (an enlarged page)
  // is a run of zeros.
  std::vector<std::uint8_t> raw;
  raw.reserve((row_bytes + 1) * std::size_t(header.height));
  for (int y = 0; y < header.height; ++y) {
    raw.push_back(2);
    const std::uint8_t* row = rows + std::size_t(y) * row_stride;
    const std::uint8_t* above = y > 0 ? row - row_stride : nullptr;
    for (std::size_t i = 0; i < row_bytes; ++i) raw.push_back(std::uint8_t(row[i] - (above ? above[i] : 0)));
  }
  const DeflatePiece piece = Deflate(raw);
  ZlibStream stream;
  stream.Add(piece);
  std::vector<std::uint8_t> z = ZlibStream::Begin();
  z.insert(z.end(), piece.bytes.begin(), piece.bytes.end());
  const std::vector<std::uint8_t> end = stream.End();
  z.insert(z.end(), end.begin(), end.end());
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace escp
