// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files without libpng (the web build has none): the image data is
// deflated as the sheets' are (escp/deflate.hpp).
#pragma once

#include <cstdint>
#include <vector>

namespace escp {

struct PngHeader {
  int width = 0;
  int height = 0;
  int bit_depth = 8;   // 1 or 8
  int colour_type = 0; // 0 grey, 2 RGB
  int x_ppm = 0;       // pixels a metre; 0: no resolution recorded
  int y_ppm = 0;
};

// The PNG of rows of packed samples, row_bytes each, rows top to bottom.
std::vector<std::uint8_t> RowsPng(const PngHeader& header, const std::uint8_t* rows, std::size_t row_bytes,
                                  std::size_t row_stride);

}  // namespace escp
