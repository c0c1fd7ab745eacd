// zimbelo-print: prints stored cards without the designer, through the
// same printer channel and targets.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/printable.hpp"
#include "programs/common/print_run.hpp"
#include "printing/folded_card.hpp"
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
    "  --printer TARGET   where the print goes (default preview:WORKDIR/druck): preview:DIR,\n"
    "                     file:PATH, device:PATH or cups:QUEUE, as for zimbelo --printer\n"
    "  --workdir DIR      the workspace (default $XDG_DATA_HOME/zimbelo or ~/.local/share/zimbelo)\n"
    "  --help, --version\n"
    "Exit status: 0 printed, 1 failed (the reason on standard error), 2 bad command line or card.\n";

constexpr std::uintmax_t kMaxCardFileBytes = 1u << 20;

bool ReadCardFile(const std::string& file, printing::CardPicture& card, std::string& error) {
  std::vector<std::uint8_t> bytes;
  content::Bitmap image;
  if (!content::ReadWholeFile(file, kMaxCardFileBytes, bytes, error)) return false;
  if (!content::ReadCard(bytes, image, error)) {
    error = file + ": " + error;
    return false;
  }
  card.width = content::kCardInkWidth;
  card.height = image.height;
  card.ink.assign(std::size_t(card.width) * std::size_t(card.height), 0);
  for (int y = 0; y < card.height; ++y) {
    for (int x = 0; x < card.width; ++x) {
      card.ink[std::size_t(y) * std::size_t(card.width) + std::size_t(x)] = image.At(content::kCardInkLeft + x, y);
    }
  }
  return true;
}

// Between the sides of an A5 card: on paper, the user turns the sheet.
bool TurnSheet(bool preview) {
  if (preview) return true;
  std::cerr << "zimbelo-print: the outside is printed. Turn the sheet over, put it in again with the same\n"
               "edge first, then press Enter (Ctrl+D gives up).\n";
  std::string line;
  return static_cast<bool>(std::getline(std::cin, line));
}

int Klappkarte(const content::ToolArgs& args) {
  std::string error;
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
  if (!programs::UsePrintTarget(OptionValue(args, "--workdir"), OptionValue(args, "--printer"), target, error)) {
    return bad(error);
  }
  if (!programs::CheckOutputPath(platform::ParsePrinterTarget(target.printer), error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  printing::CardPicture front, inside;
  if (!ReadCardFile(args.plain[0], front, error) || !ReadCardFile(args.plain[1], inside, error)) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitBadCommandLine;
  }
  const printing::FoldedCardLayout layout =
      printing::FoldedCard(fold == "a5" ? printing::Fold::A5 : printing::Fold::A6,
                           pins == "24" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine,
                           !args.flags.contains("--no-fold-marks"));
  bool turned = true;
  const bool printed = programs::RunPrint(
      [&] {
        printing::PrintFoldedCard(layout, front, inside, margin, [&] { return turned = TurnSheet(target.preview); });
      },
      error);
  if (!printed) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  if (!turned) {
    std::cerr << "zimbelo-print: given up after the outside\n";
    return kExitFailed;
  }
  std::cout << "Folded card " << (fold == "a5" ? "A5" : "A6") << " (" << pins << " pins, " << layout.sides
            << (layout.sides == 1 ? " side" : " sides") << ") printed to " << platform::PrintableText(target.printer) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("zimbelo-print %s\n", ZIMBELO_VERSION);
    return 0;
  }
  std::string error;
  content::ToolArgs args;
  if (command != "klappkarte") {
    error = command.empty() ? "no command given" : "unknown command '" + command + "'";
  } else if (!content::ParseToolArgs(argc, argv, 2, {"--fold", "--pins", "--margin", "--printer", "--workdir"},
                                     {"--no-fold-marks"}, args, error)) {
    error = command + ": " + error;
  }
  if (!error.empty()) {
    std::cerr << "zimbelo-print: " << platform::PrintableText(error) << "\nTry 'zimbelo-print --help'.\n";
    return kExitBadCommandLine;
  }
  return Klappkarte(args);
}
