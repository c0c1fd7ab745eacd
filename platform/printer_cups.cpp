// SPDX-License-Identifier: GPL-3.0-or-later
// The print-queue target cups:QUEUE: one raw job for each print run,
// streamed piece by piece on a connection of its own, so that the job can
// be cancelled when the run is abandoned.
//
// A job whose stream broke off is cancelled, never printed half. The run's
// bytes so far are kept, so a repeat starts a new job with all of them and
// the queue still receives the run whole, as one job.
//
// The print system's side that the PDF jobs of printer_sheets_queue.cpp
// share (printer_cups.hpp) is here too.
#include "platform/printer_cups.hpp"

#include <string_view>
#include <vector>

#include "platform/printer_channel.hpp"

namespace platform::queue {

namespace {

constexpr int kConnectMs = 10'000;
constexpr double kIoTimeoutSeconds = kDeviceTimeoutSeconds;

struct Job {
  std::string name;             // the queue
  http_t* http = nullptr;       // the connection the document streams on
  int id = 0;                   // 0: no job open
  std::vector<std::uint8_t> run;  // every byte of the run the queue took
};

Job g_job;

// Drops the open job: the stream is cut and the job cancelled. The run's
// bytes stay for a repeat.
void DropJob() {
  if (g_job.http != nullptr) httpClose(g_job.http);
  g_job.http = nullptr;
  if (g_job.id != 0) CancelJob(g_job.name, g_job.id);
  g_job.id = 0;
}

// Whether a printer-state-reasons keyword says the paper has run out: as
// an error, that is, without the -report or -warning suffix.
bool PaperOutReason(std::string_view reason) {
  if (reason.ends_with("-error")) reason.remove_suffix(6);
  return reason == "media-empty" || reason == "media-needed";
}

// None when the queue exists, runs and takes jobs; PaperOut when its
// printer reports the paper gone, else PrinterTimeout.
ErrorCode QueueState(http_t* http, const std::string& name) {
  std::array<char, HTTP_MAX_URI> uri{};
  if (!QueueUri(name, uri)) return ErrorCode::PrinterTimeout;
  ipp_t* response = AskPrinter(http, uri);
  if (response == nullptr) return ErrorCode::PrinterTimeout;
  ErrorCode state = TakesJobs(response) ? ErrorCode::None : ErrorCode::PrinterTimeout;
  ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; reasons != nullptr && i < ippGetCount(reasons); ++i) {
    if (const char* reason = ippGetString(reasons, i, nullptr); reason != nullptr && PaperOutReason(reason)) {
      state = ErrorCode::PaperOut;
    }
  }
  ippDelete(response);
  return state;
}

// Opens the run's job and writes what the run has sent so far; the code of
// the failure.
ErrorCode OpenJob(const std::string& name) {
  g_job.name = name;
  g_job.http = Connect();
  if (g_job.http == nullptr) return ErrorCode::PrinterTimeout;
  if (const ErrorCode state = QueueState(g_job.http, name); state != ErrorCode::None) return state;
  g_job.id = cupsCreateJob(g_job.http, name.c_str(), kJobTitle, 0, nullptr);
  if (g_job.id == 0) return ErrorCode::PrinterTimeout;
  if (cupsStartDocument(g_job.http, name.c_str(), g_job.id, kJobTitle, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    return ErrorCode::PrinterTimeout;
  }
  const bool sent = g_job.run.empty() ||
                    cupsWriteRequestData(g_job.http, reinterpret_cast<const char*>(g_job.run.data()),
                                         g_job.run.size()) == HTTP_STATUS_CONTINUE;
  return sent ? ErrorCode::None : ErrorCode::PrinterTimeout;
}

}  // namespace

http_t* Connect() {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
  if (http != nullptr) httpSetTimeout(http, kIoTimeoutSeconds, nullptr, nullptr);
  return http;
}

bool QueueUri(const std::string& queue, std::array<char, HTTP_MAX_URI>& uri) {
  return httpAssembleURIf(HTTP_URI_CODING_ALL, uri.data(), int(uri.size()), "ipp", nullptr, "localhost", ippPort(),
                          "/printers/%s", queue.c_str()) == HTTP_URI_STATUS_OK;
}

ipp_t* AskPrinter(http_t* http, const std::array<char, HTTP_MAX_URI>& uri) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.data());
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-reasons",
                                        "printer-make-and-model"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(http, request, "/");  // takes the request
  if (response != nullptr && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) return response;
  ippDelete(response);
  return nullptr;
}

bool TakesJobs(ipp_t* attributes) {
  ipp_attribute_t* state = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* accepting = ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) return false;
  return accepting == nullptr || ippGetBoolean(accepting, 0);
}

void CancelJob(const std::string& queue, int id) {
  if (http_t* http = Connect()) {
    cupsCancelJob2(http, queue.c_str(), id, 0);
    httpClose(http);
  }
}

ErrorCode Send(const std::string& name, std::span<const std::uint8_t> piece) {
  if (g_job.id == 0) {
    if (const ErrorCode opened = OpenJob(name); opened != ErrorCode::None) {
      if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) NoteReason(cupsLastErrorString());
      DropJob();
      return opened;
    }
  }
  if (cupsWriteRequestData(g_job.http, reinterpret_cast<const char*>(piece.data()), piece.size()) !=
      HTTP_STATUS_CONTINUE) {
    NoteReason(cupsLastErrorString());
    DropJob();
    return ErrorCode::PrinterTimeout;
  }
  g_job.run.insert(g_job.run.end(), piece.begin(), piece.end());
  return ErrorCode::None;
}

ErrorCode Finish() {
  if (g_job.id == 0) {
    if (g_job.run.empty()) return ErrorCode::None;
    // The job broke off after the last piece.
    if (const ErrorCode opened = OpenJob(g_job.name); opened != ErrorCode::None) {
      if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) NoteReason(cupsLastErrorString());
      DropJob();
      return opened;
    }
  }
  if (cupsFinishDocument(g_job.http, g_job.name.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    NoteReason(cupsLastErrorString());
    DropJob();
    return ErrorCode::PrinterTimeout;
  }
  httpClose(g_job.http);
  g_job = Job{};
  return ErrorCode::None;
}

void Cancel() {
  DropJob();
  g_job = Job{};
}

}  // namespace platform::queue
