// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of printed sheets: the dots of a page laid onto a one-bit raster,
// round and of their real size, and the page reduced for the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "escp/model.hpp"

namespace escp {

// A one-bit picture: rows top to bottom, the leftmost pixel of a byte in
// bit 7, 1 for ink.
struct Raster {
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes a row
  std::vector<std::uint8_t> bits;

  bool Ink(int x, int y) const { return (bits[std::size_t(y) * std::size_t(stride) + std::size_t(x) / 8] & (0x80 >> (x % 8))) != 0; }
  void Set(int x, int y) { bits[std::size_t(y) * std::size_t(stride) + std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8)); }
};
Raster BlankRaster(int width, int height);
std::int64_t InkCount(const Raster& raster);
// Rasters of one width one under another: the sheets of continuous paper
// as one strip.
Raster JoinRasters(const std::vector<Raster>& rasters);

enum class DotShape {
  Round,  // a disc of the printer's dot diameter: dots overlap as on paper
  Cell,   // the one pixel the dot's centre falls in: for comparing dot grids
  Square, // a cell of the page's dot grid: neighbouring dots join into square
          // pixels with sharp edges, of the same size and place as the round ones
};

struct RenderOptions {
  int x_dpi = 360;  // pixels an inch across; must divide 2160
  int y_dpi = 360;  // and down
  DotShape shape = DotShape::Round;
};

// True for the resolutions a sheet can be rendered at: those that divide
// 2160, so that every pixel is a whole number of units.
bool ValidResolution(int dpi);

// The whole sheet, ceil(width * dpi / 2160) pixels across. Pixel (i, j)
// shows the paper around the point (i, j) * 2160 / dpi units, so a dot on
// that point lies centred on the pixel. Needs valid resolutions.
Raster RenderPage(const Printout& printout, const Page& page, const RenderOptions& options = {});

// The work area of the screen is 430 x 330 pixels, each 45/29 times as tall
// as it is wide; the sheet takes its top 292 rows, and the two text rows
// under it name where the run went.
constexpr int kPreviewWidth = 430;
constexpr int kPreviewHeight = 292;

// The rendered sheet reduced to fit kPreviewWidth x kPreviewHeight screen
// pixels with its proportions kept on the screen's tall pixels: each screen
// pixel takes the ink of the paper beneath it, in an ordered dither, so that
// grey areas stay grey and thin lines stay visible.
Raster ReduceForScreen(const Raster& page, int x_dpi, int y_dpi);

}  // namespace escp
