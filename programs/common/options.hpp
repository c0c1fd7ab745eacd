// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of the programs beside the designer: "TOOL COMMAND [ARG
// | --opt VALUE | --opt=VALUE | --flag]...", or the same without the command
// word. --help and -h (anywhere) ask for the help, --version for the
// version; "--" ends the options, every word after it is an argument.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct ToolArgs {
  std::vector<std::string> plain;
  // How many of plain came before "--" (all of them without one).
  std::size_t plain_before_end = 0;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;
  bool help = false;
  bool version = false;
};

// Reads argv from argv[first] on: 2 behind a command word, 1 for a program
// without commands. value_options take a value, flags none; anything else
// starting with "--", and a flag given a value, is an error.
bool ParseToolArgs(int argc, char** argv, int first, std::initializer_list<const char*> value_options,
                   std::initializer_list<const char*> flags, ToolArgs& args, std::string& error);

// The value given for an option, if it was given.
std::optional<std::string> OptionValue(const ToolArgs& args, const std::string& name);

}  // namespace content
