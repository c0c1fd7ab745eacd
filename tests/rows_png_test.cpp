// SPDX-License-Identifier: GPL-3.0-or-later
// The web build's PNG writer read back by libpng: every sample as written,
// with the resolution recorded.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "escp/web/rows_png.hpp"

namespace {

// colour_type takes PNG's own numbers, of which the table uses 0 for grey and 2 for RGB. Any other
// value would be tested as one grey channel.
struct Case {
  const char* name;
  int width, height, bit_depth, colour_type;
};

TEST(RowsPng, LibpngReadsBackEverySample) {
  const Case cases[] = {
      {"one pixel", 1, 1, 1, 0},
      {"odd one-bit width", 9, 3, 1, 0},
      {"RGB", 5, 4, 8, 2},
      {"a whole page", 720, 348, 8, 2},  // 750 KB of samples
      {"one long row", 65534, 1, 8, 0},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.colour_type == 2 ? 3 : 1;
    // Rounds up to whole bytes: 9 one-bit samples give (9 + 7) / 8 = 2 bytes, and 720 RGB pixels
    // give 2160.
    const std::size_t row_bytes = (std::size_t(c.width) * channels * c.bit_depth + 7) / 8;
    // The three extra bytes are random like the samples, so a writer that steps by row_bytes
    // instead of stride reads wrong values from the second row on.
    const std::size_t stride = row_bytes + 3;  // rows may be padded
    std::vector<std::uint8_t> rows(stride * std::size_t(c.height));
    for (auto& b : rows) b = std::uint8_t(rng());
    const auto file = escp::RowsPng({c.width, c.height, c.bit_depth, c.colour_type, 14173, 7087}, rows.data(),
                                      row_bytes, stride);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    ASSERT_EQ(int(image.width), c.width);
    ASSERT_EQ(int(image.height), c.height);
    // libpng converts to the requested format, one byte a sample here, so a one-bit grey sample
    // comes back as 0 or 255.
    image.format = c.colour_type == 2 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * channels; ++x) {
        const std::uint8_t* row = rows.data() + std::size_t(y) * stride;
        // One-bit samples start at the top bit: x = 8 is bit 7 of row[1].
        const int want = c.bit_depth == 8 ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
        ASSERT_EQ(pixels[std::size_t(y) * std::size_t(c.width) * channels + std::size_t(x)], want)
            << "sample " << x << " of row " << y;
      }
    }
  }
}

TEST(RowsPng, RecordsTheResolution) {
  const std::uint8_t row[1] = {0};
  const auto file = escp::RowsPng({1, 1, 1, 0, 14173, 7087}, row, 1, 1);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
  } source{&file};
  // libpng takes a plain function pointer, so the lambda captures nothing and finds its position
  // in source through the io pointer. Advancing at makes each read continue after the last.
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    std::copy_n(s->bytes->data() + s->at, n, out);
    s->at += n;
  });
  png_read_info(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  EXPECT_TRUE(png_get_pHYs(png, info, &x, &y, &unit));
  // The two values differ, so swapped axes would fail. Per metre, 14173 is about 360 dots an inch
  // and 7087 about 180.
  EXPECT_EQ(x, 14173u);
  EXPECT_EQ(y, 7087u);
  EXPECT_EQ(unit, PNG_RESOLUTION_METER);
  png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace
