// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-preview's command line, read by the programs' one option reader.
#include "programs/preview/preview_options.hpp"

#include <charconv>
#include <filesystem>
#include <string_view>

#include "programs/common/options.hpp"

namespace preview {
namespace {

// A number of digits alone: no sign, no blanks, nothing after it.
bool Digits(std::string_view text, int& value) {
  // from_chars alone would take a minus sign and would stop quietly at the first character that is
  // no digit. This test refuses both beforehand, and empty text as well.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // What is left to fail is the range: digits such as 99999999999 do not fit an int, and ec
  // reports it.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDpi(std::string_view text, escp::RenderOptions& render) {
  // Without an "x", cross is npos, substr takes the whole text, and the one number serves both
  // ways: "360" gives 360 by 360. "120x72" gives 120 across and 72 down. "120x" and "120x72x2" are
  // refused, since what follows the first "x" must be digits alone.
  const std::size_t cross = text.find('x');
  int across = 0;
  if (!Digits(text.substr(0, cross), across)) return false;
  int down = across;
  if (cross != std::string_view::npos && !Digits(text.substr(cross + 1), down)) return false;
  if (!escp::ValidResolution(across) || !escp::ValidResolution(down)) return false;
  // The result is stored after both numbers have passed, so a refused text leaves render as it
  // was.
  render.x_dpi = across;
  render.y_dpi = down;
  return true;
}

}  // namespace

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
    // Both spellings are checked, and --pins comes second in the list, so it wins when both are
    // given. With neither, the model stays as Options sets it up.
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
    // Stays empty when the option is missing, which main tells apart from "off".
    o.adjacent = *adjacent == "on";
  }
  // Empty means no --out for now; a prefix is made from the file name further down.
  o.out = content::OptionValue(args, "--out").value_or("");
  o.pdf = !args.flags.contains("--no-pdf");
  o.png = !args.flags.contains("--no-png");
  o.strip = args.flags.contains("--strip");
  if (args.plain.size() > 1) {
    error = "only one FILE, please";
    return false;
  }
  if (!args.plain.empty()) o.input = args.plain.front();
  // Help and version need no FILE, so input and out may be empty on this return, and the caller
  // must look at these two flags first. Bad option values and a second FILE have already been
  // refused above, even with --help.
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
    // Just the last extension goes and the folder stays: "runs/card.prn" gives "runs/card" and
    // "a.b.prn" gives "a.b". The output therefore lands beside the input.
    std::filesystem::path p = o.input;
    o.out = p.replace_extension().string();
  }
  return true;
}

}  // namespace preview
