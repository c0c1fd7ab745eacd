// The command lines of the converter tools: "TOOL COMMAND [ARG | --opt VALUE
// | --opt=VALUE | --flag]...".
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace content {

struct ToolArgs {
  std::vector<std::string> plain;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;
};

// Reads argv from argv[2] on. value_options take a value, flags none;
// anything else starting with "--" is an error.
bool ParseToolArgs(int argc, char** argv, std::initializer_list<const char*> value_options,
                   std::initializer_list<const char*> flags, ToolArgs& args, std::string& error);

}  // namespace content
