// SPDX-License-Identifier: GPL-3.0-or-later
// Laying dots onto rasters, and the reduced sheet for the screen.
#include "escp/render.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>


namespace escp {

namespace {

// One row of a dot's disc: pixels di0..di1 of row dj, relative to the pixel
// the dot's centre lies in.
struct StampRow {
  int dj, di0, di1;
};

// The disc of a dot whose centre lies (px, py) units right of and below the
// sampling point of its pixel; the pixels whose sampling points the disc
// covers. A dot smaller than a pixel still marks the pixel nearest to it.
std::vector<StampRow> MakeStamp(int px, int py, int sx, int sy, int diameter) {
  std::vector<StampRow> rows;
  const int reach_x = diameter / sx + 2, reach_y = diameter / sy + 2;
  const std::int64_t d2 = std::int64_t(diameter) * diameter;
  for (int dj = -reach_y; dj <= reach_y; ++dj) {
    const std::int64_t dy = 2 * (std::int64_t(dj) * sy - py);
    int first = 1, last = 0;
    for (int di = -reach_x; di <= reach_x; ++di) {
      const std::int64_t dx = 2 * (std::int64_t(di) * sx - px);
      if (dx * dx + dy * dy > d2) continue;
      if (first > last) first = di;
      last = di;
    }
    if (first <= last) rows.push_back(StampRow{dj, first, last});
  }
  if (rows.empty()) {
    const int di = 2 * px >= sx ? 1 : 0, dj = 2 * py >= sy ? 1 : 0;
    rows.push_back(StampRow{dj, di, di});
  }
  return rows;
}

void SetSpan(std::uint8_t* row, int c0, int c1) {
  const int b0 = c0 >> 3, b1 = c1 >> 3;
  const std::uint8_t m0 = std::uint8_t(0xFF >> (c0 & 7));
  const std::uint8_t m1 = std::uint8_t(0xFF << (7 - (c1 & 7)));
  if (b0 == b1) {
    row[b0] |= std::uint8_t(m0 & m1);
    return;
  }
  row[b0] |= m0;
  std::fill(row + b0 + 1, row + b1, std::uint8_t(0xFF));
  row[b1] |= m1;
}

// The step of a page's dot grid along one axis, from the positions its dots
// take there: the widest gap between neighbouring positions that round dots
// still bridge, else (dots that never touch) the narrowest gap.
int GridStep(std::vector<std::int32_t> positions, int diameter) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  int bridged = 0, narrowest = 0;
  for (std::size_t k = 1; k < positions.size(); ++k) {
    const int gap = positions[k] - positions[k - 1];
    if (gap <= diameter) bridged = std::max(bridged, gap);
    if (narrowest == 0 || gap < narrowest) narrowest = gap;
  }
  if (bridged > 0) return bridged;
  return narrowest > 0 ? narrowest : diameter;
}

// Every dot as the cell of the grid around its centre: step_x by step_y
// units, so that the cells of neighbouring dots meet without gaps. A pixel
// takes ink when its sampling point lies in a cell.
void RenderSquares(const Printout& printout, const Page& page, int sx, int sy, Raster& r) {
  std::vector<std::int32_t> xs, ys;
  xs.reserve(page.dots.size());
  ys.reserve(page.dots.size());
  for (const Dot& dot : page.dots) {
    xs.push_back(dot.x);
    ys.push_back(dot.y);
  }
  const int step_x = GridStep(std::move(xs), printout.dot_diameter);
  const int step_y = GridStep(std::move(ys), printout.dot_diameter);
  // The first and one-past-the-last pixel whose sampling point lies in
  // [from, from + step).
  const auto pixels = [](std::int64_t from, int step, int s, int limit) {
    const auto first = std::clamp<std::int64_t>(from <= 0 ? 0 : (from + s - 1) / s, 0, limit);
    const auto end = std::clamp<std::int64_t>(from + step <= 0 ? 0 : (from + step + s - 1) / s, 0, limit);
    return std::pair<int, int>(int(first), int(end));
  };
  for (const Dot& dot : page.dots) {
    const auto [i0, i1] = pixels(std::int64_t(dot.x) - step_x / 2, step_x, sx, r.width);
    const auto [j0, j1] = pixels(std::int64_t(dot.y) - step_y / 2, step_y, sy, r.height);
    if (i0 >= i1) continue;
    for (int j = j0; j < j1; ++j) SetSpan(r.bits.data() + std::size_t(j) * std::size_t(r.stride), i0, i1 - 1);
  }
}

}  // namespace

Raster BlankRaster(int width, int height) {
  Raster r;
  r.width = std::max(width, 0);
  r.height = std::max(height, 0);
  r.stride = (r.width + 7) / 8;
  r.bits.assign(std::size_t(r.stride) * std::size_t(r.height), 0);
  return r;
}

Raster JoinRasters(const std::vector<Raster>& rasters) {
  Raster strip;
  if (rasters.empty()) return strip;
  strip.width = rasters.front().width;
  strip.stride = rasters.front().stride;
  for (const Raster& r : rasters) {
    strip.height += r.height;
    strip.bits.insert(strip.bits.end(), r.bits.begin(), r.bits.end());
  }
  return strip;
}

