// The printer channel. Each piece goes out whole to the target of the host
// setup and the printer is checked after it; a piece that fails is sent
// again from its first byte when the handler repeats it.
//
// file:PATH and device:PATH write without blocking and wait with poll(),
// so a printer (or a pipe's reader) that stops taking data fails the piece
// after the time-out instead of hanging the program; after every piece a
// device is asked for its status lines. Both append to a regular file, and
// a piece that fails there is cut off again, so that the file ends with
// the last whole piece and a repeat adds the piece once. cups:QUEUE is in
// printer_cups.cpp.
// preview:DIR writes each piece to the run's .prn and through the printer
// model as it comes, each sheet drawn as soon as it is finished
// (preview_files.hpp); a preview that cannot be written is a printer fault.
// pdf:FILE, and a print queue that takes no raw ESC/P, keep the run's bytes
// too: at its end printer_sheets.cpp makes its PDF.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/printer_channel.hpp"
#include "platform/printer_lines.hpp"
#include "platform/preview_files.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Channel {
  PrinterTarget target;  // fixed for the run when it begins
  PrinterPins pins = PrinterPins::Nine;
  PrinterPaper paper = PrinterPaper::Sheets;
  int fd = -1;
  bool pipe_like = false;    // a pipe or socket: a write may raise SIGPIPE
  bool regular = false;      // a plain file, appended to
  bool has_status = true;    // the device answers the status request
  std::vector<std::uint8_t> run_bytes;  // PDF: everything sent so far; a preview whose folder failed too
  PreviewRunPtr preview;                // preview: the run written as it comes
  QueueRoute route = QueueRoute::Ask;   // a print queue: asked at the first piece
};

Channel g_channel;
// Page 1 of the last preview written, reduced for the screen.
escp::Raster g_last_preview;
PreviewPlace g_last_preview_place;
PrinterDouble g_double;
double g_device_timeout = kDeviceTimeoutSeconds;

void CloseDevice() {
  if (g_channel.fd >= 0) ::close(g_channel.fd);
  g_channel.fd = -1;
}

// Opens the target of a file: or device: run once per run (again after a
// failure closed it). Writes never block; a regular file is appended to.
bool OpenTarget(int flags) {
  if (g_channel.fd >= 0) return true;
  const int fd = ::open(g_channel.target.name.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  g_channel.fd = fd;
  g_channel.pipe_like = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  g_channel.regular = S_ISREG(st.st_mode);
  g_channel.has_status = !g_channel.regular;
  if (g_channel.regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
  return true;
}

// One write(2). A pipe whose reader has gone must not end the program by
// SIGPIPE: for pipes the signal is held back during the write and a pending
// one taken away afterwards, so the write just fails with EPIPE.
ssize_t WriteQuietly(int fd, const std::uint8_t* data, std::size_t size) {
  if (!g_channel.pipe_like) return ::write(fd, data, size);
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  const ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !sigismember(&old, SIGPIPE)) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

// ---------------------------------------------------------------- preview:DIR

ErrorCode KeepForPreview(std::span<const std::uint8_t> piece) {
  g_channel.run_bytes.insert(g_channel.run_bytes.end(), piece.begin(), piece.end());
  return ErrorCode::None;
}

escp::Setup PreviewSetup() {
  const escp::Model model = g_channel.pins == PrinterPins::TwentyFour ? escp::Model::Pins24 : escp::Model::Pins9;
  const escp::Paper paper = g_channel.paper == PrinterPaper::Fanfold ? escp::Paper::Fanfold12 : escp::Paper::A4;
  return escp::DefaultSetup(model, paper);
}

// The run's bytes kept in memory from now on, its preview's temporaries
// gone: where the preview cannot begin or go on (its folder cannot be made,
// the disk is full), the run's end writes it whole or tells why, with
// nothing left behind while it asks.
ErrorCode KeepInstead() {
  std::string error;
  const bool kept = KeptBytes(*g_channel.preview, g_channel.run_bytes, error);
  g_channel.preview.reset();
  if (kept) return ErrorCode::None;
  NoteReason(error);
  return ErrorCode::DeviceIo;
}

// The piece goes into the preview at once.
ErrorCode SendToPreview(std::span<const std::uint8_t> piece) {
  if (!g_channel.preview && g_channel.run_bytes.empty()) {
    std::string ignored;
    g_channel.preview = StartPreview(PreviewSetup(), g_channel.target.name, CurrentHostSetup().preview_strip, ignored);
  }
  std::string ignored;
  if (g_channel.preview && FeedPreview(*g_channel.preview, piece, ignored)) return ErrorCode::None;
  if (g_channel.preview) {
    if (const ErrorCode kept = KeepInstead(); kept != ErrorCode::None) return kept;
  }
  return KeepForPreview(piece);
}

// Finishes the run's preview under the next free number; a preview that
// cannot be written leaves nothing, so a repeat takes the same number.
ErrorCode WriteRunPreview() {
  std::string error;
  if (!g_channel.preview) {
    g_channel.preview =
        StartPreview(PreviewSetup(), g_channel.target.name, CurrentHostSetup().preview_strip, error);
    if (!g_channel.preview || !FeedPreview(*g_channel.preview, g_channel.run_bytes, error)) {
      g_channel.preview.reset();
      NoteReason(error);
      return ErrorCode::DeviceIo;
    }
    g_channel.run_bytes = {};
  }
  PreviewFiles files;
  if (!FinishPreview(*g_channel.preview, files, error)) {
    NoteReason(error);
    const ErrorCode kept = KeepInstead();
    return kept != ErrorCode::None ? kept : ErrorCode::DeviceIo;
  }
  g_channel.preview.reset();
  g_last_preview = std::move(files.first_page_reduced);
  std::error_code ec;
  g_last_preview_place = {std::filesystem::absolute(g_channel.target.name, ec).lexically_normal().string(), files.number};
  return ErrorCode::None;
}

// ---------------------------------------------------------------- file:PATH and device:PATH

enum class WriteEnd { Done, TimedOut, Failed };

// Writes the whole piece to a non-blocking device. The time-out counts from
// the last byte the device took.
WriteEnd WriteToDevice(int fd, std::span<const std::uint8_t> piece) {
  const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(g_device_timeout));
  auto deadline = Clock::now() + timeout;
  bool polled_ready = false;  // the last poll said ready
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = WriteQuietly(fd, piece.data() + done, piece.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      deadline = Clock::now() + timeout;
      polled_ready = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return WriteEnd::Failed;
    // The device takes nothing now. Some printer drivers answer every poll
    // with "ready"; then a short sleep keeps the wait from spinning.
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return WriteEnd::TimedOut;
    if (polled_ready) {
      const timespec nap{0, 5'000'000};
      ::nanosleep(&nap, nullptr);
    }
    const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, int(std::clamp<long long>(left_ms, 1, 100)));
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      errno = ENODEV;  // the device went away
      return WriteEnd::Failed;
    }
    polled_ready = r > 0;
  }
  return WriteEnd::Done;
}

