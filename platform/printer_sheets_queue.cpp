// A print queue that is not a dot-matrix printer's takes the run's sheets as
// one PDF job; the job asks for no scaling and for the sheet's media, so the
// card comes out at the size the dot-matrix printer would print it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/printer_channel.hpp"
#include "platform/printer_cups.hpp"
#include "escp/model.hpp"

namespace platform::sheets {

namespace {

using queue::Connect;
using queue::kJobTitle;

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

}  // namespace

ErrorCode AskRoute(const std::string& queue, QueueRoute& route) {
  std::array<char, HTTP_MAX_URI> uri{};
  http_t* http = queue::QueueUri(queue, uri) ? Connect() : nullptr;
  if (http == nullptr) {
    NoteReason(cupsLastErrorString());
    return ErrorCode::PrinterTimeout;
  }
  ipp_t* response = queue::AskPrinter(http, uri);
  const bool ready = response != nullptr && queue::TakesJobs(response);
  if (response != nullptr) {
    ipp_attribute_t* model = ippFindAttribute(response, "printer-make-and-model", IPP_TAG_TEXT);
    const char* text = model != nullptr ? ippGetString(model, 0, nullptr) : nullptr;
    route = TakesRaw(text != nullptr ? text : "") ? QueueRoute::Raw : QueueRoute::Pdf;
  }
  ippDelete(response);
  httpClose(http);
  return ready ? ErrorCode::None : ErrorCode::PrinterTimeout;
}

ErrorCode SendJob(const std::string& queue, std::span<const std::uint8_t> run, PrinterPins pins) {
  Sheets sheets;
  if (!Draw(run, pins, sheets)) return ErrorCode::PrinterTimeout;
  return SendPdf(queue, sheets);
}

ErrorCode SendPdf(const std::string& queue, const Sheets& sheets) {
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
  // Never a job printed half: what the queue took of it is cancelled.
  if (!sent && id != 0) queue::CancelJob(queue, id);
  return sent ? ErrorCode::None : ErrorCode::PrinterTimeout;
}

ErrorCode QueueMargins(const std::string& queue, SheetMargins& margins) {
  std::array<char, HTTP_MAX_URI> uri{};
  http_t* http = queue::QueueUri(queue, uri) ? Connect() : nullptr;
  if (http == nullptr) {
    NoteReason(cupsLastErrorString());
    return ErrorCode::PrinterTimeout;
  }
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.data());
  static const char* const kWanted[] = {"media-col-default", "media-left-margin-supported",
                                        "media-top-margin-supported", "media-right-margin-supported",
                                        "media-bottom-margin-supported"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  httpClose(http);
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    NoteReason(cupsLastErrorString());
    ippDelete(response);
    return ErrorCode::PrinterTimeout;
  }
  // The default media's margins, else the smallest each side supports;
  // hundredths of a millimetre.
  ipp_t* media = nullptr;
  if (ipp_attribute_t* col = ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
    media = ippGetCollection(col, 0);
  }
  const auto margin = [&](const char* side) {
    const std::string name = std::string("media-") + side + "-margin";
    if (media != nullptr) {
      if (ipp_attribute_t* a = ippFindAttribute(media, name.c_str(), IPP_TAG_INTEGER)) return ippGetInteger(a, 0) / 100.0;
    }
    ipp_attribute_t* a = ippFindAttribute(response, (name + "-supported").c_str(), IPP_TAG_INTEGER);
    int least = 0;
    for (int i = 0; a != nullptr && i < ippGetCount(a); ++i) least = i == 0 ? ippGetInteger(a, i) : std::min(least, ippGetInteger(a, i));
    return least / 100.0;
  };
  margins = {margin("left"), margin("top"), margin("right"), margin("bottom")};
  ippDelete(response);
  return ErrorCode::None;
}

}  // namespace platform::sheets
