// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of zimbelo-preview, read apart from the program so that
// it can be tried on its own (fuzz/preview_command_line_fuzz.cpp).
#pragma once

#include <optional>
#include <string>

#include "escp/model.hpp"
#include "escp/render.hpp"

namespace preview {

struct Options {
  escp::Setup setup;
  std::optional<bool> adjacent;
  escp::RenderOptions render;
  std::string input;
  std::string out;
  bool pdf = true;
  bool png = true;
  bool strip = false;
  bool help = false;
  bool version = false;
};

// Reads argv from argv[1] on; false with a reason for a bad command line.
// Taken, and unless --help or --version was asked, input names the file
// ("-" for standard input) and out the prefix of the files written.
bool Parse(int argc, char** argv, Options& o, std::string& error);

}  // namespace preview
