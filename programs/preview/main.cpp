// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-preview: reads the bytes of an ESC/P print run and writes what a
// 9-pin or 24-pin printer would put on paper: a PDF of all sheets at their
// true size and a PNG of each sheet.
#include <filesystem>
#include <iostream>
#include <iterator>
#include <system_error>
#include <string>
#include <vector>

#include "escp/model.hpp"
#include "escp/render.hpp"
#include "platform/exit_codes.hpp"
#include "platform/preview_files.hpp"
#include "platform/printable.hpp"
#include "programs/common/files.hpp"
#include "programs/preview/preview_options.hpp"

namespace {

using platform::kExitBadCommandLine;

std::string Usage() {
  return "Usage: zimbelo-preview [OPTION]... FILE\n"
         "Shows what a dot-matrix printer makes of the ESC/P bytes in FILE ('-' for standard input):\n"
         "a PDF of all printed sheets at their true size and a PNG of each sheet.\n"
         "\n"
         "  --pins 9|24         a 9-pin (FX class, the default) or 24-pin (LQ class) printer\n"
         "                      (--printer 9|24 is the old spelling of it, still taken)\n"
         "  --paper PAPER       a4 (single sheets, the default), letter, or fanfold (12 inch)\n"
         "  --dpi N[xM]         resolution of the pictures, across and down (default 360);\n"
         "                      it must divide 2160: 60, 72, 90, 120, 180, 216, 240, 360, 720, ...\n"
         "  --dots round|cell|square\n"
         "                      dots round and of their real size (default), the one pixel\n"
         "                      each dot's centre falls in, or squares of the dot grid that\n"
         "                      join into crisp pixels (as zimbelo --look crisp prints)\n"
         "  --adjacent on|off   leave out a dot whose pin fired in the column before, in the\n"
         "                      densest bit-image modes (default: on for 24 pins, off for 9)\n"
         "  --out PREFIX        write PREFIX.pdf and PREFIX-1.png, PREFIX-2.png, ...\n"
         "                      (default: FILE without its extension)\n"
         "  --no-pdf            write no PDF\n"
         "  --no-png            write no PNG\n"
         "  --strip             fanfold paper as one long page (PREFIX-1.png and a PDF of one page)\n"
         "                      rather than a page a sheet; either way the perforations are marked\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n";
}

// The most bytes a print run file is read to (a long banner is some tens
// of MB).
constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t(256) << 20;

// Both ways in keep to the same bound. Exactly 268,435,456 bytes from standard input are still
// taken, and one byte more is refused with a reason. For a named file, the bound and the wording
// of the reason are left to ReadWholeFile.
bool ReadInput(const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) {
  if (name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxInputBytes) {
      error = "standard input: more than the " + std::to_string(kMaxInputBytes) + " bytes accepted";
      return false;
    }
    return true;
  }
  return content::ReadWholeFile(name, kMaxInputBytes, bytes, error);
}

// True when writing output would replace the file read (the same name,
// or another name of that file).
bool IsInput(const std::string& input, const std::string& output) {
  // With an error code passed, equivalent() answers false instead of throwing when a name cannot
  // be looked up. That is the ordinary case here, since the output usually does not exist yet.
  // Standard input has no name that an output could replace.
  std::error_code ec;
  return input != "-" && std::filesystem::equivalent(input, output, ec);
}

}  // namespace

