// The page as a file: a one-bit PBM, or a PNG of what the window shows.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/page_png.hpp"

namespace platform {

namespace {

// Turns the page memory into an image file: the extension ".pbm" gives the page's own bits, any
// other name a tinted, enlarged PNG. Both ways build the whole image in memory first and succeed
// only when ReplaceHostFile returns 0.
bool WritePbm(const std::filesystem::path& file, const PageMemory& page, std::string* reason) {
  std::string image = "P4\n" + std::to_string(kPageWidth) + " " + std::to_string(kPageHeight) + "\n";
  for (int y = 0; y < kPageHeight; ++y) {
    // Page rows lie interleaved in four banks of 8192 bytes, 90 bytes (720 pixels) a row: row 5
    // starts at 8192 * 1 + 90 * 1 = 8282.
    const std::uint8_t* row = page.data() + 8192 * (y % 4) + 90 * (y / 4);
    image.append(reinterpret_cast<const char*>(row), 90);
  }
  return ReplaceHostFile(file, image, reason) == 0;
}

bool WritePng(const std::filesystem::path& file, const PageMemory& page, Tint tint, int sx, int sy,
              std::string* reason) {
  std::vector<std::uint32_t> pixels(std::size_t(kPageWidth) * kPageHeight);
  PageToPixels(page, PaletteFor(tint), pixels.data());
  const int width = kPageWidth * sx, height = kPageHeight * sy;
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < kPageHeight; ++y) {
    std::uint8_t* row = &rgb[std::size_t(y) * sy * width * 3];
    for (int x = 0; x < kPageWidth; ++x) {
      const std::uint32_t p = pixels[std::size_t(y) * kPageWidth + x];
      for (int k = 0; k < sx; ++k) {
        std::uint8_t* d = &row[(std::size_t(x) * sx + k) * 3];
        d[0] = std::uint8_t(p >> 16);
        d[1] = std::uint8_t(p >> 8);
        d[2] = std::uint8_t(p);
      }
    }
    // The loop above fills only the first of sy equal output rows: with sy = 2, page row 3 is
    // built as row 6 and copied to row 7.
    for (int k = 1; k < sy; ++k) std::copy_n(row, std::size_t(width) * 3, row + std::size_t(k) * width * 3);
  }
  std::vector<std::uint8_t> image;
  if (!EncodeRgbPng(width, height, rgb, image)) {
    if (reason != nullptr) *reason = "the PNG cannot be made";
    return false;
  }
  return ReplaceHostFile(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), reason) == 0;
}

}  // namespace

bool WritePageImage(const std::filesystem::path& file, const PageMemory& page, Tint tint, int scale_x,
                    int scale_y, std::string* reason) {
  if (file.extension() == ".pbm") return WritePbm(file, page, reason);
  // Scales below 1 count as 1, so the pixel buffer is never empty.
  return WritePng(file, page, tint, std::max(1, scale_x), std::max(1, scale_y), reason);
}

}  // namespace platform
