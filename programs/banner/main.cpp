// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-banner: a line of text as a banner of huge letters along
// continuous fanfold paper, through the designer's printer channel.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/printable.hpp"
#include "escp/model.hpp"
#include "platform/frontend.hpp"
#include "platform/workspace.hpp"
#include "printing/banner.hpp"
#include "programs/common/cp437.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/options.hpp"
#include "programs/common/print_run.hpp"

namespace {

namespace fs = std::filesystem;
using content::OptionValue;
using programs::kExitBadCommandLine;
using programs::kExitFailed;

const char* const kUsage =
    "Usage: zimbelo-banner TEXT [OPTION]...\n"
    "Prints TEXT (at most 2,000 characters) as a banner of huge letters along continuous fanfold\n"
    "paper on a 9-pin or 24-pin dot-matrix printer: the letters turned a quarter turn, as tall as\n"
    "the 8 inches the head reaches, the first letter first out of the printer. Tear it off at the\n"
    "perforation after the form feed and hold it with the start on the left.\n"
    "\n"
    "  --font FILE.fon      a lettering font (its .brt beside it; default: kond36x7.fon of the\n"
    "                       workspace's a/schrift/, the starter disk's bold condensed face)\n"
    "  --picture FILE.shp:N picture N (from 1, as zimbelo-convert contact-sheet numbers them)\n"
    "                       at both ends of the text\n"
    "  --frame              a line along both edges of the paper\n"
    "  --pins 9|24          the printer (default 9)\n"
    "  --strip              a preview shows the banner as one long page, not 12-inch sheets\n"
    "  --printer TARGET     where the print goes (default preview:WORKDIR/druck): preview:DIR,\n"
    "                       file:PATH, device:PATH, cups:QUEUE or pdf:FILE, as for zimbelo --printer\n"
    "  --workdir DIR        the workspace (default $XDG_DATA_HOME/zimbelo or ~/.local/share/zimbelo)\n"
    "  --help, --version\n"
    "Exit status: 0 printed, 1 failed (the reason on standard error: a font or picture file that\n"
    "cannot be used, a printer fault), 2 a bad command line.\n";

constexpr char kDefaultFont[] = "kond36x7.fon";
constexpr std::uintmax_t kMaxFontFileBytes = 1u << 20;
constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;

// The default font: in the workspace, else on the starter disk.
fs::path DefaultFont(const std::string& workdir) {
  // The error_code form of exists answers false where the other form would throw, so a folder that
  // cannot be looked into counts as one without the font and the search goes on.
  std::error_code ec;
  const fs::path in_workspace = fs::path(workdir) / "a" / "schrift" / kDefaultFont;
  if (fs::exists(in_workspace, ec)) return in_workspace;
  const fs::path starter = platform::FindStarterDisk();
  if (!starter.empty() && fs::exists(starter / "a" / "schrift" / kDefaultFont, ec)) {
    return starter / "a" / "schrift" / kDefaultFont;
  }
  // With the font in neither place the workspace path is still returned; reading it then fails
  // with a message that names the place where the font was looked for first.
  return in_workspace;
}

// A font's name carries its glyph size.
bool FontNamed(const fs::path& fon, int& height, int& row_bytes, std::string& error) {
  if (content::ParseFontBaseName(fon.stem().string(), height, row_bytes)) return true;
  error = "--font " + fon.string() + ": the name does not carry the glyph size (as in kond36x7.fon)";
  return false;
}

// Fills font only after both files are read and parsed, so a failure leaves it as it was and puts
// the reason in error.
bool ReadFont(const fs::path& fon, printing::BannerFont& font, std::string& error) {
  int height = 0, row_bytes = 0;
  if (!FontNamed(fon, height, row_bytes, error)) return false;
  fs::path brt = fon;
  // The widths file takes the case of the font's extension, which matters where file names are
  // case-sensitive: .FON looks for .BRT, any other spelling for .brt.
  brt.replace_extension(fon.extension() == ".FON" ? ".BRT" : ".brt");
  std::vector<std::uint8_t> records, widths;
  content::BitmapFont read;
  // The chain stops at its first failure, so error holds the message of that step alone.
  if (!content::ReadWholeFile(fon, kMaxFontFileBytes, records, error) ||
      !content::ReadWholeFile(brt, kMaxFontFileBytes, widths, error) ||
      !content::ReadFont(records, widths, height, row_bytes, read, error)) {
    // The file name goes in front only when the message names neither file; otherwise it would
    // appear twice.
    if (error.find(fon.string()) == std::string::npos && error.find(brt.string()) == std::string::npos) {
      error = fon.string() + ": " + error;
    }
    return false;
  }
  font.height = read.height;
  font.row_bytes = read.row_bytes;
  font.records = std::move(read.records);
  // The loop is bounded by the target's table, so read.widths must hold at least as many entries.
  for (std::size_t c = 0; c < font.widths.size(); ++c) font.widths[c] = read.widths[c];
  return true;
}

// --picture FILE.shp:N as the file and N.
bool PictureChoice(const std::string& choice, std::string& file, long& n) {
  // The last colon separates file and number, so a path may contain colons itself: "a:b.shp:3"
  // gives "a:b.shp" and 3.
  const std::size_t colon = choice.rfind(':');
  char* end = nullptr;
  n = colon == std::string::npos ? 0 : std::strtol(choice.c_str() + colon + 1, &end, 10);
  // The colon is tested first because end is still null without one. The other tests refuse an
  // empty number ("x.shp:"), trailing characters ("x.shp:3a") and anything below 1.
  if (colon == std::string::npos || end == choice.c_str() + colon + 1 || *end != '\0' || n < 1) return false;
  file = choice.substr(0, colon);
  return true;
}

// Expects n to be at least 1, as PictureChoice ensures; only the upper end is checked here, once
// the file shows how many pictures it holds. A number too large for strtol arrives as the largest
// long and is refused there too.
bool ReadPicture(const std::string& file, long n, printing::CardPicture& picture, std::string& error) {
  std::vector<std::uint8_t> bytes;
  std::vector<content::Bitmap> pictures;
  if (!content::ReadWholeFile(file, kMaxPictureFileBytes, bytes, error)) return false;
  if (!content::ReadPictures(bytes, pictures, error)) {
    error = file + ": " + error;
    return false;
  }
  if (std::size_t(n) > pictures.size()) {
    error = file + " holds " + std::to_string(pictures.size()) + " pictures, not " + std::to_string(n);
    return false;
  }
  const content::Bitmap& p = pictures[std::size_t(n - 1)];
  picture = printing::CardPicture{p.width, p.height, p.ink};
  return true;
}

}  // namespace

