// The files of printed sheets: the printer model's PNG and PDF images
// stored on the host, and the numbered files of a print run's preview.
#include "platform/preview_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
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

// The temporary files of one preview; those still here at the end are
// removed.
struct Temporaries {
  std::vector<std::filesystem::path> left;
  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() { RemoveAll(); }
  void RemoveAll() {
    for (const auto& t : left) ::unlink(t.c_str());
    left.clear();
  }
};

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A temporary file written as it grows.
struct GrowingFile {
  int fd = -1;
  std::filesystem::path path;
  std::uint64_t size = 0;
  GrowingFile() = default;
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;
  ~GrowingFile() { Remove(); }
  void Remove() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
    fd = -1;
    path.clear();
    size = 0;
  }
};

// Opens a new temporary beside file; 0 or the errno value.
int Open(GrowingFile& f, const std::filesystem::path& file, bool sweep) {
  f.Remove();
  std::string temp;
  f.fd = OpenTemporaryBeside(file, temp, sweep);
  if (f.fd < 0) return errno;
  f.path = temp;
  return 0;
}

// Appends the bytes, or on failure cuts off what was written of them.
int Append(GrowingFile& f, std::span<const std::uint8_t> bytes) {
  const int err = WriteAll(f.fd, AsText(bytes));
  if (err != 0) {
    [[maybe_unused]] const int cut = ::ftruncate(f.fd, off_t(f.size));
    [[maybe_unused]] const off_t back = ::lseek(f.fd, off_t(f.size), SEEK_SET);
    return err;
  }
  f.size += bytes.size();
  return 0;
}

// Puts the file on the disk.
int Settle(GrowingFile& f) { return ::fsync(f.fd) != 0 && errno != EINVAL ? errno : 0; }

// How many sheets are drawn at the same time: one for each core the machine
// has, within bounds, and no more than kDotsInFlight bytes of their dots
// (a sheet of a dense banner has a million dots and more). One means all
// are drawn in turn on the calling thread.
std::size_t SheetsInFlight() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 6); }
constexpr std::size_t kDotsInFlight = std::size_t(12) << 20;
// The bytes of a run's pieces waiting for its thread.
constexpr std::size_t kQueuedBytes = std::size_t(1) << 20;

}  // namespace

// A sheet as its files take it: a worker draws it, the run writes it.
struct DrawnSheet {
  int index = 0;
  int width = 0, height = 0;
  std::vector<int> perforations;  // rows, on the sheet
  escp::DeflatePiece png;         // the PNG's rows
  std::vector<std::uint8_t> idat; // a strip's: the rows as its PNG chunk
  std::filesystem::path png_file; // a sheet's PNG, written by the worker
  int png_error = 0;
  escp::DeflatePiece mask;        // the PDF's image
  escp::Raster reduced;           // the first sheet, for the screen
  escp::Raster raster;            // continuous paper: the sheet, should it be the last
};

struct Drawing {
  std::future<DrawnSheet> sheet;
  std::size_t dots_bytes = 0;
};

// The threads that draw a run's sheets, as many as SheetsInFlight, for the
// whole run: a thread a sheet would leave the memory of each behind.
struct Workers {
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::packaged_task<DrawnSheet()>> jobs;
  bool done = false;

  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() {
    {
      const std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }
  void Start(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
  }
  void Work() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return done || !jobs.empty(); });
      if (jobs.empty()) return;
      std::packaged_task<DrawnSheet()> job = std::move(jobs.front());
      jobs.pop_front();
      hold.unlock();
      job();
      hold.lock();
    }
  }
  // Without threads the sheet is drawn when it is asked for.
  std::future<DrawnSheet> Add(std::function<DrawnSheet()> draw) {
    if (threads.empty()) return std::async(std::launch::deferred, std::move(draw));
    std::packaged_task<DrawnSheet()> job(std::move(draw));
    std::future<DrawnSheet> sheet = job.get_future();
    {
      const std::lock_guard<std::mutex> hold(lock);
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
    return sheet;
  }
};

struct PreviewRun {
  escp::Setup setup;
  std::filesystem::path dir;
  std::filesystem::path first_free;  // a name in dir, for temporaries beside it
  bool strip = false;
  int dpi = escp::kPreviewDpi;
  int sheet_rows = 0;
  escp::Printout paper;   // the printer's sheet and dot, without pages
  escp::Printer printer;
  GrowingFile prn;

