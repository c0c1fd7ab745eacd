// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/options.hpp"

#include <algorithm>

namespace content {

namespace {

// Sorts command-line words into the plain list, the value map and the flag map of ToolArgs, which
// OptionValue then looks up. Parsing stops at the first bad option, and args keeps what was read
// up to there.
bool Listed(std::initializer_list<const char*> names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

}  // namespace

bool ParseToolArgs(int argc, char** argv, int first, std::initializer_list<const char*> value_options,
                   std::initializer_list<const char*> flags, ToolArgs& args, std::string& error) {
  bool options_end = false;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_end || arg.rfind("--", 0) != 0) {
      if (!options_end && arg == "-h") {
        args.help = true;
      } else {
        args.plain.push_back(arg);
        // For "a -- b" plain ends with two words but this count stays at 1.
        if (!options_end) args.plain_before_end = args.plain.size();
      }
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help" || arg == "--version") {
      (arg == "--help" ? args.help : args.version) = true;
      continue;
    }
    std::string value;
    // Only the first "=" splits, so "--opt=a=b" gives the value "a=b", and "--opt=" gives an empty
    // value that still counts as given.
    const std::size_t eq = arg.find('=');
    const bool has_value = eq != std::string::npos;
    if (has_value) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    if (Listed(value_options, arg)) {
      if (!has_value) {
        if (i + 1 >= argc) {
          error = arg + " needs a value";
          return false;
        }
        // The next word is taken whatever it looks like, even "--"; the increment keeps the loop
        // from reading it again.
        value = argv[++i];
      }
      // A repeated option keeps its last value.
      args.values[arg] = value;
    } else if (Listed(flags, arg)) {
      if (has_value) {
        error = arg + " takes no value";
        return false;
      }
      args.flags[arg] = true;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  return true;
}

std::optional<std::string> OptionValue(const ToolArgs& args, const std::string& name) {
  const auto it = args.values.find(name);
  if (it == args.values.end()) return std::nullopt;
  return it->second;
}

}  // namespace content
