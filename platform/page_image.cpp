// The page as a file: a one-bit PBM, or a PNG of what the window shows.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/frontend.hpp"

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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> row(std::size_t(width) * 3);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const std::uint32_t p = pixels[std::size_t(y) * kPageWidth + x];
      for (int k = 0; k < sx; ++k) {
        std::uint8_t* d = &row[(std::size_t(x) * sx + k) * 3];
        d[0] = std::uint8_t(p >> 16);
        d[1] = std::uint8_t(p >> 8);
        d[2] = std::uint8_t(p);
      }
    }
    for (int k = 0; k < sy; ++k) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(f.get()) == 0;
}

}  // namespace

bool WritePageImage(const std::filesystem::path& file, const PageMemory& page, Tint tint, int scale_x,
                    int scale_y) {
  if (file.extension() == ".pbm") return WritePbm(file, page);
  return WritePng(file, page, tint, std::max(1, scale_x), std::max(1, scale_y));
}

}  // namespace platform
