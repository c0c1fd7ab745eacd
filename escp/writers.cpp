// Pictures of printed sheets as file images: PNG (libpng) and PDF (cairo)
// written into memory, for the platform to store.
#include "escp/writers.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <array>
#include <bit>
#include <cmath>

namespace escp {

namespace {

png_uint_32 PixelsPerMetre(int dpi) { return png_uint_32(std::lround(dpi / 0.0254)); }

// cairo's A1 surfaces hold 32-bit words with the first pixel in the lowest
// bit on a little-endian machine: there each byte of a row is mirrored.
constexpr std::array<std::uint8_t, 256> kMirrored = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int m = 0;
    for (int k = 0; k < 8; ++k) {
      if ((b & (1 << k)) != 0) m |= 0x80 >> k;
    }
    t[std::size_t(b)] = std::uint8_t(m);
  }
  return t;
}();

// Draws the raster's ink in black over the page, each pixel 72/dpi points.
bool PaintRaster(cairo_t* cr, const Raster& raster, int x_dpi, int y_dpi) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, raster.width, raster.height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return false;
  }
  cairo_surface_flush(mask);
  std::uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < raster.height; ++y) {
    const std::uint8_t* from = raster.bits.data() + std::size_t(y) * std::size_t(raster.stride);
    std::uint8_t* to = data + std::size_t(y) * std::size_t(stride);
    for (int b = 0; b < raster.stride; ++b) {
      to[b] = std::endian::native == std::endian::little ? kMirrored[from[b]] : from[b];
    }
  }
  cairo_surface_mark_dirty(mask);
  cairo_save(cr);
  cairo_scale(cr, 72.0 / x_dpi, 72.0 / y_dpi);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

cairo_status_t AppendPdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error) {
  image.clear();
  if (raster.width <= 0 || raster.height <= 0) {
    error = "the picture is empty";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng failed";
    return false;
  }
  png_set_write_fn(png, &image, AppendPng, FlushNothing);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, png_uint_32(raster.width), png_uint_32(raster.height), 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, PixelsPerMetre(x_dpi), PixelsPerMetre(y_dpi), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_invert_mono(png);  // 1 is ink here and black in the file
  for (int y = 0; y < raster.height; ++y) {
    png_write_row(png, raster.bits.data() + std::size_t(y) * std::size_t(raster.stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error) {
  image.clear();
  constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendPdf, &image, sheet.width / kUnitsPerPoint,
                                                                 sheet.height / kUnitsPerPoint);
  cairo_t* cr = cairo_create(surface);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  for (const Raster& page : pages) {
    if (!ok) break;
    ok = PaintRaster(cr, page, x_dpi, y_dpi);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (!ok) error = cairo_status_to_string(cairo_surface_status(surface));
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace escp
