// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/print_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/platform.hpp"
#include "platform/printer_channel.hpp"
#include "platform/workspace.hpp"
#include "printing/printing.hpp"

namespace programs {

namespace {

// Prepares and guards a print run, and checks and words what goes with it. UsePrintTarget settles
// workspace and printer, hands both to the platform and turns on failure reporting; RunPrint then
// runs the drawing with GiveUp as error handler, which answers Abandon to every error code, and
// turns an AbandonFunction exception into false. The remaining functions are independent of that
// state: they check option texts, setting their result only when the text is accepted, and build
// the closing message.
platform::Outcome GiveUp(platform::ErrorCode) { return platform::Outcome::Abandon; }

}  // namespace

bool CheckOutputPath(const platform::PrinterTarget& target, std::string& error) {
  // Only a pdf target is checked here; for the other kinds error stays untouched.
  if (target.kind != platform::PrinterKind::Pdf) return true;
  const platform::WriteTarget check = platform::CheckWriteTarget(target.name);
  if (check.err == 0) return true;
  error = "--printer pdf:" + target.name + ": " + check.reason;
  return false;
}

bool UsePrintTarget(const std::string& program, const std::optional<std::string>& workdir,
                    const std::optional<std::string>& printer, PrintTarget& target, std::string& error) {
  // A bad printer target is said before any workspace is made for it.
  auto unknown = [&](const std::string& name) {
    if (platform::ParsePrinterTarget(name).kind != platform::PrinterKind::None) return false;
    error = "unknown printer target '" + name + "' (use preview:DIR, file:PATH, device:PATH, cups:QUEUE or pdf:FILE)";
    return true;
  };
  if (printer && unknown(*printer)) return false;
  std::filesystem::path dir;
  if (!platform::FindWorkspace(workdir ? std::optional<std::filesystem::path>(*workdir) : std::nullopt, dir, error)) {
    return false;
  }
  target.workdir = dir.string();
  // The default printer lies inside the workspace, so it can only be put together once
  // FindWorkspace has filled dir.
  target.printer = printer.value_or("preview:" + (dir / "druck").string());
  const platform::PrinterTarget parsed = platform::ParsePrinterTarget(target.printer);
  // A printer given by the caller has already passed this test; here it covers the default. The
  // workdir and printer fields are already set if it fails.
  if (unknown(target.printer)) return false;
  target.preview = parsed.kind == platform::PrinterKind::Preview;
  platform::HostSetup setup;
  setup.workdir = dir;
  setup.printer = target.printer;
  platform::UseHostSetup(setup);
  ReportFailuresAs(program, target.workdir);
  return true;
}

void ReportFailuresAs(const std::string& program, const std::string& workdir) {
  platform::ReportFailures(true, std::filesystem::path(workdir) / platform::kFailureLogName, program);
}

bool RunPrint(const std::function<void()>& print) {
  platform::InstallErrorHandler(GiveUp);
  try {
    print();
  } catch (const platform::AbandonFunction&) {
    platform::AbandonPrintRun();
    return false;
  }
  return true;
}

bool MarginBlanks(const std::string& answer, std::string& margin) {
  // Digits with at most one decimal point: no sign, no exponent, no "inf".
  const bool digits = std::all_of(answer.begin(), answer.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  // An empty answer passes the all_of test and "." passes the point count, so a digit is asked for
  // separately.
  if (!digits || std::count(answer.begin(), answer.end(), '.') > 1 || answer.find_first_of("0123456789") == std::string::npos) {
    return false;
  }
  margin = printing::MarginText(answer);
  return true;
}

bool PerSheet(const std::string& text, int& per_sheet) {
  // The whole text is compared, so "04" or "2 " is refused, and the single character left can be
  // turned into a number by subtracting '0'.
  if (text != "1" && text != "2" && text != "4") return false;
  per_sheet = text[0] - '0';
  return true;
}

bool SheetMargin(const std::string& text, double& mm) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end pointer must reach the end of the text, which refuses "10mm". The range is tested in
  // negated form because strtod accepts "nan", for which both comparisons are false.
  if (text.empty() || end != text.c_str() + text.size() || !(value >= 0 && value <= 50)) return false;
  mm = value;
  return true;
}

std::string SheetsSummary(int cards, int asked_per_sheet, const printing::SheetRun& run, const std::string& printer) {
  std::string text = std::to_string(cards) + (cards == 1 ? " card" : " cards") + " on " + std::to_string(run.sheets) +
                     (run.sheets == 1 ? " sheet" : " sheets") + " (" + std::to_string(run.per_sheet) +
                     " a sheet) printed to " + printer;
  // With 4 asked and 2 in the run, the note names 2; equal counts add nothing.
  if (run.per_sheet < asked_per_sheet) {
    text += "; a dot-matrix printer's head reaches " + std::to_string(run.per_sheet) + " cards a sheet";
  }
  if (!run.margins_kept) {
    text += "; the printer's margins are wider than the cards leave room for: the cards stand at their cut lines "
            "and their edges may not print";
  }
  return text;
}

}  // namespace programs
