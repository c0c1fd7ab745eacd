// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/serie/serie_options.hpp"

#include <algorithm>

#include "cards/address_book.hpp"
#include "programs/common/options.hpp"

namespace serie {

// Reads a command line into Options and the text of a number list into ranges. ParseArgs lets the
// shared tool parser sort the words, copies over the values and flags it found, takes the one
// plain word as the card, and last checks that card, address book and sender are settled. Option
// values stay text here; ParseOnly turns a list into ranges in a separate call, and InRanges tests
// a number against them.
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  std::vector<std::string> words = args;
  // The null fills the place of the program's name, and reading starts at index 1. The pointers
  // lead into words, so words must not change while argv is in use.
  std::vector<char*> argv = {nullptr};
  for (std::string& word : words) argv.push_back(word.data());
  content::ToolArgs read;
  if (!content::ParseToolArgs(static_cast<int>(argv.size()), argv.data(), 1,
                              {"--addresses", "--columns", "--sender", "--layout", "--margin", "--printer", "--only",
                               "--workdir", "--per-sheet", "--sheet-margin"},
                              {"--sender-from-card", "--skip-bad", "--dry-run", "--no-cut-marks"}, read, error)) {
    return false;
  }
  o.help = read.help;
  o.version = read.version;
  // An option not given leaves its field alone, so margin stays "0" and sheet_margin "5".
  const auto take = [&](const char* name, std::string& to) {
    if (const auto value = content::OptionValue(read, name)) to = *value;
  };
  take("--addresses", o.addresses);
  take("--columns", o.columns);
  take("--sender", o.sender);
  take("--layout", o.layout);
  take("--margin", o.margin);
  take("--only", o.only);
  take("--per-sheet", o.per_sheet);
  take("--sheet-margin", o.sheet_margin);
  o.printer = content::OptionValue(read, "--printer");
  o.workdir = content::OptionValue(read, "--workdir");
  o.sender_from_card = read.flags.count("--sender-from-card") != 0;
  o.skip_bad = read.flags.count("--skip-bad") != 0;
  o.dry_run = read.flags.count("--dry-run") != 0;
  o.no_cut_marks = read.flags.count("--no-cut-marks") != 0;
  for (std::size_t i = 0; i < read.plain.size(); ++i) {
    const std::string& word = read.plain[i];
    // A short option this program does not know; after "--" it is a name.
    if (i < read.plain_before_end && word.size() > 1 && word[0] == '-') {
      error = "unknown option '" + word + "'";
      return false;
    }
    if (!o.card.empty()) {
      error = "one card only: " + word;
      return false;
    }
    o.card = word;
  }
  // Help and version need no card, so they leave before the required arguments are checked.
  if (o.help || o.version) return true;
  if (o.card.empty()) {
    error = "no card given";
    return false;
  }
  if (o.addresses.empty()) {
    error = "no address book given (--addresses FILE)";
    return false;
  }
  // The sides are equal when neither sender option is given (true, true) or both are (false,
  // false).
  if (o.sender.empty() == !o.sender_from_card) {
    error = "give the sender with --sender FILE, or --sender-from-card for a card that carries one";
    return false;
  }
  return true;
}

// A lone number becomes a pair of itself: "2,5-9" gives (2,2) and (5,9). "9-5", "5-" and "1-2-3"
// are refused, and ranges then still holds the pairs read before.
bool ParseOnly(const std::string& text, Ranges& ranges) {
  ranges.clear();
  for (const std::string_view piece : cards::SplitAt(text, ',')) {
    const std::string item(piece);
    const std::size_t dash = item.find('-');
    const auto number = [](const std::string& s, int& n) {
      // At most seven digits keep std::stoi within int, so it cannot throw.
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
