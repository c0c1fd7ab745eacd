// SPDX-License-Identifier: GPL-3.0-or-later
// What the two kinds of print-queue job (raw bytes, printer_cups.cpp, and
// the run's sheets as a PDF, printer_sheets_queue.cpp) share of the print
// system: the connection, the queue's printer, the cancel of a job.
#pragma once

#include <cups/cups.h>

#include <array>
#include <string>

namespace platform::queue {

constexpr char kJobTitle[] = "zimbelo";

// A connection to the print system whose reads and writes time out as a
// printer device's do; nullptr when there is none.
http_t* Connect();

// The printer URI of the queue; false when the name makes none.
bool QueueUri(const std::string& queue, std::array<char, HTTP_MAX_URI>& uri);

// The attributes of the queue's printer that say whether it is ready
// (printer-state, printer-is-accepting-jobs, printer-state-reasons) and
// which printer it drives (printer-make-and-model); nullptr when the print
// system gave no answer. The caller ippDelete()s them.
ipp_t* AskPrinter(http_t* http, const std::array<char, HTTP_MAX_URI>& uri);

// Whether the printer of those attributes runs and takes jobs.
bool TakesJobs(ipp_t* attributes);

// Cancels job id of the queue, on a connection of its own.
void CancelJob(const std::string& queue, int id);

}  // namespace platform::queue
