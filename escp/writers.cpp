// Pictures of printed sheets as file images: PNG (libpng) and PDF (cairo)
// written into memory, for the platform to store.
#include "escp/writers.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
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

// cairo's image surfaces hold at most 32767 rows: a long strip of
// continuous paper is painted in slices of this many.
constexpr int kSliceRows = 8192;

// Draws the raster's ink in black over the page, each pixel 72/dpi points.
bool PaintRaster(cairo_t* cr, const Raster& raster, int x_dpi, int y_dpi) {
  for (int first = 0; first < raster.height; first += kSliceRows) {
    const int rows = std::min(kSliceRows, raster.height - first);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, raster.width, rows);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(mask);
      return false;
    }
    cairo_surface_flush(mask);
    std::uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* from = raster.bits.data() + std::size_t(first + y) * std::size_t(raster.stride);
      std::uint8_t* to = data + std::size_t(y) * std::size_t(stride);
      for (int b = 0; b < raster.stride; ++b) {
        to[b] = std::endian::native == std::endian::little ? kMirrored[from[b]] : from[b];
      }
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    cairo_scale(cr, 72.0 / x_dpi, 72.0 / y_dpi);
    cairo_translate(cr, 0, first);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
  }
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// The perforations as grey dashes across the page, under the ink.
void PaintPerforations(cairo_t* cr, std::span<const int> rows, int width, int x_dpi, int y_dpi) {
  cairo_save(cr);
  cairo_scale(cr, 72.0 / x_dpi, 72.0 / y_dpi);
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_set_line_width(cr, kPerforationRows);
  const double dash[] = {double(x_dpi) / 8, double(x_dpi) / 16};
  cairo_set_dash(cr, dash, 2, 0);
  for (const int row : rows) {
    cairo_move_to(cr, 0, row + 0.5);
    cairo_line_to(cr, width, row + 0.5);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Eight one-bit pixels (1 ink) as eight two-bit grey ones (00 ink, 11 paper).
constexpr std::array<std::uint16_t, 256> kTwoBits = [] {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int v = 0;
    for (int k = 0; k < 8; ++k) {
      if ((b & (0x80 >> k)) == 0) v |= 3 << (14 - 2 * k);
    }
    t[std::size_t(b)] = std::uint16_t(v);
  }
  return t;
}();

// Whether pixel x of a perforation row lies on a dash.
bool OnDash(int x, int x_dpi) {
  const int dash = std::max(1, x_dpi / 8), gap = std::max(1, x_dpi / 16);
  return x % (dash + gap) < dash;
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

PreviewPages LayOutPreview(std::vector<Raster> sheets, const SheetSize& sheet, bool strip) {
  PreviewPages out;
  out.page_size = sheet;
  out.perforations.resize(sheets.size());
  if (sheet.continuous && !sheets.empty()) {
    const int sheet_rows = sheets.front().height, last = int(sheets.size()) - 1;
    if (strip) {
      std::vector<int> rows;
      for (int p = 1; p <= last; ++p) rows.push_back(p * sheet_rows);
      sheets = {JoinRasters(sheets)};
      out.perforations = {rows};
      out.page_size.height *= last + 1;
    } else {
      for (int p = 0; p <= last; ++p) {
        if (p > 0) out.perforations[std::size_t(p)].push_back(0);
        if (p < last) out.perforations[std::size_t(p)].push_back(sheet_rows - 1);
      }
    }
  }
  out.pages = std::move(sheets);
  return out;
}

bool PngImage(const Raster& raster, int x_dpi, int y_dpi, std::vector<std::uint8_t>& image, std::string& error,
              std::span<const int> perforations) {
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
  // Perforations need a grey: two bits a pixel, 0 ink, 2 a dash, 3 paper.
  const bool grey = !perforations.empty();
  png_set_IHDR(png, info, png_uint_32(raster.width), png_uint_32(raster.height), grey ? 2 : 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, PixelsPerMetre(x_dpi), PixelsPerMetre(y_dpi), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (!grey) {
    png_set_invert_mono(png);  // 1 is ink here and black in the file
    for (int y = 0; y < raster.height; ++y) {
      png_write_row(png, raster.bits.data() + std::size_t(y) * std::size_t(raster.stride));
    }
  } else {
    std::vector<std::uint8_t> row(std::size_t(raster.stride) * 2);
    std::vector<bool> marked(std::size_t(raster.height), false);
    for (const int p : perforations) {
      for (int y = p - kPerforationRows / 2; y < p - kPerforationRows / 2 + kPerforationRows; ++y) {
        if (y >= 0 && y < raster.height) marked[std::size_t(y)] = true;
      }
    }
    for (int y = 0; y < raster.height; ++y) {
      const std::uint8_t* from = raster.bits.data() + std::size_t(y) * std::size_t(raster.stride);
      for (int b = 0; b < raster.stride; ++b) {
        std::uint16_t two = kTwoBits[from[b]];
        if (marked[std::size_t(y)]) {
          for (int k = 0; k < 8; ++k) {
            // A dash pixel of paper: 11 becomes 10.
            if ((from[b] & (0x80 >> k)) == 0 && OnDash(b * 8 + k, x_dpi)) two &= std::uint16_t(~(1 << (14 - 2 * k)));
          }
        }
        row[std::size_t(2 * b)] = std::uint8_t(two >> 8);
        row[std::size_t(2 * b + 1)] = std::uint8_t(two & 0xFF);
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool PdfImage(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              std::vector<std::uint8_t>& image, std::string& error,
              std::span<const std::vector<int>> perforations) {
  image.clear();
  constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendPdf, &image, sheet.width / kUnitsPerPoint,
                                                                 sheet.height / kUnitsPerPoint);
  cairo_t* cr = cairo_create(surface);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (!ok) break;
    if (p < perforations.size()) PaintPerforations(cr, perforations[p], pages[p].width, x_dpi, y_dpi);
    ok = PaintRaster(cr, pages[p], x_dpi, y_dpi);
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
