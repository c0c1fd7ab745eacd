// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-serie: prints a stored postcard once for every address of an
// address book (CSV or vCard), each card lettered with the sender and one
// recipient by the designer's own labelling, all cards as one print run.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cards/address_book.hpp"
#include "cards/cards.hpp"
#include "cards/series.hpp"
#include "config/config.hpp"
#include "platform/headless.hpp"
#include "platform/host_files.hpp"
#include "platform/platform.hpp"
#include "platform/printable.hpp"
#include "platform/printer_channel.hpp"
#include "platform/workspace.hpp"
#include "printing/dot_grid.hpp"
#include "escp/writers.hpp"
#include "printing/postcard_sheet.hpp"
#include "printing/printing.hpp"
#include "programs/common/card_lookup.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/print_run.hpp"
#include "programs/serie/serie_options.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"

namespace {

namespace fs = std::filesystem;

using programs::kExitBadCommandLine;
using programs::kExitFailed;
// The drive through which the card is read.
constexpr char kCardDrive = 'Z';

std::string Usage() {
  return "Usage: zimbelo-serie CARD.eps --addresses FILE [OPTION]...\n"
         "Prints the postcard CARD.eps (a stored card whose name begins with P-) once for every\n"
         "address of an address book, lettered with the sender and the recipient as the\n"
         "designer letters a postcard; all cards go out as one print run. A card named without\n"
         "a folder is looked for in the current folder, then among the workspace's cards (its\n"
         "card path, as F4 lists them; NAME or NAME.eps, letter case aside).\n"
         "\n"
         "  --addresses FILE    the address book: CSV (comma or semicolon, UTF-8, Windows-1252 or\n"
         "                      UTF-16, a header row) or vCard (.vcf, one or many cards); at most\n"
         "                      16 MB and 100,000 addresses, a field at most 1,000 bytes\n"
         "  --columns MAP       which CSV columns hold the fields, as FIELD=COLUMN,... with the\n"
         "                      fields name, vorname, nachname, zusatz, strasse, hausnummer, plz,\n"
         "                      ort and a column's header or number (1 for the first)\n"
         "  --sender FILE       the sender: lines \"Vorwahl: ...\", \"Telefon: ...\", \"Zeile 1: ...\",\n"
         "                      \"Zeile 2: ...\", \"Zeile 3: ...\", \"PLZ: ...\", \"Ort: ...\"\n"
         "  --sender-from-card  the card carries its sender already\n"
         "  --layout L          9:F1, 9:F2, 9:F3, 24:F1 ... 24:F5: the entry of the designer's\n"
         "                      print menu for 9 or 24 pins (default: 9:F3, or 24:F2 when the\n"
         "                      workspace's printer type is LQ)\n"
         "  --margin N          blanks in front of every printed line (default 0)\n"
         "  --per-sheet N       1, 2 or 4 postcards on each A4 sheet, with thin cut lines between\n"
         "                      them, for ordinary printers (pdf:, the preview, a PDF print queue);\n"
         "                      a dot-matrix printer takes 2 at most (its head reaches 8 inches);\n"
         "                      at most 400 cards a run\n"
         "  --sheet-margin MM   the edge a pdf: or preview sheet keeps free (default 5; a print\n"
         "                      queue's own margins count for it)\n"
         "  --no-cut-marks      sheets without the cut lines\n"
         "  --printer TARGET    preview:DIR, file:PATH, device:PATH, cups:QUEUE or pdf:FILE, as for\n"
         "                      zimbelo\n"
         "                      (default preview:WORKDIR/druck)\n"
         "  --only LIST         only these rows of the CSV book or cards of the vCard book, as\n"
         "                      numbers and ranges: 2,5-9\n"
         "  --skip-bad          print the good addresses when some have problems\n"
         "  --dry-run           check only, and write each lettered card as BOOK-N.png beside\n"
         "                      the book\n"
         "  --workdir DIR       the designer's workspace (default: $XDG_DATA_HOME/zimbelo or\n"
         "                      ~/.local/share/zimbelo)\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "Exit status: 0 every card printed; 1 some skipped, a card, book or sender file that cannot\n"
         "be used, or printing failed (the message says what reached the printer); 2 a bad command\n"
         "line.\n";
}

// Card, book and sender files: at most an address book's bound.
bool ReadHostFile(const fs::path& file, std::string& bytes, std::string& error) {
  // The file is read as bytes and copied into a string, the form the readers of the book and the
  // sender take. A file over the bound fails with the reason in error and leaves bytes unchanged.
  std::vector<std::uint8_t> read;
  if (!content::ReadWholeFile(file, cards::kMaxBookBytes, read, error)) return false;
  bytes.assign(read.begin(), read.end());
  return true;
}

// One line on standard error, cleaned of control characters: names and
// fields come from files and the command line.
void Say(const std::string& line) { std::cerr << "zimbelo-serie: " << platform::PrintableText(line) << "\n"; }
// What a run did, on standard output as every program says it.
void Summary(const std::string& line) { std::cout << platform::PrintableText(line) << "\n"; }

// ---------------------------------------------------------------- printer faults

bool g_ask = false;  // standard input is a terminal: printer faults may be mended and repeated

// The fault was reported as the designer reports it (ReportFailuresAs);
// at a terminal a printer fault may be mended and the step repeated.
platform::Outcome SeriesErrorHandler(platform::ErrorCode code) {
  // These three codes are faults a user can mend at the printer. Any other code abandons the step
  // without a question.
  const bool printer = code == platform::ErrorCode::PrinterTimeout || code == platform::ErrorCode::PaperOut ||
                       code == platform::ErrorCode::DeviceIo;
  // Without a terminal nobody can answer, so the step is given up rather than a piped input being
  // read as answers.
  if (!printer || !g_ask) return platform::Outcome::Abandon;
  // Asks again until the answer is j or n in either case; an empty line or any other word repeats
  // the question.
  for (;;) {
    std::cerr << "Fertig ? j/n " << std::flush;
    std::string answer;
    // At the end of the input no answer can come any more, and without this way out the loop would
    // never end.
    if (!std::getline(std::cin, answer)) return platform::Outcome::Abandon;
    if (answer == "j" || answer == "J") return platform::Outcome::Repeat;
    if (answer == "n" || answer == "N") return platform::Outcome::Abandon;
  }
}

// ---------------------------------------------------------------- the cards

// The lettered card as the postcard is seen: turned a quarter turn, each
// page pixel 3 x 2 so that the card keeps its shape.
bool WriteCardPng(const fs::path& file, std::string& error) {
  // No card is passed in: the picture is read from what PutCardFile and DrawAddressBlock have just
  // drawn, so this must be called after them and before the next card is put.
  const printing::CardPicture card = printing::ReadCard(printing::Turn::QuarterTurn);
  // A card of 100 by 50 pixels becomes a raster of 300 by 100.
  escp::Raster raster = escp::BlankRaster(card.width * 3, card.height * 2);
  for (int v = 0; v < card.height; ++v) {
    for (int u = 0; u < card.width; ++u) {
      // The raster starts blank, so just the inked pixels are painted.
      if (!card.At(u, v)) continue;
      for (int dy = 0; dy < 2; ++dy) {
        // Pixel (2, 1) of the card fills columns 6 to 8 and rows 2 to 3.
        for (int dx = 0; dx < 3; ++dx) raster.Set(u * 3 + dx, v * 2 + dy);
      }
    }
  }
  std::vector<std::uint8_t> image;
  // The image is complete in memory before the file is replaced, so a failure while encoding
  // leaves an older PNG of that name alone.
  if (!escp::PngImage(raster, 96, 96, image, error)) return false;
  std::string reason;
  if (platform::ReplaceHostFile(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
                                &reason) != 0) {
    error = "cannot write " + file.string() + ": " + reason;
    return false;
  }
  return true;
}

// The word used for an entry's number in messages: vCards are counted as cards, and every other
// kind of book by rows.
std::string NumberWord(const std::string& kind) { return kind == "vCard" ? "card" : "row"; }

// A file that is missing, is not a regular file or cannot be measured counts as 0 bytes. The last
// test is needed because file_size returns the largest possible number on an error.
std::uintmax_t SizeOf(const std::string& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
  return ec ? 0 : size;
}

// What a run that failed left at its target. Previews and PDFs are written
// at the run's end and print jobs cancelled, so nothing of them stays; a
// file holds the pieces it took whole, which may end inside a card; a
// device or pipe took the cards sent before the one that failed.
struct Sent {
  std::vector<int> numbers;          // the rows or vCards of the cards sent whole
  // For a file target, one entry is added together with each entry of numbers, so ends[i] belongs
  // to numbers[i]. For other targets it stays empty.
  std::vector<std::uintmax_t> ends;  // file: its size after each of them
  std::uintmax_t start = 0;          // file: its size before the run
  int current = 0;                   // the card being sent when it failed
};

// Turns the records of a failed run into a sentence about what is at the target. For a file, the
// size found now is compared with the recorded ends; for a device, the list of cards sent has to
// do.
std::string WhatReached(const platform::PrinterTarget& target, const Sent& sent, const std::string& word) {
  using platform::PrinterKind;
  // Describes the first n cards of the run and names the entry of the last of them, for example "3
  // whole cards (the last for row 7)". The case 0 must be split off, because the list is read at n
  // - 1.
  const auto last = [&](std::size_t n) {
    return n == 0 ? std::string("no whole card")
                  : std::to_string(n) + (n == 1 ? " whole card" : " whole cards") + " (the last for " + word + " " +
                        std::to_string(sent.numbers[n - 1]) + ")";
  };
  switch (target.kind) {
    case PrinterKind::Preview:
    case PrinterKind::Pdf: return "nothing was written to " + target.name;
    case PrinterKind::Queue: return "the print job was cancelled: nothing of it prints";
    default: break;
  }
  std::error_code ec;
  // A file: target can also name something without a size of its own, such as a named pipe. That
  // is described like a device, further down.
  if (target.kind == PrinterKind::File && fs::is_regular_file(target.name, ec)) {
    const std::uintmax_t now = SizeOf(target.name);
    // Counts the cards whose recorded end lies within the file as it is now. With ends at 1000 and
    // 2000 and a size of 2300, two cards are whole and 300 bytes belong to the next one.
    std::size_t whole = 0;
    while (whole < sent.ends.size() && sent.ends[whole] <= now) ++whole;
    // If no card is whole, the size before the run is the base, so older content is not taken for
    // part of this run: a start of 500 and a size of 620 leave 120 bytes.
    const std::uintmax_t whole_end = whole == 0 ? sent.start : sent.ends[whole - 1];
    std::string text = target.name + " holds " + last(whole) + " of this run";
    if (now > whole_end) {
      // Normally the cut card is the one being sent. If the file is shorter than was recorded, it
      // is instead the first recorded card that no longer fits.
      const int cut = whole < sent.numbers.size() ? sent.numbers[whole] : sent.current;
      text += " and the first " + std::to_string(now - whole_end) + " bytes of the card for " + word + " " +
              std::to_string(cut) + ", cut off";
    }
    return text;
  }
  std::string text = last(sent.numbers.size()) + " had been sent to " + target.name;
  // A current of 0 means that the failure came between cards or after the last one, so there is no
  // card to name.
  if (sent.current != 0) text += "; the card for " + word + " " + std::to_string(sent.current) + " was being sent";
  return text;
}

}  // namespace

