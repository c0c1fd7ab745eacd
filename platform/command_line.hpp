// The command line of zimbelo.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend.hpp"

namespace platform {

struct Options {
  std::optional<std::filesystem::path> workdir;
  std::map<char, std::filesystem::path> drives;
  std::optional<std::string> printer;
  bool headless = false;
  std::optional<std::string> keys;  // a file, or "-" for standard input
  std::optional<std::filesystem::path> dump;
  int scale = 2;              // of the --dump picture, and of the window when scale_given
  bool scale_given = false;   // else the window takes the largest scale that fits the screen
  int width = 0, height = 0;  // --size, when given (0: not given)
  platform::Tint tint = platform::Tint::White;
  platform::PrintLook look = platform::PrintLook::Dots;
  bool fullscreen = false;
  bool realtime = false;
  std::optional<std::string> lang;  // --lang: "de" or "en"
  bool no_history = false;
  bool help = false;
  bool version = false;
  std::optional<std::filesystem::path> init_workspace;
};

// Parses argv; on a bad command line fills error and returns false.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error);
std::string UsageText();

}  // namespace platform
