// The page as a file: a one-bit PBM, or a PNG of what the window shows.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/page_png.hpp"

namespace platform {

namespace {

bool WritePbm(const std::filesystem::path& file, const PageMemory& page) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  std::fprintf(f.get(), "P4\n%d %d\n", kPageWidth, kPageHeight);
  for (int y = 0; y < kPageHeight; ++y) {
    const std::uint8_t* row = page.data() + 8192 * (y % 4) + 90 * (y / 4);
    if (std::fwrite(row, 1, 90, f.get()) != 90) return false;
  }
  return std::fflush(f.get()) == 0;
}

bool WritePng(const std::filesystem::path& file, const PageMemory& page, Tint tint, int sx, int sy) {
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
    for (int k = 1; k < sy; ++k) std::copy_n(row, std::size_t(width) * 3, row + std::size_t(k) * width * 3);
  }
  std::vector<std::uint8_t> image;
  if (!EncodeRgbPng(width, height, rgb, image)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f || std::fwrite(image.data(), 1, image.size(), f.get()) != image.size()) return false;
  return std::fflush(f.get()) == 0;
}

}  // namespace

bool WritePageImage(const std::filesystem::path& file, const PageMemory& page, Tint tint, int scale_x,
                    int scale_y) {
  if (file.extension() == ".pbm") return WritePbm(file, page);
  return WritePng(file, page, tint, std::max(1, scale_x), std::max(1, scale_y));
}

}  // namespace platform