// The run goes from options to bytes, from bytes to a Printout of pages with dots, from each page
// to a raster, and from the rasters to laid-out pages that go into the PNGs and the PDF. Each step
// that can fail reports on standard error and ends the run: 2 for the command line, 1 for reading
// or writing.
int main(int argc, char** argv) {
  preview::Options o;
  std::string error;
  if (!preview::Parse(argc, argv, o, error)) {
    std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\nTry 'zimbelo-preview --help'.\n";
    return kExitBadCommandLine;
  }
  if (o.help) {
    std::cout << Usage();
    return 0;
  }
  if (o.version) {
    std::cout << "zimbelo-preview " << ZIMBELO_VERSION << "\n";
    return 0;
  }
  // Parse sets just the model and the paper in o.setup. DefaultSetup then builds the whole setup
  // for that pair and replaces what was there, so any single setting changed by an option has to
  // be applied after this.
  const escp::Paper paper = o.setup.paper;
  o.setup = escp::DefaultSetup(o.setup.model, paper);
  // An empty optional means that --adjacent was not given, and the model's own default stands. An
  // explicit "off" is a value too and overrides the default of a 24-pin printer.
  if (o.adjacent) o.setup.adjacent_dot_rule = *o.adjacent;

  std::vector<std::uint8_t> bytes;
  if (!ReadInput(o.input, bytes, error)) {
    std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
    return 1;
  }
  const escp::Printout printout = escp::Interpret(bytes, o.setup);
  // A run that puts no dot on paper counts as success. No output file is made or touched.
  if (printout.pages.empty()) {
    std::cout << "nothing printed: no dot reached the paper\n";
    return 0;
  }
  std::vector<escp::Raster> rasters;
  for (const escp::Page& page : printout.pages) rasters.push_back(escp::RenderPage(printout, page, o.render));
  // The rasters are moved away here, so from now on sizes and pixels must be read from laid.pages.
  const escp::PreviewPages laid = escp::LayOutPreview(std::move(rasters), printout.sheet, o.strip);
  // The names are gathered in the order in which they are written, PNGs first and the PDF last.
  // Two pages with the prefix "run" give run-1.png, run-2.png, run.pdf. The loops below rely on
  // this order.
  std::vector<std::string> outputs;
  for (std::size_t p = 0; p < laid.pages.size() && o.png; ++p) outputs.push_back(o.out + "-" + std::to_string(p + 1) + ".png");
  if (o.pdf) outputs.push_back(o.out + ".pdf");
  // All names are tested before the first file is written, so a clash with the input leaves
  // nothing half done. For example, an input run.pdf without --out gives the prefix "run", and the
  // PDF would then replace the input.
  for (const std::string& name : outputs) {
    if (IsInput(o.input, name)) {
      std::cerr << "zimbelo-preview: " << platform::PrintableText(name)
                << " is the file read; nothing was written (name another --out)\n";
      return 1;
    }
  }
  for (std::size_t p = 0; p < laid.pages.size() && o.png; ++p) {
    // The index of the page is also the index of its name, because the PNG names were put in
    // first.
    const std::string& png = outputs[p];
    const escp::Raster& page = laid.pages[p];
    // A failure ends the run at this page. PNGs of earlier pages stay, and the PDF is not begun.
    if (!platform::WriteSheetPng(page, o.render.x_dpi, o.render.y_dpi, png, error, laid.perforations[p])) {
      std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
      return 1;
    }
    // A strip joins the sheets, so their number comes from printout.pages and not from the
    // laid-out pages. On single sheets --strip changes nothing in this message.
    if (o.strip && printout.sheet.continuous) {
      std::cout << platform::PrintableText(png) << ": " << printout.pages.size() << " sheets as one strip, ";
    } else {
      std::cout << platform::PrintableText(png) << ": sheet " << p + 1 << ", " << printout.pages[p].dots.size() << " dots, ";
    }
    std::cout << page.width << " x " << page.height << " pixels at " << o.render.x_dpi << " x " << o.render.y_dpi
              << " dpi\n";
  }
  if (o.pdf) {
    // The PDF name was added last, and under the same condition o.pdf, so back() cannot be a PNG
    // here.
    const std::string& pdf = outputs.back();
    if (!platform::WriteSheetsPdf(laid.pages, laid.page_size, o.render.x_dpi, o.render.y_dpi, pdf, error,
                                  laid.perforations)) {
      std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
      return 1;
    }
    std::cout << platform::PrintableText(pdf) << ": " << printout.pages.size() << (printout.pages.size() == 1 ? " sheet\n" : " sheets\n");
  }
  return 0;
}
