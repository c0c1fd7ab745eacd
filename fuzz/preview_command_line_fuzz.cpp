// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-preview's command line: any bytes as argument words (split at NUL
// and line ends). Whatever is taken names a file to read and a prefix to
// write, beside the file unless --out says where, at a resolution the
// renderer can draw; whatever is refused says why.
#include <cstdint>
#include <string>
#include <vector>

#include "command_line_support.hpp"
#include "programs/preview/preview_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> words = fuzzing::ArgumentWords(data, size);
  fuzzing::Argv argv(words);
  preview::Options options;
  std::string error;
  if (!preview::Parse(argv.argc(), argv.argv(), options, error)) {
    fuzzing::CheckRefusal(error);
    return 0;
  }
  if (options.help || options.version) return 0;
  fuzzing::Check(!options.input.empty() && !options.out.empty(), "taken without a file or a prefix");
  for (const int dpi : {options.render.x_dpi, options.render.y_dpi}) {
    fuzzing::Check(dpi > 0 && dpi <= 2160 && 2160 % dpi == 0, "a resolution that does not divide 2160");
  }
  bool out_given = false;
  for (const std::string& w : words) out_given = out_given || w.starts_with("--out");
  if (!out_given) {
    fuzzing::Check(options.input != "-", "standard input taken without --out");
    fuzzing::Check(options.input.starts_with(options.out), "files written away from the file read");
  }
  return 0;
}