// The run has three parts. The command line, card, book and sender are checked; then the
// workspace, error handler, configuration and layout are set up; then every address is lettered on
// a fresh copy of the card and printed, collected for sheets or written as a PNG. The order
// matters, because the checks are meant to stop a run before anything reaches the printer.
int main(int argc, char** argv) {
  serie::Options o;
  std::string error;
  if (!serie::ParseArgs(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
    std::cerr << "zimbelo-serie: " << platform::PrintableText(error) << "\nTry 'zimbelo-serie --help'.\n";
    return kExitBadCommandLine;
  }
  if (o.help) {
    std::cout << Usage();
    return 0;
  }
  if (o.version) {
    std::cout << "zimbelo-serie " << ZIMBELO_VERSION << "\n";
    return 0;
  }

  // --- the command line's values
  serie::Ranges only;
  // An empty list of ranges means no choice was made, and every address is taken.
  if (!o.only.empty() && !serie::ParseOnly(o.only, only)) {
    Say("--only " + o.only + ": expected numbers and ranges such as 2,5-9");
    return kExitBadCommandLine;
  }
  std::string margin;
  if (!programs::MarginBlanks(o.margin, margin)) {
    Say("--margin " + o.margin + ": expected a number of blanks, 0 or more");
    return kExitBadCommandLine;
  }
  // Stays 0 without --per-sheet. That value selects printing card by card through the layout; 1, 2
  // or 4 selects collecting the cards for sheets.
  int per_sheet = 0;
  if (!o.per_sheet.empty() && !programs::PerSheet(o.per_sheet, per_sheet)) {
    Say("--per-sheet " + o.per_sheet + ": expected 1, 2 or 4");
    return kExitBadCommandLine;
  }
  double sheet_margin = 0;
  if (!programs::SheetMargin(o.sheet_margin, sheet_margin)) {
    Say("--sheet-margin " + o.sheet_margin + ": expected millimetres from 0 to 50");
    return kExitBadCommandLine;
  }
  cards::ColumnMap columns;
  if (!o.columns.empty() && !cards::ParseColumnMap(o.columns, columns, error)) {
    Say(error);
    return kExitBadCommandLine;
  }
  // The real default target needs the workspace, which is not known yet, so a preview target is
  // tested in its place when --printer is missing. The message reads *o.printer, which is there
  // whenever this test fails.
  if (platform::ParsePrinterTarget(o.printer.value_or("preview:x")).kind == platform::PrinterKind::None) {
    Say("--printer " + *o.printer + ": expected preview:DIR, file:PATH, device:PATH, cups:QUEUE or pdf:FILE");
    return kExitBadCommandLine;
  }
  std::error_code ec;
  // A folder that is not there yet becomes a new workspace below.
  if (o.workdir && fs::exists(*o.workdir, ec) && !fs::is_directory(*o.workdir, ec)) {
    Say("--workdir " + *o.workdir + " is not a folder");
    return kExitBadCommandLine;
  }

  // --- the card: a bare name in the current folder or among the
  // workspace's cards; named as the designer names it (code page 437), a
  // postcard, a whole stored card
  fs::path card_file;
  if (!programs::FindCard(o.card, o.workdir, card_file, error)) {
    Say(error);
    return kExitFailed;
  }
  // The card is opened later under this DOS name on a drive of its own, so a name that cannot be
  // converted has to stop the run here.
  const std::optional<std::string> card_name = platform::HostNameToDos(card_file.filename().string());
  if (!card_name) {
    Say(o.card + ": the designer cannot name this file (its name is not UTF-8 or holds a character that code "
                 "page 437 lacks)");
    return kExitFailed;
  }
  // Everything before the first dot: "P-ROSE.EPS" gives "P-ROSE". A name without a dot is taken
  // whole.
  const std::string card_stem = card_name->substr(0, card_name->find('.'));
  // At least one character must follow the P-, hence the lower bound of 3. "P-ROSE" passes with 6
  // characters and "P-WINTER1" fails with 9. Searching backwards from position 0 makes rfind a
  // test of the beginning.
  if (card_stem.size() < 3 || card_stem.size() > 8 || (card_stem.rfind("P-", 0) != 0 && card_stem.rfind("p-", 0) != 0)) {
    Say(o.card + " is not a stored postcard: its name must begin with P- and have at most 8 characters");
    return kExitFailed;
  }
  std::string card_bytes;
  if (!ReadHostFile(card_file, card_bytes, error)) {
    Say(error);
    return kExitFailed;
  }
  {
    content::Bitmap image;
    const std::vector<std::uint8_t> bytes(card_bytes.begin(), card_bytes.end());
    // Decoded as a check and then dropped: PutCardFile fetches the card again by name for each
    // address. A damaged card is thus refused with a clear reason before the run.
    if (!content::ReadCard(bytes, image, error)) {
      Say(o.card + ": " + error);
      return kExitFailed;
    }
  }

  // --- the book and the sender, checked before anything is printed
  std::string book_bytes;
  if (!ReadHostFile(o.addresses, book_bytes, error)) {
    Say(error);
    return kExitFailed;
  }
  const cards::AddressBook book = cards::ReadAddressBook(book_bytes, columns);
  const std::string word = NumberWord(book.kind);
  // Notes and problems of the book are all reported, but do not end the run by themselves. Whether
  // it can go on is decided below, by the book's kind and by the addresses left.
  for (const cards::BookProblem& n : book.notes) Say(o.addresses + ": " + n.text);
  for (const cards::BookProblem& p : book.problems) {
    // A number of 0 marks a problem that belongs to no single entry, so no row or card is named.
    Say(o.addresses + (p.number ? ": " + word + " " + std::to_string(p.number) : "") + ": " + p.text);
  }
  // An empty kind means the bytes could not be used as a book, and the reasons have just been
  // given.
  if (book.kind.empty()) return kExitFailed;

  cards::SenderAnswers sender;
  if (!o.sender.empty()) {
    std::string sender_bytes;
    if (!ReadHostFile(o.sender, sender_bytes, error)) {
      Say(error);
      return kExitFailed;
    }
    const cards::SenderFile file = cards::ReadSenderFile(sender_bytes);
    for (const std::string& n : file.notes) Say(o.sender + ": " + n);
    for (const std::string& p : file.problems) Say(o.sender + ": " + p);
    // The sender goes on every card, so unlike a bad address it cannot be skipped: a problem here
    // stops the run even with --skip-bad or --dry-run.
    if (!file.problems.empty()) {
      Say("the sender has problems; nothing printed");
      return kExitFailed;
    }
    sender = file.answers;
  }

  std::vector<cards::SeriesCard> series;
  int bad = 0;
  for (const cards::BookAddress& address : book.addresses) {
    // The choice goes by the entry's number in the book, not by its place in the list, and the
    // cards keep the book's order however --only lists them.
    if (!only.empty() && !serie::InRanges(only, address.number)) continue;
    cards::SeriesCard card = cards::SeriesCardFor(address);
    const std::string where = o.addresses + ": " + word + " " + std::to_string(card.number) + ": ";
    for (const std::string& n : card.notes) Say(where + n);
    for (const std::string& p : card.problems) Say(where + p);
    // Counts cards, not problems: an address with two problems adds one. Bad cards stay in the
    // series, so series.size() minus bad is the number that can be printed.
    if (!card.problems.empty()) ++bad;
    series.push_back(std::move(card));
  }
  if (series.empty()) {
    Say(o.addresses + ": no address " + (only.empty() ? "in the book" : "chosen by --only"));
    return kExitFailed;
  }
  // A dry run goes on in spite of bad addresses, since showing them is its purpose.
  if (bad > 0 && !o.skip_bad && !o.dry_run) {
    Say(std::to_string(bad) + " of " + std::to_string(series.size()) +
        " addresses have problems; nothing printed (--skip-bad prints the others)");
    return kExitFailed;
  }

  // --- the workspace the designer would use
  fs::path workdir;
  if (!platform::FindWorkspace(o.workdir ? std::optional<fs::path>(*o.workdir) : std::nullopt, workdir, error)) {
    Say(error);
    return kExitFailed;
  }
  programs::ReportFailuresAs("zimbelo-serie", workdir.string());
  platform::HostSetup setup;
  setup.workdir = workdir;
  // The card's folder becomes the drive Z, under which the designer's code opens the card. The
  // path is made absolute first because a bare "P-ROSE.eps" has an empty parent path.
  setup.drives[kCardDrive] = fs::absolute(card_file, ec).parent_path();
  setup.printer = o.printer.value_or("preview:" + (workdir / "druck").string());
  setup.sheet_margin_mm = sheet_margin;
  const platform::PrinterTarget target = platform::ParsePrinterTarget(setup.printer);
  // The target is tested before the setup is put to use and before the first card is drawn.
  if (!programs::CheckOutputPath(target, error)) {
    Say(error);
    return kExitFailed;
  }
  // The setup must be in place before LoadConfig reads the workspace, and the error handler before
  // anything that may fail, so that a failure arrives as the AbandonFunction caught below.
  platform::UseHostSetup(setup);
  platform::UseFrontend(platform::HeadlessFrontend(false));
  g_ask = isatty(STDIN_FILENO) != 0;
  platform::InstallErrorHandler(SeriesErrorHandler);
  try {
    platform::SelectGraphicsPage();
    screen::CreateSharedArrays();
    config::LoadConfig();
  } catch (const platform::AbandonFunction&) {
    Say("cannot read the workspace's config.zmb in " + workdir.string());
    return kExitFailed;
  }

  // --- the layout
  platform::PrinterPins pins =
      screen::ConfigEntry(screen::kPrinterType) == "LQ" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine;
  // The defaults are 9:F3 and 24:F2. The pins come from the workspace's printer type, and --layout
  // may replace both.
  int key = pins == platform::PrinterPins::Nine ? 3 : 2;
  if (!o.layout.empty()) {
    // "24:F5" splits into the pins "24" and the key "5". Without ":F" the whole text counts as the
    // pins and the key stays empty.
    const std::size_t colon = o.layout.find(":F");
    const std::string pin_text = o.layout.substr(0, colon);
    const std::string key_text = colon == std::string::npos ? "" : o.layout.substr(colon + 2);
    pins = pin_text == "24" ? platform::PrinterPins::TwentyFour : platform::PrinterPins::Nine;
    // Anything but a single digit from 1 to 9 becomes 0.
    key = key_text.size() == 1 && key_text[0] >= '1' && key_text[0] <= '9' ? key_text[0] - '0' : 0;
    // The pin text is tested again because the line that sets pins treats everything but "24" as 9
    // pins, so "12:F1" would otherwise pass as 9:F1.
    if ((pin_text != "9" && pin_text != "24") || !printing::MenuLayout(pins, key)) {
      Say("--layout " + o.layout + ": expected 9:F1 to 9:F3 or 24:F1 to 24:F5");
      return kExitBadCommandLine;
    }
  }
  const printing::LayoutFn layout = printing::MenuLayout(pins, key);
  // For example Z:\P-ROSE.EPS, in the folder that the setup above gave to this drive.
  const std::string card_dos = std::string(1, kCardDrive) + ":\\" + *card_name;

  // --- the cards
  const fs::path book_path = o.addresses;
  int printed = 0, skipped = 0;
  bool failed = false;
  Sent sent;
  const bool to_file = target.kind == platform::PrinterKind::File;
  // Must be taken before the first card is sent, since WhatReached measures from here.
  sent.start = to_file ? SizeOf(target.name) : 0;
  std::vector<printing::CardPicture> on_sheets;  // --per-sheet: the lettered cards, printed at the end
  const std::size_t to_print = series.size() - std::size_t(bad);
  // Refused before the first card is lettered, because sheets are printed from pictures that are
  // all held until the loop ends. Cards with problems do not count, and a dry run prints no
  // sheets.
  if (per_sheet > 0 && !o.dry_run && to_print > programs::kMaxSheetCards) {
    Say(std::to_string(to_print) + " cards are more than the " + std::to_string(programs::kMaxSheetCards) +
        " a run of sheets holds; print them in parts with --only");
    return kExitBadCommandLine;
  }
  printing::SheetRun sheets;
  try {
    // Opens the one print run that all cards share. It is closed by EndSeries after the loop or by
    // AbandonSeries on a failure; sheets and dry runs do not open it.
    if (!o.dry_run && per_sheet == 0) printing::BeginSeries(pins);
    for (std::size_t i = 0; i < series.size(); ++i) {
      const cards::SeriesCard& card = series[i];
      // Reached with --skip-bad, since otherwise bad addresses have ended the run above. A dry run
      // letters these cards too.
      if (!card.problems.empty() && !o.dry_run) {
        ++skipped;
        continue;
      }
      // Set before any step that may fail, and cleared once the card is recorded as sent, so that
      // a failure can be tied to its card.
      sent.current = card.number;
      // The card is put afresh for every address; otherwise the lettering of the recipient before
      // would still be there. The blocks are drawn over it, so this comes first.
      cards::PutCardFile(card_dos);
      if (!o.sender_from_card) cards::DrawAddressBlock(cards::AddressBlock::Sender, sender);
      cards::DrawAddressBlock(cards::AddressBlock::Recipient, card.answers);
      if (o.dry_run) {
        // The number is the entry's own in the book: row 5 of friends.csv gives friends-5.png in
        // the same folder.
        const fs::path png = book_path.parent_path() /
                             (book_path.stem().string() + "-" + std::to_string(card.number) + ".png");
        if (!WriteCardPng(png, error)) {
          Say(error);
          failed = true;
          break;
        }
        continue;
      }
      if (per_sheet > 0) {
        // Takes a copy of the lettered card, because the next address draws over the page. Here
        // printed counts cards collected; the paper follows after the loop.
        on_sheets.push_back(printing::ReadCard(printing::Turn::Upright));
        ++printed;
        continue;
      }
      // The frame's columns beside the card are not printed.
      screen::DrawCardFrame(0);
      // A printer fault that is given up leaves this call by an exception, so the records below
      // are reached for cards that went out whole.
      layout(margin);
      ++printed;
      sent.numbers.push_back(card.number);
      // Measured right after the card, this is the end that WhatReached later compares with the
      // file.
      if (to_file) sent.ends.push_back(SizeOf(target.name));
      sent.current = 0;
      // The carriage return rewrites one line on a terminal. In a redirected log it would just
      // pile up, so it is left out there.
      if (isatty(STDERR_FILENO)) {
        std::cerr << "\rzimbelo-serie: card " << printed << " of " << series.size() - std::size_t(bad) << std::flush;
      }
    }
    // Stays inside the try, because closing the run may still fail at the printer. By then every
    // card is recorded and none is current.
    if (!o.dry_run && !failed && per_sheet == 0) printing::EndSeries();
    if (!o.dry_run && !failed && per_sheet > 0) {
      sheets = printing::PrintPostcardSheets(on_sheets, per_sheet, pins, margin, !o.no_cut_marks);
    }
  } catch (const platform::AbandonFunction&) {
    // Gives up the shared run, so that a queue or preview does not receive part of it as if it
    // were complete.
    printing::AbandonSeries();
    failed = true;
  }
  if (isatty(STDERR_FILENO) && printed > 0) std::cerr << "\n";
  // Files are closed before WhatReached measures the target below.
  platform::CloseAllFiles();

  if (o.dry_run) {
    if (failed) return kExitFailed;
    Summary(std::to_string(series.size() - std::size_t(bad)) + " of " + std::to_string(series.size()) +
            " addresses can be printed; the lettered cards are " + book_path.stem().string() + "-N.png beside the book");
    // Bad addresses give status 1 in a dry run as well, so a script can use it as a check of the
    // book.
    return bad > 0 ? kExitFailed : 0;
  }
  // For sheets, no card is recorded as sent, so WhatReached would have nothing to go by and the
  // message stays general.
  if (failed && per_sheet > 0) {
    Say("printing failed and the run of sheets was given up; it may not have printed");
    return kExitFailed;
  }
  if (failed) {
    Say("printing failed and the run was given up: " + WhatReached(target, sent, word));
    return kExitFailed;
  }
  if (per_sheet > 0) {
    Summary(programs::SheetsSummary(printed, per_sheet, sheets, setup.printer) +
            (skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : ""));
    return skipped > 0 ? kExitFailed : 0;
  }
  Summary(std::to_string(printed) + " cards printed to " + setup.printer +
          (skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : ""));
  // Skipped addresses make the status 1 although the others were printed, so that a caller notices
  // an incomplete run.
  return skipped > 0 ? kExitFailed : 0;
}
