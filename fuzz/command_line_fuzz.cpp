// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the programs: any bytes as argument words (split at
// NUL and line ends), read by the designer's command line, by the option
// reader that zimbelo-convert, zimbelo-frame, zimbelo-print and
// zimbelo-banner share (with each one's options), and by zimbelo-serie's.
// Whatever is accepted keeps its promises; whatever is refused says why,
// in words without a control character once shown.
#include <cstdint>
#include <string>
#include <vector>

#include "cards/address_book.hpp"
#include "command_line_support.hpp"
#include "platform/command_line.hpp"
#include "platform/printer_channel.hpp"
#include "programs/common/options.hpp"
#include "programs/common/print_run.hpp"
#include "programs/serie/serie_options.hpp"

namespace {

using fuzzing::CheckRefusal;

struct Program {
  std::initializer_list<const char*> values, flags;
  int first;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> words = fuzzing::ArgumentWords(data, size);

  // zimbelo
  {
    platform::Options options;
    std::string error;
    if (platform::ParseCommandLine(words, options, error)) {
      fuzzing::Check(options.scale >= 1, "a scale below 1");
      if (options.printer) {
        fuzzing::Check(platform::ParsePrinterTarget(*options.printer).kind != platform::PrinterKind::None,
                       "a printer target taken that is none");
      }
    } else {
      CheckRefusal(error);
    }
  }

  // The shared option reader, with the options of each program.
  fuzzing::Argv argv(words);
  const Program programs[] = {
      {{"--name", "--height", "--row-bytes", "--spacing", "--sample", "--out", "--threshold", "--margin", "--page",
        "--pixel", "--scale", "--names", "--only"},
       {"--smooth", "--force", "--dither", "--negate", "--bold", "--outline", "--shadow", "--3d"},
       2},
      {{"--corner", "--edge", "--side", "--inset", "--threshold", "--pixel", "--previews"}, {"--half"}, 2},
      {{"--fold", "--pins", "--margin", "--printer", "--workdir"}, {"--no-fold-marks"}, 2},
      {{"--font", "--picture", "--pins", "--printer", "--workdir"}, {"--frame", "--strip"}, 1},
  };
  for (const Program& p : programs) {
    content::ToolArgs args;
    std::string error;
    if (!content::ParseToolArgs(argv.argc(), argv.argv(), p.first, p.values, p.flags, args, error)) {
      CheckRefusal(error);
      continue;
    }
    if (const auto margin = content::OptionValue(args, "--margin")) {
      std::string blanks;
      if (programs::MarginBlanks(*margin, blanks)) {
        fuzzing::Check(blanks.size() <= 10000, "a margin past the largest");
        fuzzing::Check(blanks.find_first_not_of(' ') == std::string::npos, "a margin of more than blanks");
      }
    }
    if (const auto printer = content::OptionValue(args, "--printer")) {
      const platform::PrinterTarget target = platform::ParsePrinterTarget(*printer);
      if (target.kind == platform::PrinterKind::Queue) {
        fuzzing::Check(platform::IsQueueName(target.name), "a queue name that is none");
      }
    }
  }

  // zimbelo-serie
  {
    serie::Options options;
    std::string error;
    if (serie::ParseArgs(words, options, error)) {
      serie::Ranges only;
      if (!options.only.empty() && serie::ParseOnly(options.only, only)) {
        fuzzing::Check(!only.empty() && only.size() <= 1000, "--only taken empty or with too many ranges");
        for (const auto& [first, last] : only) fuzzing::Check(first <= last, "a range that runs backwards");
      }
      cards::ColumnMap columns;
      if (!options.columns.empty() && !cards::ParseColumnMap(options.columns, columns, error)) CheckRefusal(error);
    } else {
      CheckRefusal(error);
    }
  }
  return 0;
}