// The device's status lines; None when it reports ready or cannot report
// at all (a plain file, a pipe: then it is not asked again), PrinterTimeout
// when asking fails.
ErrorCode DeviceStatus(int fd) {
  if (!g_channel.has_status) return ErrorCode::None;
  int status = 0;
  if (lines::AskStatus(fd, status) < 0) {
    if (errno != ENOTTY && errno != EINVAL) return ErrorCode::PrinterTimeout;
    g_channel.has_status = false;
    return ErrorCode::None;
  }
  return CodeForPrinterStatus(status);
}

// Writes the piece to a regular file. A piece that fails is cut off
// again, so that nothing of it stays for the repeat to follow.
WriteEnd WriteToRegularFile(int fd, std::span<const std::uint8_t> piece) {
  const off_t start = ::lseek(fd, 0, SEEK_END);
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int err = n < 0 ? errno : ENOSPC;
    // Should even the cut fail, the failure is reported all the same.
    [[maybe_unused]] const int cut = start >= 0 ? ::ftruncate(fd, start) : -1;
    errno = err;
    return WriteEnd::Failed;
  }
  return WriteEnd::Done;
}

WriteEnd WritePiece(std::span<const std::uint8_t> piece) {
  return g_channel.regular ? WriteToRegularFile(g_channel.fd, piece) : WriteToDevice(g_channel.fd, piece);
}

// file:PATH: the file is made when missing. A pipe or a terminal behaves as
// a device without status lines: no reader, or one that takes nothing for
// the time-out, is a printer that does not answer.
ErrorCode SendToFile(std::span<const std::uint8_t> piece) {
  if (!OpenTarget(O_CREAT)) {
    NoteReason(std::strerror(errno));
    return errno == ENXIO ? ErrorCode::PrinterTimeout : ErrorCode::DeviceIo;
  }
  const WriteEnd end = WritePiece(piece);
  if (end == WriteEnd::Done) return ErrorCode::None;
  if (end == WriteEnd::Failed) NoteReason(std::strerror(errno));
  CloseDevice();
  return end == WriteEnd::TimedOut ? ErrorCode::PrinterTimeout : ErrorCode::DeviceIo;
}

