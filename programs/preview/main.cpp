// zimbelo-preview: reads the bytes of an ESC/P print run and writes what a
// 9-pin or 24-pin printer would put on paper: a PDF of all sheets at their
// true size and a PNG of each sheet.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/printable.hpp"
#include "escp/model.hpp"
#include "platform/preview_files.hpp"
#include "escp/render.hpp"

namespace {


constexpr int kExitBadCommandLine = 2;

std::string Usage() {
  return "Usage: zimbelo-preview [OPTION]... FILE\n"
         "Shows what a dot-matrix printer makes of the ESC/P bytes in FILE ('-' for standard input):\n"
         "a PDF of all printed sheets at their true size and a PNG of each sheet.\n"
         "\n"
         "  --printer 9|24      a 9-pin (FX class, the default) or 24-pin (LQ class) printer\n"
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

bool Parse(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    const bool has_value = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
    if (has_value) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    auto take = [&]() {
      if (has_value) return true;
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    if (arg == "--printer") {
      if (!take()) return false;
      if (value != "9" && value != "24") {
        error = "--printer needs 9 or 24";
        return false;
      }
      o.setup.model = value == "24" ? escp::Model::Pins24 : escp::Model::Pins9;
    } else if (arg == "--paper") {
      if (!take()) return false;
      if (value == "a4") {
        o.setup.paper = escp::Paper::A4;
      } else if (value == "letter") {
        o.setup.paper = escp::Paper::Letter;
      } else if (value == "fanfold") {
        o.setup.paper = escp::Paper::Fanfold12;
      } else {
        error = "--paper needs a4, letter or fanfold";
        return false;
      }
    } else if (arg == "--dpi") {
      if (!take()) return false;
      if (!ParseDpi(value, o.render)) {
        error = "--dpi needs N or NxM, each dividing 2160 (for example 360 or 120x72)";
        return false;
      }
    } else if (arg == "--dots") {
      if (!take()) return false;
      if (value != "round" && value != "cell" && value != "square") {
        error = "--dots needs round, cell or square";
        return false;
      }
      o.render.shape = value == "cell"     ? escp::DotShape::Cell
                       : value == "square" ? escp::DotShape::Square
                                           : escp::DotShape::Round;
    } else if (arg == "--adjacent") {
      if (!take()) return false;
      if (value != "on" && value != "off") {
        error = "--adjacent needs on or off";
        return false;
      }
      o.adjacent = value == "on";
    } else if (arg == "--out") {
      if (!take()) return false;
      o.out = value;
    } else if (arg == "--no-pdf") {
      o.pdf = false;
    } else if (arg == "--no-png") {
      o.png = false;
    } else if (arg == "--strip") {
      o.strip = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option '" + arg + "'";
      return false;
    } else if (!o.input.empty()) {
      error = "only one FILE, please";
      return false;
    } else {
      o.input = arg;
    }
  }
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

bool ReadInput(const std::string& name, std::vector<std::uint8_t>& bytes) {
  if (name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!Parse(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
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
  if (!ReadInput(o.input, bytes)) {
    std::cerr << "zimbelo-preview: cannot read " << platform::PrintableText(o.input) << "\n";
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
