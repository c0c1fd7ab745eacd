// PNG (libpng) and PDF (cairo) files of printed sheets, and the files of a
// print run's preview.
#include "printing/escp/output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include <vector>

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

// The temporary files of one preview, beside their final names; those not
// named by the end are removed.
class Temporaries {
 public:
  explicit Temporaries(std::filesystem::path dir) : dir_(std::move(dir)) {}
  ~Temporaries() {
    for (const auto& t : left_) ::unlink(t.c_str());
  }
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;

  // A new empty file with the usual permissions of a new file; an empty
  // path (and the error) when none can be made.
  std::filesystem::path Make(std::string& error) {
    std::string name = (dir_ / ".zimbelo-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
      error = CannotWrite(dir_, errno);
      return {};
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    left_.push_back(name);
    return left_.back();
  }
  // Puts every file on the disk itself, so that a name never stands for a
  // file cut short.
  bool SyncAll(std::string& error) {
    for (const auto& t : left_) {
      const int fd = ::open(t.c_str(), O_RDONLY | O_CLOEXEC);
      const bool ok = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
      const int err = errno;
      if (fd >= 0) ::close(fd);
      if (!ok) {
        error = CannotWrite(t, err);
        return false;
      }
    }
    return true;
  }
  // temp has its final name now.
  void Named(const std::filesystem::path& temp) { std::erase(left_, temp); }

 private:
  std::filesystem::path dir_;
  std::vector<std::filesystem::path> left_;
};

bool WriteBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& file, std::string& error) {
  File f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) ||
      std::fclose(f.release()) != 0) {
    error = CannotWrite(file, errno);
    return false;
  }
  return true;
}

// Gives temp the name file unless a file of that name exists: 0, EEXIST or
// the errno value of the failure.
int RenameNew(const std::filesystem::path& temp, const std::filesystem::path& file) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a new hard link is as exclusive.
  if (::link(temp.c_str(), file.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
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

bool WritePdf(std::span<const Raster> pages, const SheetSize& sheet, int x_dpi, int y_dpi,
              const std::filesystem::path& file, std::string& error) {
  constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;
  cairo_surface_t* surface =
      cairo_pdf_surface_create(file.c_str(), sheet.width / kUnitsPerPoint, sheet.height / kUnitsPerPoint);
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
  if (!ok) error = CannotWrite(file, 0) + " (" + cairo_status_to_string(cairo_surface_status(surface)) + ")";
  cairo_surface_destroy(surface);
  return ok;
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
  // Every file is written whole under a temporary name first; a run that
  // cannot be written leaves nothing behind and claims no number.
  Temporaries temps(dir);
  const std::filesystem::path prn = temps.Make(error);
  if (prn.empty() || !WriteBytes(bytes, prn, error)) return false;
  const Printout printout = Interpret(bytes, setup);
  std::vector<Raster> rasters;
  std::vector<std::filesystem::path> png_temps;
  std::filesystem::path pdf_temp;
  if (!printout.pages.empty()) {
    const RenderOptions options{kPreviewDpi, kPreviewDpi, DotShape::Round};
    rasters.reserve(printout.pages.size());
    for (const Page& page : printout.pages) {
      rasters.push_back(RenderPage(printout, page, options));
      png_temps.push_back(temps.Make(error));
      if (png_temps.back().empty() || !WritePng(rasters.back(), kPreviewDpi, kPreviewDpi, png_temps.back(), error)) {
        return false;
      }
    }
    pdf_temp = temps.Make(error);
    if (pdf_temp.empty() || !WritePdf(rasters, printout.sheet, kPreviewDpi, kPreviewDpi, pdf_temp, error)) return false;
  }
  if (!temps.SyncAll(error)) return false;

  // The run's number is claimed by naming its .prn, never taking over a
  // file that another run named meanwhile; the rest is then its own.
  int err = EEXIST;
  for (int number = NextNumber(dir), tries = 0; err == EEXIST && tries < 1000; ++number, ++tries) {
    files.number = number;
    files.prn = dir / Numbered(number, ".prn");
    err = RenameNew(prn, files.prn);
  }
  if (err != 0) {
    error = CannotWrite(files.prn, err);
    return false;
  }
  temps.Named(prn);
  std::vector<std::filesystem::path> named{files.prn};
  const auto name = [&](const std::filesystem::path& temp, const std::filesystem::path& file) {
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
      error = CannotWrite(file, errno);
      for (const auto& n : named) ::unlink(n.c_str());
      return false;
    }
    temps.Named(temp);
    named.push_back(file);
    return true;
  };
  for (std::size_t p = 0; p < png_temps.size(); ++p) {
    const std::filesystem::path png = dir / Numbered(files.number, ("-" + std::to_string(p + 1) + ".png").c_str());
    if (!name(png_temps[p], png)) return false;
    files.pngs.push_back(png);
  }
  if (!pdf_temp.empty()) {
    if (!name(pdf_temp, dir / Numbered(files.number, ".pdf"))) return false;
    files.pdf = named.back();
  }
  if (!rasters.empty()) files.first_page_reduced = ReduceForScreen(rasters.front(), kPreviewDpi, kPreviewDpi);
  return true;
}

}  // namespace printing::escp
