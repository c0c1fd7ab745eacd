// SPDX-License-Identifier: GPL-3.0-or-later
// The page's PNG dumps through libpng.
#include <png.h>

#include "platform/page_png.hpp"

namespace platform {

namespace {

// Encodes RGB rows as a PNG in memory: libpng hands its output to Append piece by piece, and the
// io pointer leads it to the caller's vector. Bytes go after what the vector already holds, so it
// must come in empty.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

}  // namespace

bool EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back here, so one exit frees both structs; image may then hold
  // part of a PNG.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &image, Append, FlushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb.data() + std::size_t(y) * width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace platform
