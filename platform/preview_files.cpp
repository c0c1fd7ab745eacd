// The files of printed sheets: the printer model's PNG and PDF images
// stored on the host, and the numbered files of a print run's preview.
#include "platform/preview_files.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string CannotWrite(const std::filesystem::path& file, int err) {
  return "cannot write " + file.string() + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
}

// Writes the whole image to a new or emptied file.
bool WriteImage(const std::vector<std::uint8_t>& image, const std::filesystem::path& file, std::string& error) {
  File f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) {
    error = CannotWrite(file, errno);
    return false;
  }
  if ((!image.empty() && std::fwrite(image.data(), 1, image.size(), f.get()) != image.size()) ||
      std::fclose(f.release()) != 0) {
    error = CannotWrite(file, errno);
    return false;
  }
  return true;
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

// Runs work(0) ... work(count - 1), the sheets of a long run side by side
// on the machine's cores; each call touches only its own sheet.
void InParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
  const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

}  // namespace

bool WriteSheetPng(const escp::Raster& raster, int x_dpi, int y_dpi, const std::filesystem::path& file,
                   std::string& error, std::span<const int> perforations) {
  std::vector<std::uint8_t> image;
  std::string reason;
  if (!escp::PngImage(raster, x_dpi, y_dpi, image, reason, perforations)) {
    error = "cannot write " + file.string() + ": " + reason;
    return false;
  }
  return WriteImage(image, file, error);
}

bool WriteSheetsPdf(std::span<const escp::Raster> pages, const escp::SheetSize& sheet, int x_dpi, int y_dpi,
                    const std::filesystem::path& file, std::string& error,
                    std::span<const std::vector<int>> perforations) {
  std::vector<std::uint8_t> image;
  std::string reason;
  if (!escp::PdfImage(pages, sheet, x_dpi, y_dpi, image, reason, perforations)) {
    error = "cannot write " + file.string() + " (" + reason + ")";
    return false;
  }
  return WriteImage(image, file, error);
}

bool WritePreview(std::span<const std::uint8_t> bytes, escp::Model model, const std::filesystem::path& dir,
                  std::string& error) {
  PreviewFiles files;
  return WritePreview(bytes, escp::DefaultSetup(model), dir, error, files);
}

bool WritePreview(std::span<const std::uint8_t> bytes, const escp::Setup& setup, const std::filesystem::path& dir,
                  std::string& error, PreviewFiles& files, bool strip) {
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

  const escp::Printout printout = escp::Interpret(bytes, setup);
  if (printout.pages.empty()) return true;
  const escp::RenderOptions options{escp::kPreviewDpi, escp::kPreviewDpi, escp::DotShape::Round};
  std::vector<escp::Raster> rasters(printout.pages.size());
  InParallel(rasters.size(), [&](std::size_t p) { rasters[p] = escp::RenderPage(printout, printout.pages[p], options); });
  files.first_page_reduced = escp::ReduceForScreen(rasters.front(), escp::kPreviewDpi, escp::kPreviewDpi);
  const escp::PreviewPages laid = escp::LayOutPreview(std::move(rasters), printout.sheet, strip);
  const std::vector<escp::Raster>& pages = laid.pages;
  const std::vector<std::vector<int>>& perforations = laid.perforations;
  std::vector<std::vector<std::uint8_t>> pngs(pages.size());
  std::vector<std::string> reasons(pages.size());
  InParallel(pages.size(), [&](std::size_t p) {
    escp::PngImage(pages[p], escp::kPreviewDpi, escp::kPreviewDpi, pngs[p], reasons[p], perforations[p]);
  });
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::filesystem::path png = dir / Numbered(files.number, ("-" + std::to_string(p + 1) + ".png").c_str());
    if (!reasons[p].empty()) {
      error = "cannot write " + png.string() + ": " + reasons[p];
      return false;
    }
    if (!WriteImage(pngs[p], png, error)) return false;
    files.pngs.push_back(png);
  }
  files.pdf = dir / Numbered(files.number, ".pdf");
  if (!WriteSheetsPdf(pages, laid.page_size, escp::kPreviewDpi, escp::kPreviewDpi, files.pdf, error, perforations)) {
    return false;
  }
  return true;
}

}  // namespace platform
