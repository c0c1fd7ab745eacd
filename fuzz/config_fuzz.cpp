// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file as the start reads it: any bytes as config.zmb.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Workspace& ws = Fresh();
  Workspace::Write(ws.root / "config.zmb", {data, size});
  // Fresh() has already filled the search paths and the printer type; with every entry emptied
  // here, a path that passes the checks below got its value from LoadConfig().
  for (int i = 1; i <= screen::kConfigEntryCount; ++i) screen::ConfigEntry(i).clear();
  if (Run([] { config::LoadConfig(); }) == End::Done) {
    // The step of 2 visits the paths; the entry before each is its free-text line. 256 characters
    // are a full entry of 255 and the backslash.
    for (int i = screen::kPicturePath; i <= screen::kCardPath; i += 2) {
      const std::string& path = screen::ConfigEntry(i);
      Check(!path.empty() && path.back() == '\\', "a search path without its final backslash");
      Check(path.size() <= 256, "a search path longer than an entry and its backslash");
      Check(screen::ConfigEntry(i - 1).empty(), "a free-text line kept after the start");
    }
    Check(screen::ConfigEntry(9).size() <= 255 && screen::ConfigEntry(screen::kPrinterType).size() <= 255,
          "an entry longer than 255 characters");
  }
  return 0;
}
