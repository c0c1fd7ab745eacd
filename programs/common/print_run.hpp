// What the printing programs beside the designer share: the workspace and
// printer target they print to (by default the workspace's print preview,
// as in the designer), and one print run under an error handler that gives
// up on the first printer fault and says why.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/printer_channel.hpp"
#include "printing/postcard_sheet.hpp"

namespace programs {

constexpr int kExitFailed = 1;
constexpr int kExitBadCommandLine = 2;

struct PrintTarget {
  std::string workdir;  // the workspace: --workdir, else the default one
  std::string printer;  // --printer, else preview:WORKDIR/druck
  bool preview = false; // the run becomes files, not paper
};

// Checks --workdir and --printer and makes them the host setup. False with
// a reason for a workspace that is no folder or a target that is none.
bool UsePrintTarget(const std::optional<std::string>& workdir, const std::optional<std::string>& printer,
                    PrintTarget& target, std::string& error);

// A pdf: target is checked before anything is drawn: false with the
// reason when its path holds anything but a regular file (or a link to
// one), or its folder is missing. Other targets are taken as they are.
bool CheckOutputPath(const platform::PrinterTarget& target, std::string& error);

// Runs print; a printer fault ends it. False with the reason then (the
// host's, where it gave one).
bool RunPrint(const std::function<void()>& print, std::string& error);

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
