#include "programs/serie/serie_options.hpp"

#include <algorithm>
#include <set>

#include "cards/address_book.hpp"

namespace serie {

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  const std::set<std::string> valued = {"--addresses", "--columns", "--sender",  "--layout",
                                        "--margin",    "--printer", "--only", "--workdir",
                                        "--per-sheet", "--sheet-margin"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    const std::size_t eq = arg.find('=');
    const bool inline_value = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_value) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    if (valued.count(arg)) {
      if (!inline_value) {
        if (i + 1 >= args.size()) {
          error = arg + " needs a value";
          return false;
        }
        value = args[++i];
      }
      if (arg == "--addresses") o.addresses = value;
      else if (arg == "--columns") o.columns = value;
      else if (arg == "--sender") o.sender = value;
      else if (arg == "--layout") o.layout = value;
      else if (arg == "--margin") o.margin = value;
      else if (arg == "--printer") o.printer = value;
      else if (arg == "--only") o.only = value;
      else if (arg == "--workdir") o.workdir = value;
      else if (arg == "--per-sheet") o.per_sheet = value;
      else if (arg == "--sheet-margin") o.sheet_margin = value;
      continue;
    }
    if (inline_value) {
      error = arg + " takes no value";
      return false;
    }
    if (arg == "--sender-from-card") o.sender_from_card = true;
    else if (arg == "--skip-bad") o.skip_bad = true;
    else if (arg == "--dry-run") o.dry_run = true;
    else if (arg == "--no-cut-marks") o.no_cut_marks = true;
    else if (arg == "--help") o.help = true;
    else if (arg == "--version") o.version = true;
    else if (arg.rfind("--", 0) == 0 || (arg.size() > 1 && arg[0] == '-')) {
      error = "unknown option " + arg;
      return false;
    } else if (o.card.empty()) {
      o.card = arg;
    } else {
      error = "one card only: " + arg;
      return false;
    }
  }
  if (o.help || o.version) return true;
  if (o.card.empty()) {
    error = "no card given";
    return false;
  }
  if (o.addresses.empty()) {
    error = "no address book given (--addresses FILE)";
    return false;
  }
  if (o.sender.empty() == !o.sender_from_card) {
    error = "give the sender with --sender FILE, or --sender-from-card for a card that carries one";
    return false;
  }
  return true;
}

bool ParseOnly(const std::string& text, Ranges& ranges) {
  ranges.clear();
  for (const std::string_view piece : cards::SplitAt(text, ',')) {
    const std::string item(piece);
    const std::size_t dash = item.find('-');
    const auto number = [](const std::string& s, int& n) {
      if (s.empty() || s.size() > 7 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
      n = std::stoi(s);
      return true;
    };
    int a = 0, b = 0;
    if (!number(item.substr(0, dash), a)) return false;
    b = a;
    if (dash != std::string::npos && !number(item.substr(dash + 1), b)) return false;
    if (b < a || ranges.size() >= 1000) return false;
    ranges.emplace_back(a, b);
  }
  return !ranges.empty();
}

bool InRanges(const Ranges& ranges, int number) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const auto& r) { return number >= r.first && number <= r.second; });
}

}  // namespace serie
