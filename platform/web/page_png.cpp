// SPDX-License-Identifier: GPL-3.0-or-later
// The page's PNG dumps in the web build, which has no libpng.
#include "escp/web/rows_png.hpp"
#include "platform/page_png.hpp"

namespace platform {

bool EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& image) {
  const std::size_t row = std::size_t(width) * 3;
  image = escp::RowsPng({width, height, 8, 2, 0, 0}, rgb.data(), row, row);
  return true;
}

}  // namespace platform