ErrorCode SendToDevice(std::span<const std::uint8_t> piece) {
  if (!OpenTarget(0)) {
    NoteReason(std::strerror(errno));
    return ErrorCode::PrinterTimeout;
  }
  const WriteEnd end = WritePiece(piece);
  const int write_error = errno;
  const ErrorCode status = DeviceStatus(g_channel.fd);
  if (status == ErrorCode::PrinterTimeout) {
    CloseDevice();  // the device is gone; a repeat opens it afresh
    return status;
  }
  if (status != ErrorCode::None) return status;
  if (end == WriteEnd::TimedOut) return ErrorCode::PrinterTimeout;
  if (end == WriteEnd::Failed) {
    NoteReason(std::strerror(write_error));
    CloseDevice();
    if (g_channel.regular) return ErrorCode::DeviceIo;  // a full disk, not a printer out of paper
    if (write_error == ENOSPC) return ErrorCode::PaperOut;
    if (write_error == EIO) return ErrorCode::DeviceIo;
    return ErrorCode::PrinterTimeout;
  }
  return ErrorCode::None;
}

// ---------------------------------------------------------------- cups:QUEUE

// The first piece asks the queue how it takes the run (unless forced): a
// dot-matrix queue gets the bytes as they come, any other the run's PDF at
// its end. A queue that is not ready fails the first piece either way.
ErrorCode SendToQueue(std::span<const std::uint8_t> piece) {
  if (g_channel.route != QueueRoute::Raw && g_channel.run_bytes.empty()) {
    QueueRoute route = QueueRoute::Pdf;
    if (const ErrorCode ready = sheets::AskRoute(g_channel.target.name, route); ready != ErrorCode::None) return ready;
    if (g_channel.route == QueueRoute::Ask) g_channel.route = route;
  }
  if (g_channel.route == QueueRoute::Pdf) return KeepForPreview(piece);
  return queue::Send(g_channel.target.name, piece);
}

ErrorCode SendOnce(std::span<const std::uint8_t> piece) {
  if (g_double) return g_double(piece);
  switch (g_channel.target.kind) {
    case PrinterKind::Preview: return SendToPreview(piece);
    case PrinterKind::File: return SendToFile(piece);
    case PrinterKind::Device: return SendToDevice(piece);
    case PrinterKind::Queue: return SendToQueue(piece);
    case PrinterKind::Pdf: return KeepForPreview(piece);
    case PrinterKind::None: break;
  }
  return ErrorCode::PrinterTimeout;  // no printer at all
}

}  // namespace

// ---------------------------------------------------------------- targets

bool IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127) return false;
    if (c == '/' || c == '\\' || c == '"' || c == '\'' || c == '?' || c == '#') return false;
  }
  return true;
}

PrinterTarget ParsePrinterTarget(std::string_view text) {
  const auto after = [&](std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix ? text.substr(prefix.size()) : std::string_view();
  };
  if (const auto path = after("preview:"); !path.empty()) return {PrinterKind::Preview, std::string(path)};
  if (const auto path = after("file:"); !path.empty()) return {PrinterKind::File, std::string(path)};
  if (const auto path = after("device:"); !path.empty()) return {PrinterKind::Device, std::string(path)};
  if (const auto path = after("pdf:"); !path.empty()) return {PrinterKind::Pdf, std::string(path)};
  if (auto name = after("cups:"); !name.empty()) {
    QueueRoute route = QueueRoute::Ask;
    if (name.ends_with("?raw")) route = QueueRoute::Raw;
    if (name.ends_with("?pdf")) route = QueueRoute::Pdf;
    if (route != QueueRoute::Ask) name.remove_suffix(4);
    if (IsQueueName(name)) return {PrinterKind::Queue, std::string(name), route};
  }
  return {};
}

ErrorCode CodeForPrinterStatus(int status) {
  if ((status & lines::kPaperOut) != 0) return ErrorCode::PaperOut;
  if ((status & lines::kError) == 0) return ErrorCode::DeviceIo;  // the error line is active low
  return ErrorCode::None;
}

void UsePrinterDouble(PrinterDouble stand_in) { g_double = std::move(stand_in); }

void SetDeviceTimeout(double seconds) { g_device_timeout = seconds > 0 ? seconds : kDeviceTimeoutSeconds; }

// ---------------------------------------------------------------- the run

void BeginPrintRun(PrinterPins pins, PrinterPaper paper) {
  AbandonPrintRun();  // whatever an earlier run left
  g_channel.target = ParsePrinterTarget(CurrentHostSetup().printer);
  g_channel.pins = pins;
  g_channel.paper = paper;
  g_channel.route = g_channel.target.route;
  g_last_preview = {};
}

