// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-print: prints stored cards without the designer, through the
// same printer channel and targets.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/printable.hpp"
#include "programs/common/print_run.hpp"
#include "platform/frontend.hpp"
#include "printing/folded_card.hpp"
#include "printing/postcard_sheet.hpp"
#include "programs/common/card_lookup.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/options.hpp"

namespace {

using content::OptionValue;
using programs::kExitBadCommandLine;
using programs::kExitFailed;

const char* const kUsage =
    "Usage: zimbelo-print COMMAND ARGUMENTS...\n"
    "Prints stored cards (.eps) on a 9-pin or 24-pin dot-matrix printer, as the designer does.\n"
    "\n"
    "  klappkarte FRONT.eps INSIDE.eps [--fold a5|a6] [--pins 9|24] [--margin N]\n"
    "             [--no-fold-marks] [--printer TARGET] [--workdir DIR]\n"
    "      A folded greeting card on one A4 sheet: FRONT outside, INSIDE inside (the same\n"
    "      card may be both).\n"
    "      a6 (the default): one side, folded twice: first across the middle, printed side\n"
    "      out, the top half behind; then down the middle, the left half behind.\n"
    "      a5: both sides, folded once: the outside is printed first; then turn the sheet\n"
    "      over and put it in again with the same edge first for the inside. Held\n"
    "      landscape, fold it down the middle, the front outside.\n"
    "      --pins 9 (the default) or 24; --margin N blanks in front of every line (default 0);\n"
    "      --no-fold-marks leaves out the marks at the sheet edges that show the folds.\n"
    "\n"
    "  bogen CARD.eps... [--per-sheet 1|2|4] [--cut-marks] [--sheet-margin MM] [--pins 9|24]\n"
    "        [--margin N] [--printer TARGET] [--workdir DIR]\n"
    "      Postcards on A4 sheets for home printers, in the order given: 4 a sheet (the\n"
    "      default) upright in the sheet's quarters, 2 turned one under the other, or 1\n"
    "      turned in the middle; --cut-marks draws thin dashed cut lines between them.\n"
    "      Ordinary printers (pdf:, the preview, a PDF print queue) take any of them and the\n"
    "      sheet's printable area is kept: a queue's own margins, else --sheet-margin MM\n"
    "      (default 5); a card moves into it and is never scaled. A dot-matrix printer\n"
    "      takes 2 a sheet at most (its head reaches 8 inches); --pins 9 or 24 for it.\n"
    "      At most 400 cards.\n"
    "\n"
    "  --printer TARGET   where the print goes (default preview:WORKDIR/druck): preview:DIR,\n"
    "                     file:PATH, device:PATH, cups:QUEUE or pdf:FILE, as for zimbelo --printer\n"
    "  --workdir DIR      the workspace (default $XDG_DATA_HOME/zimbelo or ~/.local/share/zimbelo)\n"
    "  --help, --version\n"
    "A card named without a folder is looked for in the current folder, then among the workspace's\n"
    "cards (its card path, as F4 lists them; NAME or NAME.eps, letter case aside).\n"
    "Exit status: 0 printed, 1 failed (the reason on standard error: a card not found or that\n"
    "cannot be used, a printer fault), 2 a bad command line.\n";

// 1,048,576 bytes, the bound given to ReadWholeFile for each card.
constexpr std::uintmax_t kMaxCardFileBytes = 1u << 20;

// Reads the file within the bound, decodes it to a bitmap and copies the card's ink area out of
// that into the picture the printing code takes. On failure, error holds the reason, and card has
// not been touched.
bool ReadCardFile(const std::string& file, printing::CardPicture& card, std::string& error) {
  std::vector<std::uint8_t> bytes;
  content::Bitmap image;
  if (!content::ReadWholeFile(file, kMaxCardFileBytes, bytes, error)) return false;
  if (!content::ReadCard(bytes, image, error)) {
    error = file + ": " + error;
    return false;
  }
  // The width is fixed and the height is the image's own. Columns left of kCardInkLeft, and those
  // beyond the ink width, are not copied.
  card.width = content::kCardInkWidth;
  card.height = image.height;
  // One entry a pixel, row after row, so pixel (x, y) is at y * width + x. The factors are widened
  // before they are multiplied.
  card.ink.assign(std::size_t(card.width) * std::size_t(card.height), 0);
  for (int y = 0; y < card.height; ++y) {
    for (int x = 0; x < card.width; ++x) {
      // Column 0 of the card is column kCardInkLeft of the image; rows are not shifted.
      card.ink[std::size_t(y) * std::size_t(card.width) + std::size_t(x)] = image.At(content::kCardInkLeft + x, y);
    }
  }
  return true;
}

// A card named on the command line, found (a bare name in the current
// folder, else on the workspace's card path) and read: 0, else the exit
// status, the reason said.
int ReadNamedCard(const std::string& name, const std::string& workdir, printing::CardPicture& card) {
  // Both failures are reported here, so callers simply pass a status other than 0 on and must not
  // print a second message.
  std::string error;
  std::filesystem::path file;
  if (!programs::FindCard(name, workdir, file, error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  if (!ReadCardFile(file.string(), card, error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  return 0;
}

// Between the sides of an A5 card: on paper, the user turns the sheet.
bool TurnSheet(bool preview) {
  // A preview has no paper to turn, so nobody is asked and the inside follows at once.
  if (preview) return true;
  std::cerr << "zimbelo-print: the outside is printed. Turn the sheet over, put it in again with the same\n"
               "edge first, then press Enter (Ctrl+D gives up).\n";
  std::string line;
  // Any line will do, an empty one included. The end of the input, by Ctrl+D or because standard
  // input is closed or used up, makes getline fail and counts as giving up.
  return static_cast<bool>(std::getline(std::cin, line));
}

// The option values are checked first and end with status 2. Then come the target, the output path
// and both cards, and only after them the printing, so that a mistake found by these checks costs
// no paper.
int Klappkarte(const content::ToolArgs& args) {
  std::string error;
  // Says the reason and returns the status, so that a check can report and leave in one statement.
  auto bad = [&](const std::string& why) {
    std::cerr << "zimbelo-print: klappkarte: " << platform::PrintableText(why) << "\nTry 'zimbelo-print --help'.\n";
    return kExitBadCommandLine;
  };
  if (args.plain.size() != 2) return bad("needs FRONT.eps and INSIDE.eps");
  const std::string fold = OptionValue(args, "--fold").value_or("a6");
  const std::string pins = OptionValue(args, "--pins").value_or("9");
  std::string margin;
  if (fold != "a5" && fold != "a6") return bad("--fold needs a5 or a6");
  if (pins != "9" && pins != "24") return bad("--pins needs 9 or 24");
  if (!programs::MarginBlanks(OptionValue(args, "--margin").value_or("0"), margin)) return bad("--margin needs a number");
  programs::PrintTarget target;
  // This comes before the cards because it fills in target.workdir, which the card search needs,
  // and target.printer. A target that cannot be used is treated as a bad command line.
  if (!programs::UsePrintTarget("zimbelo-print", OptionValue(args, "--workdir"), OptionValue(args, "--printer"), target, error)) {
    return bad(error);
  }
  // The path is tested ahead of the printing. A failure here is status 1, since the command line
  // itself was well formed.
  if (!programs::CheckOutputPath(platform::ParsePrinterTarget(target.printer), error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  printing::CardPicture front, inside;
  // Both cards are read before printing starts, so a missing INSIDE is noticed while the outside
  // is not yet on paper. The same name given twice is simply read twice.
  if (const int status = ReadNamedCard(args.plain[0], target.workdir, front); status != 0) return status;
  if (const int status = ReadNamedCard(args.plain[1], target.workdir, inside); status != 0) return status;
  const printing::FoldedCardLayout layout =
      printing::FoldedCard(fold == "a5" ? printing::Fold::A5 : printing::Fold::A6,
                           pins == "24" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine,
                           !args.flags.contains("--no-fold-marks"));
  // Stays true unless TurnSheet is asked and the user gives up, so a card that needs no turning
  // passes the check below.
  bool turned = true;
  const bool printed = programs::RunPrint(
      [&] {
        // The callback stores the answer and also returns it: the return value tells the printing
        // whether to go on, and the stored one lets this function tell giving up apart from a
        // printer fault.
        printing::PrintFoldedCard(layout, front, inside, margin, [&] { return turned = TurnSheet(target.preview); });
      });
  if (!printed) return kExitFailed;  // the printer fault was reported as it happened
  // Giving up is not a printer fault, so RunPrint's result does not show it and it needs this
  // check of its own. The outside is already printed by then.
  if (!turned) {
    std::cerr << "zimbelo-print: given up after the outside\n";
    return kExitFailed;
  }
  std::cout << "Folded card " << (fold == "a5" ? "A5" : "A6") << " (" << pins << " pins, " << layout.sides
            << (layout.sides == 1 ? " side" : " sides") << ") printed to " << platform::PrintableText(target.printer) << "\n";
  return 0;
}

// Works in the same order as Klappkarte: values, target, output path, cards, print. What differs
// is that any number of cards up to the limit is taken and that the sheet margin goes through the
// host setup.
int Bogen(const content::ToolArgs& args) {
  std::string error;
  auto bad = [&](const std::string& why) {
    std::cerr << "zimbelo-print: bogen: " << platform::PrintableText(why) << "\nTry 'zimbelo-print --help'.\n";
    return kExitBadCommandLine;
  };
  if (args.plain.empty()) return bad("needs one card or more");
  // Tested before any card is opened, because all pictures of the run are held in memory together.
  if (args.plain.size() > programs::kMaxSheetCards) {
    return bad("at most " + std::to_string(programs::kMaxSheetCards) + " cards a run");
  }
  int per_sheet = 0;
  double sheet_margin = 0;
  std::string margin;
  const std::string pins = OptionValue(args, "--pins").value_or("9");
  // The default "4" goes through the same parser as a given value, so per_sheet is filled in
  // either way. The margins below are handled alike.
  if (!programs::PerSheet(OptionValue(args, "--per-sheet").value_or("4"), per_sheet)) {
    return bad("--per-sheet needs 1, 2 or 4");
  }
  if (!programs::SheetMargin(OptionValue(args, "--sheet-margin").value_or("5"), sheet_margin)) {
    return bad("--sheet-margin needs millimetres from 0 to 50");
  }
  if (pins != "9" && pins != "24") return bad("--pins needs 9 or 24");
  if (!programs::MarginBlanks(OptionValue(args, "--margin").value_or("0"), margin)) return bad("--margin needs a number");
  programs::PrintTarget target;
  if (!programs::UsePrintTarget("zimbelo-print", OptionValue(args, "--workdir"), OptionValue(args, "--printer"), target, error)) {
    return bad(error);
  }
  // A copy of the current setup is changed in one field and put back, so its other settings
  // survive. This has to happen before RunPrint, for the margin to count in this run.
  platform::HostSetup setup = platform::CurrentHostSetup();
  setup.sheet_margin_mm = sheet_margin;
  platform::UseHostSetup(setup);
  if (!programs::CheckOutputPath(platform::ParsePrinterTarget(target.printer), error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  // Made at full size first, so that cards[i] belongs to args.plain[i] and the sheets follow the
  // order of the command line. A card named twice takes two places.
  std::vector<printing::CardPicture> cards(args.plain.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // The first card that cannot be read ends the run, before anything is printed.
    if (const int status = ReadNamedCard(args.plain[i], target.workdir, cards[i]); status != 0) return status;
  }
  // Declared outside the callback because the summary needs the result after RunPrint has
  // returned.
  printing::SheetRun run;
  const bool printed = programs::RunPrint(
      [&] {
        run = printing::PrintPostcardSheets(
            cards, per_sheet, pins == "24" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine, margin,
            args.flags.contains("--cut-marks"));
      });
  if (!printed) return kExitFailed;  // the printer fault was reported as it happened
  std::cout << platform::PrintableText(programs::SheetsSummary(int(cards.size()), per_sheet, run, target.printer)) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the command is an empty string, which is reported further down as "no command
  // given".
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("zimbelo-print %s\n", ZIMBELO_VERSION);
    return 0;
  }
  // --help after a command word helps as well.
  for (int i = 2; i < argc && (command == "klappkarte" || command == "bogen"); ++i) {
    // Looked for before the options are parsed, so help appears even if the rest of the line is
    // wrong, as in "bogen --per-sheet 7 --help". After an unknown command the loop does not run,
    // and the command is reported instead.
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  std::string error;
  content::ToolArgs args;
  if (command == "bogen") {
    // Reading starts at argument 2, behind the command word. Each command has its own lists of
    // options, so --fold is refused for bogen and --per-sheet for klappkarte.
    if (!content::ParseToolArgs(argc, argv, 2,
                                {"--per-sheet", "--sheet-margin", "--pins", "--margin", "--printer", "--workdir"},
                                {"--cut-marks"}, args, error)) {
      std::cerr << "zimbelo-print: bogen: " << platform::PrintableText(error) << "\nTry 'zimbelo-print --help'.\n";
      return kExitBadCommandLine;
    }
    return Bogen(args);
  }
  if (command != "klappkarte") {
    // From here on the text in error decides: an unknown command and a failed parse both fill it,
    // and one block below reports either.
    error = command.empty() ? "no command given" : "unknown command '" + command + "'";
  } else if (!content::ParseToolArgs(argc, argv, 2, {"--fold", "--pins", "--margin", "--printer", "--workdir"},
                                     {"--no-fold-marks"}, args, error)) {
    error = command + ": " + error;
  }
  if (!error.empty()) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\nTry 'zimbelo-print --help'.\n";
    return kExitBadCommandLine;
  }
  // Serves --version after the command word klappkarte, which the loop above does not look for.
  if (args.help || args.version) {
    if (args.help) std::fputs(kUsage, stdout);
    else std::printf("zimbelo-print %s\n", ZIMBELO_VERSION);
    return platform::kExitDone;
  }
  // Reached with the command klappkarte and cleanly parsed options alone; every other case has
  // returned above.
  return Klappkarte(args);
}
