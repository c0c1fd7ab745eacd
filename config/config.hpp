// The configuration file "config.zmb": four search paths and the printer
// type, read at start and rewritten by the settings editor (F9).
#pragma once

#include <string>

namespace config {

// The entries of ConfigEntries by their line numbers.
constexpr int PicturePath = 2;
constexpr int FontPath = 4;
constexpr int FramePath = 6;
constexpr int CardPath = 8;
constexpr int PrinterType = 10;
constexpr int kEntryCount = 10;

// The entry's text; paths end in a backslash after LoadConfig.
std::string& Entry(int index);

void LoadConfig();
void ConfigEditor();  // F9

}  // namespace config
