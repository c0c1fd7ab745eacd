// Runs for ordinary printers: the printer model draws the run's sheets and
// they go out as one PDF, to a file (pdf:FILE) or as a job to a print queue
// that is not a dot-matrix printer's. The PDF's pages are the sheets at their
// true size; the job asks for no scaling and for the sheet's media, so the
// card comes out at the size the dot-matrix printer would print it.
#include <cups/cups.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/printer_channel.hpp"
#include "escp/model.hpp"
#include "escp/render.hpp"
#include "escp/writers.hpp"

namespace platform::sheets {

namespace {

constexpr int kConnectMs = 10'000;
constexpr char kJobTitle[] = "zimbelo";

http_t* Connect() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
  if (http != nullptr) httpSetTimeout(http, kDeviceTimeoutSeconds, nullptr, nullptr);
  return http;
}

struct Sheets {
  std::vector<std::uint8_t> pdf;
  escp::SheetSize sheet{};
  std::size_t count = 0;  // 0: the run put no ink on paper
};

// The run's sheets drawn by the printer model as the host setup's look,
// at the preview's resolution; false when no PDF can be made of them.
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

// The media name (PWG 5101.1) of a sheet: the standard one for A4 and
// Letter, else a custom size in millimetres.
std::string MediaName(const escp::SheetSize& sheet) {
  const double w = sheet.width * 25.4 / escp::kUnitsPerInch;
  const double h = sheet.height * 25.4 / escp::kUnitsPerInch;
  const auto near = [](double a, double b) { return std::fabs(a - b) < 0.5; };
  if (near(w, 210) && near(h, 297)) return "iso_a4_210x297mm";
  if (near(w, 215.9) && near(h, 279.4)) return "na_letter_8.5x11in";
  std::array<char, 64> name{};
  std::snprintf(name.data(), name.size(), "custom_%.1fx%.1fmm_%.1fx%.1fmm", w, h, w, h);
  return name.data();
}

bool QueueUri(const std::string& queue, std::array<char, HTTP_MAX_URI>& uri) {
  return httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), int(uri.size()), "ipp", nullptr, "localhost", ippPort(),
                          "/printers/%s", queue.c_str()) == HTTP_URI_STATUS_OK;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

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

ErrorCode AskRoute(const std::string& queue, QueueRoute& route) {
  std::array<char, HTTP_MAX_URI> uri{};
  http_t* http = QueueUri(queue, uri) ? Connect() : nullptr;
  if (http == nullptr) {
    NoteReason(cupsLastErrorString());
    return ErrorCode::PrinterTimeout;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.data());
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-make-and-model"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");  // takes the request
  bool ready = response != nullptr && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  if (ready) {
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    ipp_attribute_t* model = ippFindAttribute(response, "printer-make-and-model", IPP_TAG_TEXT);
    if (state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) ready = false;
    if (accepting != nullptr && !ippGetBoolean(accepting, 0)) ready = false;
    const char* text = model != nullptr ? ippGetString(model, 0, nullptr) : nullptr;
    route = TakesRaw(text != nullptr ? text : "") ? QueueRoute::Raw : QueueRoute::Pdf;
  }
  ippDelete(response);
  httpClose(http);
  return ready ? ErrorCode::None : ErrorCode::PrinterTimeout;
}

ErrorCode WriteFile(const std::string& file, std::span<const std::uint8_t> run, PrinterPins pins) {
  Sheets sheets;
  if (!Draw(run, pins, sheets)) return ErrorCode::DeviceIo;
  if (sheets.count == 0) return ErrorCode::None;
  const std::string_view pdf(reinterpret_cast<const char*>(sheets.pdf.data()), sheets.pdf.size());
  return ReplaceHostFile(file, pdf) == 0 ? ErrorCode::None : ErrorCode::DeviceIo;
}

ErrorCode SendJob(const std::string& queue, std::span<const std::uint8_t> run, PrinterPins pins) {
  Sheets sheets;
  if (!Draw(run, pins, sheets)) return ErrorCode::PrinterTimeout;
  if (sheets.count == 0) return ErrorCode::None;
  QueueRoute route = QueueRoute::Pdf;
  if (const ErrorCode ready = AskRoute(queue, route); ready != ErrorCode::None) return ready;
  http_t* http = Connect();
  if (http == nullptr) {
    NoteReason(cupsLastErrorString());
    return ErrorCode::PrinterTimeout;
  }
  // At 100 %, on the sheet the run was laid out for.
  cups_option_t* options = nullptr;
  int count = 0;
  count = cupsAddOption("print-scaling", "none", count, &options);
  count = cupsAddOption("fit-to-page", "false", count, &options);
  count = cupsAddOption("media", MediaName(sheets.sheet).c_str(), count, &options);
  const int id = cupsCreateJob(http, queue.c_str(), kJobTitle, count, options);
  cupsFreeOptions(count, options);
  bool sent = id != 0 &&
              cupsStartDocument(http, queue.c_str(), id, kJobTitle, CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
              cupsWriteRequestData(http, reinterpret_cast<const char*>(sheets.pdf.data()), sheets.pdf.size()) == HTTP_STATUS_CONTINUE;
  sent = sent && cupsFinishDocument(http, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  httpClose(http);
  if (!sent && id != 0) {
    // Never a job printed half: what the queue took of it is cancelled.
    if (http_t* again = Connect()) {
      cupsCancelJob2(again, queue.c_str(), id, 0);
      httpClose(again);
    }
  }
  return sent ? ErrorCode::None : ErrorCode::PrinterTimeout;
}

}  // namespace platform::sheets