// Checks the command line first, then the output path, and only then reads the font and picture,
// plans the banner and prints it. A mistake in the options thus ends the program before any font
// or picture is opened.
int main(int argc, char** argv) {
  // Help and version as the first argument are answered before parsing, so faulty arguments after
  // them do no harm. In a later position they are handled through args, where help wins over
  // version.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("zimbelo-banner %s\n", ZIMBELO_VERSION);
    return 0;
  }
  // Prints the reason and returns the exit status, so that a caller can report and leave main in
  // one statement.
  auto bad = [](const std::string& why) {
    std::cerr << "zimbelo-banner: " << platform::PrintableText(why) << "\nTry 'zimbelo-banner --help'.\n";
    return kExitBadCommandLine;
  };
  content::ToolArgs args;
  std::string error;
  if (!content::ParseToolArgs(argc, argv, 1, {"--font", "--picture", "--pins", "--printer", "--workdir"},
                              {"--frame", "--strip"}, args, error)) {
    return bad(error);
  }
  if (args.help || args.version) {
    if (args.help) std::fputs(kUsage, stdout);
    else std::printf("zimbelo-banner %s\n", ZIMBELO_VERSION);
    return platform::kExitDone;
  }
  if (args.plain.size() != 1) return bad(args.plain.empty() ? "no TEXT given" : "one TEXT, please (quote it)");
  // Compared as text, so only the exact spellings 9 and 24 pass; "09" is refused.
  const std::string pins = OptionValue(args, "--pins").value_or("9");
  if (pins != "9" && pins != "24") return bad("--pins needs 9 or 24");
  int font_height = 0, font_row_bytes = 0;
  // Only the name is tested here, to make a bad one a command-line error (status 2) rather than a
  // failed run (status 1). The two sizes are dropped; ReadFont works them out again.
  if (const auto font = OptionValue(args, "--font"); font && !FontNamed(*font, font_height, font_row_bytes, error)) {
    return bad(error);
  }
  std::string picture_file;
  long picture_number = 0;
  const std::optional<std::string> picture_choice = OptionValue(args, "--picture");
  if (picture_choice && !PictureChoice(*picture_choice, picture_file, picture_number)) {
    return bad("--picture needs FILE.shp:N, N from 1");
  }
  programs::PrintTarget target;
  if (!programs::UsePrintTarget("zimbelo-banner", OptionValue(args, "--workdir"), OptionValue(args, "--printer"), target, error)) {
    return bad(error);
  }
  // Tested ahead of the font and the picture, so an unusable output path ends the run before that
  // work is done.
  if (!programs::CheckOutputPath(platform::ParsePrinterTarget(target.printer), error)) {
    std::cerr << "zimbelo-banner: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  // The current setup is fetched, altered and put back, which keeps its other settings. It has to
  // be in place before PrintBanner runs.
  platform::HostSetup setup = platform::CurrentHostSetup();
  setup.preview_strip = args.flags.contains("--strip");
  platform::UseHostSetup(setup);

  printing::BannerFont font;
  // DefaultFont needs the workdir that UsePrintTarget has filled in, so this cannot move above
  // that call. The argument of value_or is evaluated even when --font is given; its result is then
  // ignored.
  const fs::path font_file = OptionValue(args, "--font").value_or(DefaultFont(target.workdir).string());
  if (!ReadFont(font_file, font, error)) {
    std::cerr << "zimbelo-banner: " << platform::PrintableText(error) << "\n";
    return kExitFailed;
  }
  printing::BannerOptions options;
  options.pins = pins == "24" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine;
  options.frame = args.flags.contains("--frame");
  if (picture_choice) {
    printing::CardPicture picture;
    if (!ReadPicture(picture_file, picture_number, picture, error)) {
      std::cerr << "zimbelo-banner: " << platform::PrintableText(error) << "\n";
      return kExitFailed;
    }
    options.end_picture = std::move(picture);
  }
  int missing = 0;
  // The length is checked after conversion because code page 437 has one byte a character: an
  // umlaut takes two bytes in UTF-8 but counts once here.
  const std::string text = content::Utf8ToCp437(args.plain[0], missing);
  if (text.size() > printing::kMaxBannerCharacters) {
    std::cerr << "zimbelo-banner: the text has " << text.size() << " characters; a banner takes at most "
              << printing::kMaxBannerCharacters << "\n";
    return kExitBadCommandLine;
  }
  // Only a warning: the banner is still printed, with the question marks in it.
  if (missing > 0) std::cerr << "zimbelo-banner: " << missing << " characters outside code page 437 became '?'\n";
  const std::optional<printing::BannerPlan> banner = printing::PlanBanner(text, font, options);
  // An empty result means there is nothing to print, and it counts as a bad command line, not as a
  // printer failure.
  if (!banner) {
    std::cerr << "zimbelo-banner: no letter of the text has ink in " << platform::PrintableText(font_file.string()) << "\n";
    return kExitBadCommandLine;
  }
  // A printer fault is reported as it happens.
  if (!programs::RunPrint([&] { printing::PrintBanner(*banner); })) return kExitFailed;
  // The plan's rows run along the paper, so dividing by the rows per inch gives the banner's
  // length.
  const double inches = double(banner->rows) / banner->layout.grid.row_dpi;
  // Adding 11.999 before the division rounds up to whole sheets: 12.5 inches give 24.499 / 12, so
  // 2, while exactly 12 inches give 23.999 / 12, so 1.
  std::printf("Banner of %zu characters, %.1f inches long (%d sheets of 12 inches), printed to %s\n", text.size(),
              inches, int((inches + 11.999) / 12), platform::PrintableText(target.printer).c_str());
  return 0;
}
