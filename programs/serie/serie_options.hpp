// The command line of zimbelo-serie, read apart from the program so that it
// can be tried on its own (fuzz/command_line_fuzz.cpp).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace serie {

struct Options {
  std::string card;
  std::string addresses;
  std::string columns;
  std::string sender;
  bool sender_from_card = false;
  std::string layout;
  std::string margin = "0";
  std::optional<std::string> printer;
  std::string only;
  bool skip_bad = false;
  bool dry_run = false;
  std::string per_sheet;
  std::string sheet_margin = "5";
  bool no_cut_marks = false;
  std::optional<std::string> workdir;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program's name; false with a reason for a
// bad command line (an unknown option, a missing value, no card, no book,
// no sender or both).
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error);

// The numbers of --only: "2,5-9" as ranges (first, last), at most 1,000
// of them, numbers of at most 7 digits; false for anything else.
using Ranges = std::vector<std::pair<int, int>>;
bool ParseOnly(const std::string& text, Ranges& ranges);
bool InRanges(const Ranges& ranges, int number);

}  // namespace serie
