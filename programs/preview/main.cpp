// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-preview: reads the bytes of an ESC/P print run and writes what a
// 9-pin or 24-pin printer would put on paper: a PDF of all sheets at their
// true size and a PNG of each sheet.
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/printable.hpp"
#include "escp/model.hpp"
#include "platform/preview_files.hpp"
#include "escp/render.hpp"
#include "platform/exit_codes.hpp"
#include "programs/common/files.hpp"
#include "programs/common/options.hpp"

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

struct Options {
  escp::Setup setup;
  std::optional<bool> adjacent;
  escp::RenderOptions render;
  std::string input;
  std::string out;
  bool pdf = true;
  bool png = true;
  bool strip = false;
  bool help = false;
  bool version = false;
};

bool ParseDpi(const std::string& text, escp::RenderOptions& render) {
  const std::size_t cross = text.find('x');
  try {
    std::size_t used = 0;
    const int across = std::stoi(text.substr(0, cross), &used);
    if (used != (cross == std::string::npos ? text.size() : cross)) return false;
    int down = across;
    if (cross != std::string::npos) {
      const std::string rest = text.substr(cross + 1);
      down = std::stoi(rest, &used);
      if (used != rest.size()) return false;
    }
    if (!escp::ValidResolution(across) || !escp::ValidResolution(down)) return false;
    render.x_dpi = across;
    render.y_dpi = down;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The command line, read by the programs' one option reader.
bool Parse(int argc, char** argv, Options& o, std::string& error) {
  content::ToolArgs args;
  if (!content::ParseToolArgs(argc, argv, 1, {"--pins", "--printer", "--paper", "--dpi", "--dots", "--adjacent", "--out"},
                              {"--no-pdf", "--no-png", "--strip"}, args, error)) {
    return false;
  }
  o.help = args.help;
  o.version = args.version;
  // --printer 9|24 is the old spelling of --pins.
  for (const char* name : {"--printer", "--pins"}) {
    const auto value = content::OptionValue(args, name);
    if (!value) continue;
    if (*value != "9" && *value != "24") {
      error = std::string(name) + " needs 9 or 24";
      return false;
    }
    o.setup.model = *value == "24" ? escp::Model::Pins24 : escp::Model::Pins9;
  }
  if (const auto paper = content::OptionValue(args, "--paper")) {
    if (*paper == "a4") {
      o.setup.paper = escp::Paper::A4;
    } else if (*paper == "letter") {
      o.setup.paper = escp::Paper::Letter;
    } else if (*paper == "fanfold") {
      o.setup.paper = escp::Paper::Fanfold12;
    } else {
      error = "--paper needs a4, letter or fanfold";
      return false;
    }
  }
  if (const auto dpi = content::OptionValue(args, "--dpi"); dpi && !ParseDpi(*dpi, o.render)) {
    error = "--dpi needs N or NxM, each dividing 2160 (for example 360 or 120x72)";
    return false;
  }
  if (const auto dots = content::OptionValue(args, "--dots")) {
    if (*dots != "round" && *dots != "cell" && *dots != "square") {
      error = "--dots needs round, cell or square";
      return false;
    }
    o.render.shape = *dots == "cell"     ? escp::DotShape::Cell
                     : *dots == "square" ? escp::DotShape::Square
                                         : escp::DotShape::Round;
  }
  if (const auto adjacent = content::OptionValue(args, "--adjacent")) {
    if (*adjacent != "on" && *adjacent != "off") {
      error = "--adjacent needs on or off";
      return false;
    }
    o.adjacent = *adjacent == "on";
  }
  o.out = content::OptionValue(args, "--out").value_or("");
  o.pdf = !args.flags.contains("--no-pdf");
  o.png = !args.flags.contains("--no-png");
  o.strip = args.flags.contains("--strip");
  if (args.plain.size() > 1) {
    error = "only one FILE, please";
    return false;
  }
  if (!args.plain.empty()) o.input = args.plain.front();
  if (o.help || o.version) return true;
  if (o.input.empty()) {
    error = "no FILE given";
    return false;
  }
  if (o.out.empty()) {
    if (o.input == "-") {
      error = "reading standard input needs --out PREFIX";
      return false;
    }
    std::filesystem::path p = o.input;
    o.out = p.replace_extension().string();
  }
  return true;
}

// The most bytes a print run file is read to (a long banner is some tens
// of MB).
constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t(256) << 20;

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

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(argc, argv, o, error)) {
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
  const escp::Paper paper = o.setup.paper;
  o.setup = escp::DefaultSetup(o.setup.model, paper);
  if (o.adjacent) o.setup.adjacent_dot_rule = *o.adjacent;

  std::vector<std::uint8_t> bytes;
  if (!ReadInput(o.input, bytes, error)) {
    std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
    return 1;
  }
  const escp::Printout printout = escp::Interpret(bytes, o.setup);
  if (printout.pages.empty()) {
    std::cout << "nothing printed: no dot reached the paper\n";
    return 0;
  }
  std::vector<escp::Raster> rasters;
  for (const escp::Page& page : printout.pages) rasters.push_back(escp::RenderPage(printout, page, o.render));
  const escp::PreviewPages laid = escp::LayOutPreview(std::move(rasters), printout.sheet, o.strip);
  for (std::size_t p = 0; p < laid.pages.size() && o.png; ++p) {
    const std::string png = o.out + "-" + std::to_string(p + 1) + ".png";
    const escp::Raster& page = laid.pages[p];
    if (!platform::WriteSheetPng(page, o.render.x_dpi, o.render.y_dpi, png, error, laid.perforations[p])) {
      std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
      return 1;
    }
    if (o.strip && printout.sheet.continuous) {
      std::cout << png << ": " << printout.pages.size() << " sheets as one strip, ";
    } else {
      std::cout << png << ": sheet " << p + 1 << ", " << printout.pages[p].dots.size() << " dots, ";
    }
    std::cout << page.width << " x " << page.height << " pixels at " << o.render.x_dpi << " x " << o.render.y_dpi
              << " dpi\n";
  }
  if (o.pdf) {
    const std::string pdf = o.out + ".pdf";
    if (!platform::WriteSheetsPdf(laid.pages, laid.page_size, o.render.x_dpi, o.render.y_dpi, pdf, error,
                                  laid.perforations)) {
      std::cerr << "zimbelo-preview: " << platform::PrintableText(error) << "\n";
      return 1;
    }
    std::cout << pdf << ": " << printout.pages.size() << (printout.pages.size() == 1 ? " sheet\n" : " sheets\n");
  }
  return 0;
}
