// PNG (libpng) and PDF (cairo) files of printed sheets, and the files of a
// print run's preview.
#include "printing/escp/output.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace printing::escp {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string CannotWrite(const std::filesystem::path& file, int err) {
  return "cannot write " + file.string() + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
}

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

std::string Numbered(int number, const char* tail) {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "%04d%s", number, tail);
  return name.data();
}

// The number after the highest NNNN in dir, for names NNNN.prn, NNNN.pdf
// and NNNN-P.png.
int NextNumber(const std::filesystem::path& dir) {
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && digits < 9 && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits < 4) continue;
    const std::string rest = name.substr(digits);
    if (rest != ".prn" && rest != ".pdf" && !(rest.size() > 5 && rest[0] == '-' && rest.ends_with(".png"))) continue;
    highest = std::max(highest, std::stoi(name.substr(0, digits)));
  }
  return highest + 1;
}

}  // namespace

bool WritePng(const Raster& raster, int x_dpi, int y_dpi, const std::filesystem::path& file, std::string& error) {
  if (raster.width <= 0 || raster.height <= 0) {
    error = "cannot write " + file.string() + ": the picture is empty";
    return false;
  }
  File f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) {
    error = CannotWrite(file, errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = CannotWrite(file, 0);
    return false;
  }
  png_init_io(png, f.get());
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
  if (std::fflush(f.get()) != 0 || std::ferror(f.get()) != 0) {
    error = CannotWrite(file, errno);
    return false;
  }
  return true;
}

namespace {

// Draws every raster as a page of surface and finishes it.
bool DrawPdf(cairo_surface_t* surface, std::span<const Raster> pages, int x_dpi, int y_dpi, std::string& why) {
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
  if (!ok) why = cairo_status_to_string(cairo_surface_status(surface));
  cairo_surface_destroy(surface);
  return ok;
}

constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool WritePdf(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              const std::filesystem::path& file, std::string& error) {
  std::string why;
  if (DrawPdf(cairo_pdf_surface_create(file.c_str(), sheet.width / kUnitsPerPoint, sheet.height / kUnitsPerPoint),
              pages, x_dpi, y_dpi, why)) {
    return true;
  }
  error = CannotWrite(file, 0) + " (" + why + ")";
  return false;
}

bool PdfBytes(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi, std::string& pdf,
              std::string& error) {
  pdf.clear();
  std::string why;
  if (DrawPdf(cairo_pdf_surface_create_for_stream(AppendToString, &pdf, sheet.width / kUnitsPerPoint,
                                                  sheet.height / kUnitsPerPoint),
              pages, x_dpi, y_dpi, why)) {
    return true;
  }
  error = "cannot make the PDF (" + why + ")";
  pdf.clear();
  return false;
}

bool MakeRunPdf(std::span<const std::uint8_t> bytes, const Setup& setup, DotShape shape, RunPdf& out,
                std::string& error) {
  out = RunPdf{};
  const Printout printout = Interpret(bytes, setup);
  out.sheet = printout.sheet;
  if (printout.pages.empty()) return true;
  const RenderOptions options{kPreviewDpi, kPreviewDpi, shape};
  std::vector<Raster> rasters;
  rasters.reserve(printout.pages.size());
  for (const Page& page : printout.pages) rasters.push_back(RenderPage(printout, page, options));
  if (!PdfBytes(rasters, printout.sheet, kPreviewDpi, kPreviewDpi, out.pdf, error)) return false;
  out.sheets = int(rasters.size());
  return true;
}

bool WritePreview(std::span<const std::uint8_t> bytes, Model model, const std::filesystem::path& dir,
                  std::string& error) {
  PreviewFiles files;
  return WritePreview(bytes, DefaultSetup(model), dir, error, files);
}

bool WritePreview(std::span<const std::uint8_t> bytes, const Setup& setup, const std::filesystem::path& dir,
                  std::string& error, PreviewFiles& files) {
  files = PreviewFiles{};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the folder " + dir.string() + ": " + ec.message();
    return false;
  }
  // Claim the number by creating its .prn, never taking over a file that
  // another run created meanwhile.
  File prn(nullptr, &std::fclose);
  for (int number = NextNumber(dir), tries = 0; !prn && tries < 1000; ++number, ++tries) {
    files.number = number;
    files.prn = dir / Numbered(number, ".prn");
    prn.reset(std::fopen(files.prn.c_str(), "wbx"));
    if (!prn && errno != EEXIST) break;
  }
  if (!prn) {
    error = CannotWrite(files.prn, errno);
    return false;
  }
  if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), prn.get()) != bytes.size()) ||
      std::fclose(prn.release()) != 0) {
    error = CannotWrite(files.prn, errno);
    return false;
  }

  const Printout printout = Interpret(bytes, setup);
  if (printout.pages.empty()) return true;
  const RenderOptions options{kPreviewDpi, kPreviewDpi, DotShape::Round};
  std::vector<Raster> rasters;
  rasters.reserve(printout.pages.size());
  for (std::size_t p = 0; p < printout.pages.size(); ++p) {
    rasters.push_back(RenderPage(printout, printout.pages[p], options));
    const std::filesystem::path png = dir / Numbered(files.number, ("-" + std::to_string(p + 1) + ".png").c_str());
    if (!WritePng(rasters.back(), kPreviewDpi, kPreviewDpi, png, error)) return false;
    files.pngs.push_back(png);
  }
  files.pdf = dir / Numbered(files.number, ".pdf");
  if (!WritePdf(rasters, printout.sheet, kPreviewDpi, kPreviewDpi, files.pdf, error)) return false;
  files.first_page_reduced = ReduceForScreen(rasters.front(), kPreviewDpi, kPreviewDpi);
  return true;
}

}  // namespace printing::escp
