// The files of printed sheets: the printer model's PNG and PDF images
// stored on the host, and the numbered files of a print run's preview.
#include "platform/preview_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/host_files.hpp"

namespace platform {

namespace {

std::string CannotWrite(const std::filesystem::path& file, int err) {
  return "cannot write " + file.string() + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
}

// Writes the whole image through the one safe writer.
bool WriteImage(const std::vector<std::uint8_t>& image, const std::filesystem::path& file, std::string& error) {
  std::string reason;
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (ReplaceHostFile(file, bytes, &reason) != 0) {
    error = "cannot write " + file.string() + ": " + reason;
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

// The temporary files of one preview; those still here at the end are
// removed.
struct Temporaries {
  std::vector<std::filesystem::path> left;
  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    for (const auto& t : left) ::unlink(t.c_str());
  }
};

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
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
  // What the files hold: the bytes, a PNG a sheet, the PDF of all sheets.
  const escp::Printout printout = escp::Interpret(bytes, setup);
  std::vector<std::vector<std::uint8_t>> images;  // the PNGs, then the PDF
  if (!printout.pages.empty()) {
    const int dpi = printout.sheet.continuous ? escp::kContinuousPreviewDpi : escp::kPreviewDpi;
    const escp::RenderOptions options{dpi, dpi, escp::DotShape::Round};
    std::vector<escp::Raster> rasters(printout.pages.size());
    InParallel(rasters.size(),
               [&](std::size_t p) { rasters[p] = escp::RenderPage(printout, printout.pages[p], options); });
    files.first_page_reduced = escp::ReduceForScreen(rasters.front(), dpi, dpi);
    const escp::PreviewPages laid = escp::LayOutPreview(std::move(rasters), printout.sheet, strip);
    const std::vector<escp::Raster>& pages = laid.pages;
    const std::vector<std::vector<int>>& perforations = laid.perforations;
    images.resize(pages.size() + 1);
    std::vector<std::string> reasons(pages.size() + 1);
    InParallel(pages.size(), [&](std::size_t p) {
      escp::PngImage(pages[p], dpi, dpi, images[p], reasons[p], perforations[p]);
    });
    if (!escp::PdfImage(pages, laid.page_size, dpi, dpi, images.back(), reasons.back(), perforations) &&
        reasons.back().empty()) {
      reasons.back() = "no PDF";
    }
    for (const std::string& reason : reasons) {
      if (!reason.empty()) {
        error = "cannot draw the preview of the run: " + reason;
        return false;
      }
    }
  }

  // Each file is written whole under a temporary name first: a run that
  // cannot be written leaves nothing behind and claims no number.
  Temporaries temps;
  const std::filesystem::path first_free = dir / Numbered(NextNumber(dir), ".prn");
  for (std::size_t i = 0; i <= images.size(); ++i) {
    std::filesystem::path temp;
    const std::string_view content = i == 0 ? AsText(bytes) : AsText(images[i - 1]);
    if (const int err = WriteTemporaryBeside(first_free, content, temp); err != 0) {
      error = CannotWrite(first_free, err);
      return false;
    }
    temps.left.push_back(temp);
  }

  // The run's number is claimed by naming its .prn, never taking over a
  // file that another run named meanwhile; its other names are then free.
  int err = EEXIST;
  for (int number = NextNumber(dir), tries = 0; err == EEXIST && tries < 1000; ++number, ++tries) {
    files.number = number;
    files.prn = dir / Numbered(number, ".prn");
    err = RenameNew(temps.left.front(), files.prn);
  }
  if (err != 0) {
    error = CannotWrite(files.prn, err);
    return false;
  }
  std::vector<std::filesystem::path> named{files.prn};
  for (std::size_t i = 1; i < temps.left.size(); ++i) {
    const bool pdf = i + 1 == temps.left.size();
    const std::filesystem::path file =
        dir / Numbered(files.number, pdf ? ".pdf" : ("-" + std::to_string(i) + ".png").c_str());
    if (std::rename(temps.left[i].c_str(), file.c_str()) != 0) {
      error = CannotWrite(file, errno);
      for (const auto& n : named) ::unlink(n.c_str());
      return false;
    }
    named.push_back(file);
    if (pdf) {
      files.pdf = file;
    } else {
      files.pngs.push_back(file);
    }
  }
  temps.left.clear();
  return true;
}

}  // namespace platform
