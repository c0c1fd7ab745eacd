// Runs for ordinary printers: the printer model draws the run's sheets and
// they go out as one PDF, to a file (pdf:FILE) or as a job to a print queue
// that is not a dot-matrix printer's. The PDF's pages are the sheets at their
// true size. The print queue's side is in printer_sheets_queue.cpp.
#include <array>
#include <cctype>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/printer_channel.hpp"
#include "escp/model.hpp"
#include "escp/render.hpp"
#include "escp/writers.hpp"

namespace platform::sheets {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool Draw(std::span<const std::uint8_t> run, PrinterPins pins, Sheets& out) {
  const escp::Printout printout =
      escp::Interpret(run, escp::DefaultSetup(pins == PrinterPins::TwentyFour ? escp::Model::Pins24 : escp::Model::Pins9));
  out.sheet = printout.sheet;
  out.count = printout.pages.size();
  if (out.count == 0) return true;
  const escp::RenderOptions options{escp::kPreviewDpi, escp::kPreviewDpi,
                                    CurrentHostSetup().look == PrintLook::Crisp ? escp::DotShape::Square
                                                                                : escp::DotShape::Round};
  std::vector<escp::Raster> rasters;
  rasters.reserve(out.count);
  for (const escp::Page& page : printout.pages) rasters.push_back(escp::RenderPage(printout, page, options));
  std::string error;
  return escp::PdfImage(rasters, printout.sheet, escp::kPreviewDpi, escp::kPreviewDpi, out.pdf, error);
}

bool TakesRaw(std::string_view make_and_model) {
  const std::string m = Lower(make_and_model);
  if (m.empty() || m == "local raw printer" || m == "raw") return true;
  // Drivers for dot-matrix printers name their pins or their kind; inkjet
  // drivers for the raster language of the same maker ("ESC/P2", "ESC/P-R")
  // and receipt printers ("ESC/POS") do not count.
  static constexpr std::array<std::string_view, 8> kDotMatrix = {
      "9-pin", "9 pin", "24-pin", "24 pin", "dot matrix", "dot-matrix", "dotmatrix", "impact"};
  for (const std::string_view word : kDotMatrix) {
    if (m.find(word) != std::string::npos) return true;
  }
  for (std::size_t at = m.find("esc/p"); at != std::string::npos; at = m.find("esc/p", at + 1)) {
    const char next = at + 5 < m.size() ? m[at + 5] : ' ';
    if (next != '2' && next != '-' && next != 'r' && next != 'o') return true;
  }
  return false;
}

ErrorCode WriteFile(const std::string& file, std::span<const std::uint8_t> run, PrinterPins pins) {
  // Whatever stands at the path is looked at before anything is drawn: only
  // a regular file (or a link's) is replaced.
  if (const WriteTarget target = CheckWriteTarget(file); target.err != 0) {
    NoteReason(target.reason);
    return ErrorCode::DeviceIo;
  }
  Sheets sheets;
  if (!Draw(run, pins, sheets)) {
    NoteReason("the PDF of the sheets cannot be made");
    return ErrorCode::DeviceIo;
  }
  // A run without ink still replaces the last run's PDF: one blank sheet,
  // as the paper would have come out.
  if (sheets.count == 0) {
    const escp::Raster blank = escp::BlankRaster(
        int(std::int64_t(sheets.sheet.width) * escp::kPreviewDpi / escp::kUnitsPerInch),
        int(std::int64_t(sheets.sheet.height) * escp::kPreviewDpi / escp::kUnitsPerInch));
    std::string error;
    if (!escp::PdfImage(std::span<const escp::Raster>(&blank, 1), sheets.sheet, escp::kPreviewDpi, escp::kPreviewDpi,
                        sheets.pdf, error)) {
      NoteReason("the PDF of a blank sheet cannot be made: " + error);
      return ErrorCode::DeviceIo;
    }
  }
  return WritePdf(file, sheets);
}

ErrorCode WritePdf(const std::string& file, const Sheets& sheets) {
  if (const WriteTarget target = CheckWriteTarget(file); target.err != 0) {
    NoteReason(target.reason);
    return ErrorCode::DeviceIo;
  }
  const std::string_view pdf(reinterpret_cast<const char*>(sheets.pdf.data()), sheets.pdf.size());
  std::string reason;
  if (ReplaceHostFile(file, pdf, &reason) != 0) {
    NoteReason(reason);
    return ErrorCode::DeviceIo;
  }
  return ErrorCode::None;
}

}  // namespace platform::sheets