void SendPiece(std::span<const std::uint8_t> piece) {
  if (piece.empty()) return;
  const FailureScope scope("print to", "", g_channel.target.name);
  Attempt([&] {
    const ErrorCode f =
        faults::Injected(faults::Kind::Printer, [&] { return "send " + std::to_string(piece.size()); });
    if (f != ErrorCode::None) return f;
    return SendOnce(piece);
  });
}

void EndPrintRun() {
  const std::string& name = g_channel.target.name;
  const FailureScope scope(g_channel.target.kind == PrinterKind::Preview ? "write the print preview" : "print to", "",
                           name);
  if (!g_double && g_channel.target.kind == PrinterKind::Queue && g_channel.route == QueueRoute::Pdf) {
    Attempt([&] { return sheets::SendJob(name, g_channel.run_bytes, g_channel.pins); });
  } else if (!g_double && g_channel.target.kind == PrinterKind::Queue) {
    Attempt([] { return queue::Finish(); });
  }
  if (!g_double && g_channel.target.kind == PrinterKind::Pdf) {
    Attempt([&] { return sheets::WriteFile(name, g_channel.run_bytes, g_channel.pins); });
  }
  if (!g_double && g_channel.target.kind == PrinterKind::Preview) Attempt([] { return WriteRunPreview(); });
  CloseDevice();
  g_channel.target = {};
  g_channel.run_bytes = {};
  g_channel.preview.reset();
}

void AbandonPrintRun() {
  queue::Cancel();
  CloseDevice();
  g_channel.target = {};
  g_channel.run_bytes = {};
  g_channel.preview.reset();
}

PreviewPlace LastPreviewPlace() { return g_last_preview_place; }

// ---------------------------------------------------------------- drawn sheets

bool TargetTakesDrawnSheets() {
  const PrinterTarget target = ParsePrinterTarget(CurrentHostSetup().printer);
  switch (target.kind) {
    case PrinterKind::Pdf:
    case PrinterKind::Preview: return true;
    case PrinterKind::Queue: {
      if (target.route != QueueRoute::Ask) return target.route == QueueRoute::Pdf;
      QueueRoute route = QueueRoute::Pdf;
      const FailureScope scope("print to", "", target.name);
      Attempt([&] { return sheets::AskRoute(target.name, route); });
      return route == QueueRoute::Pdf;
    }
    default: return false;
  }
}

SheetMargins TargetSheetMargins() {
  const PrinterTarget target = ParsePrinterTarget(CurrentHostSetup().printer);
  SheetMargins margins;
  if (target.kind == PrinterKind::Queue) {
    const FailureScope scope("print to", "", target.name);
    Attempt([&] { return sheets::QueueMargins(target.name, margins); });
    return margins;
  }
  const double m = CurrentHostSetup().sheet_margin_mm;
  return {m, m, m, m};
}

void PrintDrawnSheets(std::span<const escp::Raster> pages, int dpi) {
  const PrinterTarget target = ParsePrinterTarget(CurrentHostSetup().printer);
  const FailureScope scope(target.kind == PrinterKind::Preview ? "write the print preview" : "print to", "",
                           target.name);
  sheets::Sheets drawn;
  drawn.sheet = escp::SheetOf(escp::Paper::A4);
  drawn.count = pages.size();
  std::string error;
  if (target.kind != PrinterKind::Preview &&
      !escp::PdfImage(pages, drawn.sheet, dpi, dpi, drawn.pdf, error)) {
    NoteReason(error);
    Raise(ErrorCode::DeviceIo);
    return;
  }
  Attempt([&] {
    switch (target.kind) {
      case PrinterKind::Pdf: return sheets::WritePdf(target.name, drawn);
      case PrinterKind::Queue: return sheets::SendPdf(target.name, drawn);
      case PrinterKind::Preview: {
        PreviewFiles files;
        std::string why;
        if (!WriteDrawnPreview(pages, drawn.sheet, dpi, target.name, files, why)) {
          NoteReason(why);
          return ErrorCode::DeviceIo;
        }
        g_last_preview = std::move(files.first_page_reduced);
        std::error_code ec;
        g_last_preview_place = {std::filesystem::absolute(target.name, ec).lexically_normal().string(), files.number};
        return ErrorCode::None;
      }
      default: return ErrorCode::PrinterTimeout;
    }
  });
}

bool PrintPreviewToShow(escp::Raster& reduced) {
  if (!CurrentFrontend().shows_previews || g_last_preview.width == 0) return false;
  reduced = g_last_preview;
  return true;
}

}  // namespace platform
