// The printer channel's targets and what the rest of the program may know
// of them: which target strings are valid, how a printer status byte maps
// to an error code, and a stand-in printer for tests.
//
// Targets (the host setup's printer string):
//   preview:DIR  collects each run's bytes and, at the end of the run, writes
//                DIR/NNNN.prn (the bytes), DIR/NNNN.pdf and DIR/NNNN-P.png
//                (the sheets as the run's printer would print them);
//   file:PATH    appends each run's bytes to the file PATH;
//   device:PATH  a printer device such as /dev/usb/lp0 or /dev/lp0, asked
//                for its status after every piece;
//   cups:QUEUE   one job on the print queue QUEUE for each print run: the
//                raw bytes for a dot-matrix queue, else the run's sheets as
//                a PDF at true size (cups:QUEUE?raw, cups:QUEUE?pdf force
//                either);
//   pdf:FILE     the run's sheets as a PDF at true size in FILE.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "escp/model.hpp"
#include "platform/platform.hpp"

namespace platform {

enum class PrinterKind { None, Preview, File, Device, Queue, Pdf };

// How a print queue takes a run: asked of the queue, or forced.
enum class QueueRoute { Ask, Raw, Pdf };

struct PrinterTarget {
  PrinterKind kind = PrinterKind::None;
  std::string name;  // the path or the queue name
  QueueRoute route = QueueRoute::Ask;  // print queues only
};

// Splits a target string; kind None when it is not a valid target.
PrinterTarget ParsePrinterTarget(std::string_view text);

// A print queue name as the print system allows it: 1 to 127 printable
// ASCII characters without blanks, slashes, backslashes, quotes, '?' or
// '#'. The name reaches the print system only as a name.
bool IsQueueName(std::string_view name);

// The error code for the status byte a printer device reports (the
// parallel port's status lines, which the USB printer class reports in the
// same bits): paper out 27, else an error 57, else None.
ErrorCode CodeForPrinterStatus(int status);

// How long a device may take a write without any progress before the
// piece fails with PrinterTimeout (10 seconds).
constexpr double kDeviceTimeoutSeconds = 10.0;

// ---------------------------------------------------------------- for tests

// A stand-in printer: while set, every piece goes to it in place of the
// target, and what it returns is the printer's status after the piece.
using PrinterDouble = std::function<ErrorCode(std::span<const std::uint8_t> piece)>;
void UsePrinterDouble(PrinterDouble stand_in);  // empty: the real target again
// Shortens the device time-out; a value <= 0 restores the standard one.
void SetDeviceTimeout(double seconds);

// ---------------------------------------------------------------- print queues

// The print-queue side of the channel (libcups). Each function returns the
// piece's status; a failure leaves no job behind.
namespace queue {
// Creates the run's job on the first call, then writes the piece to it.
ErrorCode Send(const std::string& name, std::span<const std::uint8_t> piece);
// Closes the run's job so that it prints (nothing when none was created).
ErrorCode Finish();
// Cancels the run's job (nothing when none is open).
void Cancel();
}  // namespace queue

// ---------------------------------------------------------------- sheets

// A run for an ordinary printer: the printer model lays the run's dots on
// its sheets (the run's printer, A4), drawn as the host setup's look.
namespace sheets {
struct Sheets {
  std::vector<std::uint8_t> pdf;
  escp::SheetSize sheet{};
  std::size_t count = 0;  // 0: the run put no ink on paper
};
// The run's sheets drawn by the printer model as the host setup's look,
// at the preview's resolution; false when no PDF can be made of them.
bool Draw(std::span<const std::uint8_t> run, PrinterPins pins, Sheets& out);
// Whether a queue of this make and model takes ESC/P bytes as they are: a
// raw queue (no driver: no make and model, or the print system's raw
// printer) or one whose driver is for a dot-matrix printer.
bool TakesRaw(std::string_view make_and_model);
// Asks the queue how it takes a run. PrinterTimeout when it is missing,
// stopped or refusing jobs.
ErrorCode AskRoute(const std::string& queue, QueueRoute& route);
// The run's sheets into the file, replaced whole through the one safe
// writer (a run without ink gives one blank sheet, so the file never shows
// an older run). The path is checked before anything is drawn; DeviceIo,
// with the host's reason noted, when it cannot be written.
ErrorCode WriteFile(const std::string& file, std::span<const std::uint8_t> run, PrinterPins pins);
// The run's sheets as one PDF job printed at 100 % on the sheet's media;
// PrinterTimeout when the queue does not take it (no job is left then). A
// run without ink sends nothing.
ErrorCode SendJob(const std::string& queue, std::span<const std::uint8_t> run, PrinterPins pins);
// The same for sheets already drawn and made a PDF.
ErrorCode WritePdf(const std::string& file, const Sheets& sheets);
ErrorCode SendPdf(const std::string& queue, const Sheets& sheets);
// The queue's default media margins in mm (its media-*-margin
// attributes); PrinterTimeout when it cannot be asked.
ErrorCode QueueMargins(const std::string& queue, SheetMargins& margins);
}  // namespace sheets

}  // namespace platform