std::int64_t InkCount(const Raster& raster) {
  std::int64_t count = 0;
  for (const std::uint8_t b : raster.bits) count += std::popcount(b);
  return count;
}

bool ValidResolution(int dpi) { return dpi > 0 && dpi <= kUnitsPerInch && kUnitsPerInch % dpi == 0; }

Raster RenderPage(const Printout& printout, const Page& page, const RenderOptions& options) {
  const int sx = kUnitsPerInch / options.x_dpi, sy = kUnitsPerInch / options.y_dpi;
  Raster r = BlankRaster((printout.sheet.width + sx - 1) / sx, (printout.sheet.height + sy - 1) / sy);
  if (options.shape == DotShape::Cell) {
    for (const Dot& dot : page.dots) {
      const int i = dot.x / sx, j = dot.y / sy;
      if (i < r.width && j < r.height) r.Set(i, j);
    }
    return r;
  }
  if (options.shape == DotShape::Square) {
    RenderSquares(printout, page, sx, sy, r);
    return r;
  }
  // One stamp for each place a centre can take inside its pixel, made when
  // first needed.
  std::vector<std::vector<StampRow>> stamps(std::size_t(sx) * std::size_t(sy));
  for (const Dot& dot : page.dots) {
    const int i = dot.x / sx, j = dot.y / sy;
    const int px = dot.x - i * sx, py = dot.y - j * sy;
    std::vector<StampRow>& stamp = stamps[std::size_t(py) * std::size_t(sx) + std::size_t(px)];
    if (stamp.empty()) stamp = MakeStamp(px, py, sx, sy, printout.dot_diameter);
    for (const StampRow& row : stamp) {
      const int y = j + row.dj;
      if (y < 0 || y >= r.height) continue;
      const int c0 = std::max(0, i + row.di0), c1 = std::min(r.width - 1, i + row.di1);
      if (c0 <= c1) SetSpan(r.bits.data() + std::size_t(y) * std::size_t(r.stride), c0, c1);
    }
  }
  return r;
}

Raster ReduceForScreen(const Raster& page, int x_dpi, int y_dpi) {
  if (page.width <= 0 || page.height <= 0 || x_dpi <= 0 || y_dpi <= 0) return BlankRaster(0, 0);
  // Room inside the box drawn round the sheet.
  const int room_w = kPreviewWidth - 2, room_h = kPreviewHeight - 2;
  // Screen pixels are 45/29 times as tall as wide: a sheet w inches by h
  // inches takes w * 45/29 screen pixels across for every h down.
  const double across_per_down = (double(page.width) / x_dpi) / (double(page.height) / y_dpi) * 45.0 / 29.0;
  int h = room_h;
  int w = int(h * across_per_down + 0.5);
  if (w > room_w) {
    w = room_w;
    h = int(w / across_per_down + 0.5);
  }
  w = std::clamp(w, 1, room_w);
  h = std::clamp(h, 1, room_h);

  // Which screen column and row each page pixel falls in, and how many
  // page pixels each screen pixel takes.
  std::vector<int> column_of(std::size_t(page.width)), columns(std::size_t(w), 0), rows(std::size_t(h), 0);
  for (int x = 0; x < page.width; ++x) {
    column_of[std::size_t(x)] = int(std::int64_t(x) * w / page.width);
    ++columns[std::size_t(column_of[std::size_t(x)])];
  }
  for (int y = 0; y < page.height; ++y) ++rows[std::size_t(std::int64_t(y) * h / page.height)];

  constexpr std::array<std::array<int, 4>, 4> kBayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
  Raster out = BlankRaster(w, h);
  std::vector<std::int64_t> ink(static_cast<std::size_t>(w));
  int y = 0;
  for (int v = 0; v < h; ++v) {
    std::fill(ink.begin(), ink.end(), 0);
    for (int k = 0; k < rows[std::size_t(v)]; ++k, ++y) {
      const std::uint8_t* row = page.bits.data() + std::size_t(y) * std::size_t(page.stride);
      for (int b = 0; b < page.stride; ++b) {
        std::uint8_t bits = row[b];
        while (bits != 0) {
          const int bit = std::countl_zero(bits);
          bits = std::uint8_t(bits & ~(0x80 >> bit));
          const int x = b * 8 + bit;
          if (x < page.width) ++ink[std::size_t(column_of[std::size_t(x)])];
        }
      }
    }
    for (int u = 0; u < w; ++u) {
      const std::int64_t area = std::int64_t(columns[std::size_t(u)]) * rows[std::size_t(v)];
      if (area == 0) continue;
      // Ink when the covered share exceeds the dither threshold (k + 0.5) / 16.
      if (ink[std::size_t(u)] * 32 > area * (2 * kBayer[std::size_t(v % 4)][std::size_t(u % 4)] + 1)) out.Set(u, v);
    }
  }
  return out;
}

}  // namespace escp