  // With more than one core the pieces go to the run's own thread, which
  // writes them, feeds the printer and hands out the sheets, so that the
  // program sending them goes on at once. It stops at the first failure,
  // leaving that piece and those after it in the queue.
  std::thread thread;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::vector<std::uint8_t>> queue;
  std::size_t queued = 0;  // bytes
  bool ending = false;   // the run is sent whole
  bool dropped = false;  // the run is given up
  bool failed = false;
  std::string failure;

  int sheets = 0;  // given to be drawn
  Workers workers;
  std::deque<Drawing> drawing;
  std::size_t dots_in_flight = 0;
  // On continuous paper each sheet is drawn as if another followed it (a
  // perforation at its foot); the latest waits here until the next shows
  // that it was not the last.
  std::optional<DrawnSheet> latest;

  // What is written of them.
  GrowingFile pdf;
  escp::PdfFile pdf_file;
  std::vector<escp::PlacedMask> strip_masks;
  GrowingFile strip_png;  // a strip's one PNG
  escp::ZlibStream strip_rows;
  Temporaries pngs;       // each sheet's PNG
  escp::Raster reduced;
  std::string broken;     // the first failure writing the pictures

  ~PreviewRun() {
    {
      const std::lock_guard<std::mutex> hold(lock);
      dropped = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
    // Sheets still being drawn may have written their PNGs.
    for (auto& d : drawing) {
      if (d.sheet.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
        pngs.left.push_back(d.sheet.get().png_file);
      }
    }
    if (latest) pngs.left.push_back(latest->png_file);
  }
};

void PreviewRunEnd::operator()(PreviewRun* run) const { delete run; }

namespace {

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The sheet's PNG rows, and its PNG written as a temporary beside `beside`
// (for a strip only the chunk of its rows).
void Encode(DrawnSheet& d, const escp::Raster& raster, int dpi, bool grey, const std::filesystem::path& beside,
            bool strip) {
  d.png = escp::PngRows(raster, dpi, grey, d.perforations);
  d.idat = escp::PngChunk("IDAT", d.png.bytes);
  if (strip) return;
  escp::ZlibStream rows;
  rows.Add(d.png);
  const std::vector<std::uint8_t> image =
      Joined(Joined(escp::PngHead(d.width, d.height, grey, dpi, dpi), d.idat), escp::PngEnd(rows));
  d.idat = {};
  d.png_error = WriteTemporaryBeside(beside, AsText(image), d.png_file, false);
}

// Draws one sheet; runs on a worker.
DrawnSheet Draw(const escp::Printout& paper, const escp::Page& page, int dpi, int index, std::vector<int> perforations,
                bool grey, const std::filesystem::path& beside, bool strip) {
  DrawnSheet d;
  escp::Raster raster = escp::RenderPage(paper, page, {dpi, dpi, escp::DotShape::Round});
  d.index = index;
  d.width = raster.width;
  d.height = raster.height;
  d.perforations = std::move(perforations);
  Encode(d, raster, dpi, grey, beside, strip);
  d.mask = escp::MaskRows(raster);
  if (index == 0) d.reduced = escp::ReduceForScreen(raster, dpi, dpi);
  if (paper.sheet.continuous) d.raster = std::move(raster);
  return d;
}

// Writes a drawn sheet to its files; the first failure breaks the run's pictures.
void Write(PreviewRun& run, DrawnSheet d) {
  if (!d.png_file.empty()) run.pngs.left.push_back(d.png_file);
  if (!run.broken.empty()) return;
  int err = d.png_error;
  if (d.index == 0) {
    run.reduced = std::move(d.reduced);
    err = Open(run.pdf, run.first_free, false);
    if (err == 0) err = Append(run.pdf, escp::PdfBegin(run.pdf_file));
    if (err == 0 && run.strip) {
      // Its height and shade are told again at the end.
      err = Open(run.strip_png, run.first_free, false);
      if (err == 0) err = Append(run.strip_png, escp::PngHead(d.width, 0, false, run.dpi, run.dpi));
    }
  }
  int mask = 0;
  if (err == 0) err = Append(run.pdf, escp::PdfMask(run.pdf_file, d.width, d.height, d.mask, mask));
  if (err == 0 && run.strip) {
    run.strip_masks.push_back({mask, d.width, d.height, std::int64_t(d.index) * d.height});
    run.strip_rows.Add(d.png);
    err = Append(run.strip_png, d.idat);
  } else if (err == 0) {
    const escp::PlacedMask placed{mask, d.width, d.height, 0};
    err = Append(run.pdf, escp::PdfPage(run.pdf_file, run.paper.sheet.width, run.paper.sheet.height, run.dpi, run.dpi,
                                        std::span(&placed, 1), d.perforations));
  }
  if (err != 0) run.broken = CannotWrite(run.first_free, err);
}

// A sheet of continuous paper drawn: the one before it was not the last.
void Follow(PreviewRun& run, DrawnSheet d) {
  if (!run.paper.sheet.continuous) {
    Write(run, std::move(d));
    return;
  }
  if (run.latest) Write(run, std::move(*run.latest));
  run.latest = std::move(d);
}

// Writes the drawn sheets in order: those done, and with `all`, or while
// there is no room for `coming` more bytes of dots, those still being drawn.
void WriteDrawn(PreviewRun& run, bool all, std::size_t coming = 0) {
  while (!run.drawing.empty()) {
    Drawing& next = run.drawing.front();
    const bool wait =
        all || run.drawing.size() >= SheetsInFlight() || run.dots_in_flight + coming > kDotsInFlight;
    if (!wait && next.sheet.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
    DrawnSheet d = next.sheet.get();
    run.dots_in_flight -= next.dots_bytes;
    run.drawing.pop_front();
    Follow(run, std::move(d));
  }
}

// Gives the sheets to be drawn.
void Take(PreviewRun& run, std::vector<escp::Page> pages) {
  for (escp::Page& page : pages) {
    const int index = run.sheets++;
    std::vector<int> perforations;
    if (run.paper.sheet.continuous) perforations = escp::SheetPerforations(index, index + 2, run.sheet_rows, run.strip);
    const bool grey = !perforations.empty();
    const std::size_t bytes = page.dots.capacity() * sizeof(escp::Dot);
    WriteDrawn(run, false, bytes);
    // (A shared page: the job is copied into the queue's function.)
    run.drawing.push_back(
        {run.workers.Add([paper = &run.paper, page = std::make_shared<escp::Page>(std::move(page)), dpi = run.dpi,
                          index, perforations, grey, beside = run.first_free, strip = run.strip] {
           return Draw(*paper, *page, dpi, index, perforations, grey, beside, strip);
         }),
         bytes});
    run.dots_in_flight += bytes;
  }
}

// The last sheet of continuous paper: no perforation at its foot, and a
// strip of one sheet has none at all.
void WriteLast(PreviewRun& run) {
  if (!run.latest) return;
  DrawnSheet d = std::move(*run.latest);
  run.latest.reset();
  d.perforations = escp::SheetPerforations(d.index, d.index + 1, run.sheet_rows, run.strip);
  const bool grey = run.strip ? d.index > 0 : !d.perforations.empty();
  if (!d.png_file.empty()) ::unlink(d.png_file.c_str());
  d.png_file.clear();
  Encode(d, d.raster, run.dpi, grey, run.first_free, run.strip);
  Write(run, std::move(d));
}

// The end of the pictures: the sheets still in the printer, the strip's
// one page, the ends of the files.
bool FinishPictures(PreviewRun& run, std::string& error) {
  Take(run, escp::Finish(std::move(run.printer)).pages);
  WriteDrawn(run, true);
  WriteLast(run);
  const int count = run.sheets;
  int err = 0;
  if (run.broken.empty() && count > 0) {
    if (run.strip) {
      std::vector<int> perforations;
      for (int p = 1; p < count; ++p) perforations.push_back(p * run.sheet_rows);
      err = Append(run.pdf, escp::PdfPage(run.pdf_file, run.paper.sheet.width, run.paper.sheet.height * count, run.dpi,
                                          run.dpi, run.strip_masks, perforations));
      if (err == 0) err = Append(run.strip_png, escp::PngEnd(run.strip_rows));
      const std::vector<std::uint8_t> header =
          escp::PngHeaderChunk(run.strip_masks.front().width, run.sheet_rows * count, count > 1);
      if (err == 0 && ::pwrite(run.strip_png.fd, header.data(), header.size(), off_t(escp::kPngHeaderAt)) !=
                          ssize_t(header.size())) {
        err = errno != 0 ? errno : EIO;
      }
      if (err == 0) err = Settle(run.strip_png);
    }
    if (err == 0) err = Append(run.pdf, escp::PdfEnd(run.pdf_file));
    if (err == 0) err = Settle(run.pdf);
    if (err != 0) run.broken = CannotWrite(run.first_free, err);
  }
  if (!run.broken.empty()) {
    error = run.broken;
    return false;
  }
  return true;
}

// One piece: into the .prn and through the printer. False when it cannot
// be written, or a sheet's picture cannot; the piece is then not in the .prn.
bool Process(PreviewRun& run, std::span<const std::uint8_t> piece, std::string& error) {
  const std::uint64_t before = run.prn.size;
  if (const int err = Append(run.prn, piece); err != 0) {
    error = CannotWrite(run.first_free, err);
    return false;
  }
  escp::Feed(run.printer, piece);
  Take(run, escp::TakeFinishedPages(run.printer));
  if (run.broken.empty()) return true;
  error = run.broken;
  [[maybe_unused]] const int cut = ::ftruncate(run.prn.fd, off_t(before));
  run.prn.size = before;
  return false;
}

// The run's thread: each piece in turn, until the run ends or one fails.
void ProcessQueue(PreviewRun& run) {
  std::unique_lock<std::mutex> hold(run.lock);
  for (;;) {
    run.changed.wait(hold, [&] { return run.ending || run.dropped || !run.queue.empty(); });
    if (run.dropped || run.queue.empty()) return;
    // The piece stays in the queue until it is in the .prn.
    const std::vector<std::uint8_t>& piece = run.queue.front();
    hold.unlock();
    std::string error;
    const bool ok = Process(run, piece, error);
    hold.lock();
    if (!ok) {
      run.failed = true;
      run.failure = error;
      run.changed.notify_all();
      return;
    }
    run.queued -= piece.size();
    run.queue.pop_front();
    run.changed.notify_all();
  }
}

}  // namespace

PreviewRunPtr StartPreview(const escp::Setup& setup, const std::filesystem::path& dir, bool strip,
                           std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the folder " + dir.string() + ": " + ec.message();
    return nullptr;
  }
  PreviewRunPtr run(new PreviewRun);
  run->setup = setup;
  run->dir = dir;
  run->first_free = dir / Numbered(NextNumber(dir), ".prn");
  run->printer = escp::PowerOn(setup);
  run->strip = strip && run->printer.sheet.continuous;  // single sheets are never one page
  run->paper.setup = setup;
  run->paper.sheet = run->printer.sheet;
  run->paper.dot_diameter = escp::DotDiameter(setup.model);
  run->dpi = run->paper.sheet.continuous ? escp::kContinuousPreviewDpi : escp::kPreviewDpi;
  const int unit = escp::kUnitsPerInch / run->dpi;
  run->sheet_rows = (run->paper.sheet.height + unit - 1) / unit;
  if (const int err = Open(run->prn, run->first_free, true); err != 0) {
    error = CannotWrite(run->first_free, err);
    return nullptr;
  }
  if (SheetsInFlight() > 1) {
    run->workers.Start(SheetsInFlight());
    run->thread = std::thread([r = run.get()] { ProcessQueue(*r); });
  }
  return run;
}

bool FeedPreview(PreviewRun& run, std::span<const std::uint8_t> piece, std::string& error) {
  if (!run.thread.joinable()) return Process(run, piece, error);
  std::unique_lock<std::mutex> hold(run.lock);
  run.changed.wait(hold, [&] { return run.failed || run.queued < kQueuedBytes; });
  if (run.failed) {
    error = run.failure;
    return false;
  }
  run.queue.emplace_back(piece.begin(), piece.end());
  run.queued += piece.size();
  hold.unlock();
  run.changed.notify_all();
  return true;
}

bool KeptBytes(const PreviewRun& run, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.resize(run.prn.size);
  for (std::uint64_t at = 0; at < bytes.size();) {
    const ssize_t n = ::pread(run.prn.fd, bytes.data() + at, bytes.size() - at, off_t(at));
    if (n <= 0) {
      error = "cannot read " + run.prn.path.string() + ": " + std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    at += std::uint64_t(n);
  }
  // And what the run's thread had not taken when it stopped.
  for (const auto& piece : run.queue) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return true;
}

bool FinishPreview(PreviewRun& run, PreviewFiles& files, std::string& error) {
  files = PreviewFiles{};
  if (run.thread.joinable()) {
    {
      const std::lock_guard<std::mutex> hold(run.lock);
      run.ending = true;
    }
    run.changed.notify_all();
    run.thread.join();
    if (run.failed) {
      error = run.failure;
      return false;
    }
  }
  if (!FinishPictures(run, error)) return false;
  if (const int err = Settle(run.prn); err != 0) {
    error = CannotWrite(run.first_free, err);
    return false;
  }

  // The run's number is claimed by naming its .prn, never taking over a
  // file that another run named meanwhile; its other names are then free.
  int err = EEXIST;
  for (int number = NextNumber(run.dir), tries = 0; err == EEXIST && tries < 1000; ++number, ++tries) {
    files.number = number;
    files.prn = run.dir / Numbered(number, ".prn");
    err = RenameNew(run.prn.path, files.prn);
  }
  if (err != 0) {
    error = CannotWrite(files.prn, err);
    files = PreviewFiles{};
    return false;
  }
  run.prn.path.clear();  // named; its descriptor still reads it back
  // The pictures: the sheets' PNGs (a strip's one), then the PDF.
  std::vector<std::filesystem::path> temps = run.pngs.left;
  if (run.strip && run.sheets > 0) temps.push_back(run.strip_png.path);
  if (run.sheets > 0) temps.push_back(run.pdf.path);
  std::vector<std::filesystem::path> named{files.prn};
  for (std::size_t i = 0; i < temps.size(); ++i) {
    const bool pdf = i + 1 == temps.size();
    const std::filesystem::path file =
        run.dir / Numbered(files.number, pdf ? ".pdf" : ("-" + std::to_string(i + 1) + ".png").c_str());
    if (std::rename(temps[i].c_str(), file.c_str()) != 0) {
      error = CannotWrite(file, errno);
      for (const auto& n : named) ::unlink(n.c_str());
      files = PreviewFiles{};
      return false;
    }
    named.push_back(file);
    if (pdf) {
      files.pdf = file;
    } else {
      files.pngs.push_back(file);
    }
  }
  // Named now: nothing of them is a temporary any more.
  run.pngs.left.clear();
  run.strip_png.path.clear();
  run.pdf.path.clear();
  run.strip_png.Remove();
  run.pdf.Remove();
  files.first_page_reduced = std::move(run.reduced);
  return true;
}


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

bool WriteDrawnPreview(std::span<const escp::Raster> pages, const escp::SheetSize& sheet, int dpi,
                       const std::filesystem::path& dir, PreviewFiles& files, std::string& error) {
  files = PreviewFiles{};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "cannot make the folder " + dir.string();
    return false;
  }
  // The number is claimed by making its PDF's name, never taking over a
  // file another run named meanwhile.
  int err = EEXIST;
  for (int number = NextNumber(dir), tries = 0; err == EEXIST && tries < 1000; ++number, ++tries) {
    files.number = number;
    files.pdf = dir / Numbered(number, ".pdf");
    const int fd = ::open(files.pdf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    err = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
  }
  if (err != 0) {
    error = CannotWrite(files.pdf, err);
    files = PreviewFiles{};
    return false;
  }
  bool ok = WriteSheetsPdf(pages, sheet, dpi, dpi, files.pdf, error);
  for (std::size_t i = 0; ok && i < pages.size(); ++i) {
    files.pngs.push_back(dir / Numbered(files.number, ("-" + std::to_string(i + 1) + ".png").c_str()));
    ok = WriteSheetPng(pages[i], dpi, dpi, files.pngs.back(), error);
  }
  if (!ok) {
    for (const auto& png : files.pngs) ::unlink(png.c_str());
    ::unlink(files.pdf.c_str());
    files = PreviewFiles{};
    return false;
  }
  if (!pages.empty()) files.first_page_reduced = escp::ReduceForScreen(pages[0], dpi, dpi);
  return true;
}

bool WritePreview(std::span<const std::uint8_t> bytes, escp::Model model, const std::filesystem::path& dir,
                  std::string& error) {
  PreviewFiles files;
  return WritePreview(bytes, escp::DefaultSetup(model), dir, error, files);
}

bool WritePreview(std::span<const std::uint8_t> bytes, const escp::Setup& setup, const std::filesystem::path& dir,
                  std::string& error, PreviewFiles& files, bool strip) {
  files = PreviewFiles{};
  const PreviewRunPtr run = StartPreview(setup, dir, strip, error);
  return run && FeedPreview(*run, bytes, error) && FinishPreview(*run, files, error);
}

}  // namespace platform
