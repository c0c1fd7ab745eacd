// SPDX-License-Identifier: GPL-3.0-or-later
// What the printing programs beside the designer share: the workspace and
// printer target they print to (by default the workspace's print preview,
// as in the designer), and one print run under an error handler that gives
// up on the first printer fault, reported as the designer reports it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/exit_codes.hpp"
#include "platform/printer_channel.hpp"
#include "printing/postcard_sheet.hpp"

namespace programs {

using platform::kExitBadCommandLine;
using platform::kExitFailed;

struct PrintTarget {
  std::string workdir;  // the workspace: --workdir, else the default one
  std::string printer;  // --printer, else preview:WORKDIR/druck
  bool preview = false; // the run becomes files, not paper
};

// Checks --workdir and --printer and makes them the host setup, failures
// reported as below. False with a reason for a workspace that is no folder
// or a target that is none.
bool UsePrintTarget(const std::string& program, const std::optional<std::string>& workdir,
                    const std::optional<std::string>& printer, PrintTarget& target, std::string& error);

// From here on every failure the platform raises is one line as the
// designer reports it, "PROGRAM: print to PATH: REASON (code N)", on
// standard error and in WORKDIR/zimbelo.log.
void ReportFailuresAs(const std::string& program, const std::string& workdir);

// A pdf: target is checked before anything is drawn: false with the
// reason when its path holds anything but a regular file (or a link to
// one), or its folder is missing. Other targets are taken as they are.
bool CheckOutputPath(const platform::PrinterTarget& target, std::string& error);

// Runs print; a printer fault ends it: false then, the fault reported
// (ReportFailuresAs).
bool RunPrint(const std::function<void()>& print);

// The --margin answer as blanks: a number of blanks, 0 or more ("12",
// "2.5"), rounded as the designer rounds it and cut at the designer's
// largest margin; false for text that is not such a number ("abc", "-3").
bool MarginBlanks(const std::string& answer, std::string& margin);

// Postcards on A4 sheets (--per-sheet): the count a sheet, 1, 2 or 4; the
// edge a pdf: or preview sheet keeps free, 0 to 50 mm; the most cards a run
// of sheets takes (each sheet is held as a picture until the run is sent).
bool PerSheet(const std::string& text, int& per_sheet);
bool SheetMargin(const std::string& text, double& mm);
constexpr std::size_t kMaxSheetCards = 400;
// "8 cards on 2 sheets (4 a sheet) printed to T", with what the printer
// changed: fewer a sheet on a dot-matrix printer, margins not kept.
std::string SheetsSummary(int cards, int asked_per_sheet, const printing::SheetRun& run, const std::string& printer);

}  // namespace programs
