// The pages of a preview, the perforations of continuous paper and the
// grey rows that mark them.
#include <algorithm>
#include <array>

#include "escp/writers.hpp"

namespace escp {

namespace {

// Eight one-bit pixels (1 ink) as eight two-bit grey ones (00 ink, 11 paper).
constexpr std::array<std::uint16_t, 256> kTwoBits = [] {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int v = 0;
    for (int k = 0; k < 8; ++k) {
      // Pixel k, counted from the left, owns bits 15 - 2k and 14 - 2k. A byte of 0x80 therefore
      // gives 0x3FFF: ink first, then seven pixels of paper.
      if ((b & (0x80 >> k)) == 0) v |= 3 << (14 - 2 * k);
    }
    t[std::size_t(b)] = std::uint16_t(v);
  }
  return t;
}();

// Whether pixel x of a perforation row lies on a dash.
bool OnDash(int x, int x_dpi) {
  // At 360 dpi a dash is 45 pixels and a gap 22. The floor of 1 keeps the divisor below from being
  // zero at coarse resolutions.
  const int dash = std::max(1, x_dpi / 8), gap = std::max(1, x_dpi / 16);
  return x % (dash + gap) < dash;
}

}  // namespace

// Only edges shared with a neighbour are marked. The middle one of three 100-row sheets gets 0 and
// 99, or 0 and 100 with strip set, where the edge is the next sheet's first row.
std::vector<int> SheetPerforations(int index, int count, int rows, bool strip) {
  std::vector<int> marks;
  if (index > 0) marks.push_back(0);
  if (index + 1 < count) marks.push_back(strip ? rows : rows - 1);
  return marks;
}

PreviewPages LayOutPreview(std::vector<Raster> sheets, const SheetSize& sheet, bool strip) {
  PreviewPages out;
  out.page_size = sheet;
  out.perforations.resize(sheets.size());
  if (sheet.continuous && !sheets.empty()) {
    const int sheet_rows = sheets.front().height, count = int(sheets.size());
    if (strip) {
      std::vector<int> rows;
      for (int p = 1; p < count; ++p) rows.push_back(p * sheet_rows);
      // The row count and sheet count were read beforehand, since from here on sheets holds a
      // single raster.
      sheets = {JoinRasters(sheets)};
      out.perforations = {rows};
      out.page_size.height *= count;
    } else {
      for (int p = 0; p < count; ++p) out.perforations[std::size_t(p)] = SheetPerforations(p, count, sheet_rows, false);
    }
  }
  out.pages = std::move(sheets);
  return out;
}

std::vector<std::uint8_t> GreyRows(const Raster& raster, int x_dpi, std::span<const int> perforations) {
  std::vector<std::uint8_t> rows(std::size_t(raster.stride) * 2 * std::size_t(raster.height));
  std::vector<bool> marked(std::size_t(raster.height), false);
  for (const int p : perforations) {
    // The band straddles p, so at a sheet's edge part of it falls outside the raster and is
    // dropped.
    for (int y = p - kPerforationRows / 2; y < p - kPerforationRows / 2 + kPerforationRows; ++y) {
      if (y >= 0 && y < raster.height) marked[std::size_t(y)] = true;
    }
  }
  for (int y = 0; y < raster.height; ++y) {
    const std::uint8_t* from = raster.bits.data() + std::size_t(y) * std::size_t(raster.stride);
    std::uint8_t* row = rows.data() + std::size_t(y) * std::size_t(raster.stride) * 2;
    for (int b = 0; b < raster.stride; ++b) {
      std::uint16_t two = kTwoBits[from[b]];
      if (marked[std::size_t(y)]) {
        for (int k = 0; k < 8; ++k) {
          // A dash pixel of paper: 11 becomes 10.
          if ((from[b] & (0x80 >> k)) == 0 && OnDash(b * 8 + k, x_dpi)) two &= std::uint16_t(~(1 << (14 - 2 * k)));
        }
      }
      // High byte first keeps the leftmost pixel in the top bits.
      row[std::size_t(2 * b)] = std::uint8_t(two >> 8);
      row[std::size_t(2 * b + 1)] = std::uint8_t(two & 0xFF);
    }
  }
  return rows;
}

}  // namespace escp
