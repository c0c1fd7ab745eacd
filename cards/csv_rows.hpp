// SPDX-License-Identifier: GPL-3.0-or-later
// The rows and fields of a CSV text: libcsv on the desktop, a reader of
// its own in the web build, which has no libcsv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cards {

// Fields separated by separator, rows by line ends; a field in double
// quotes may hold separators, line ends and doubled quotes.
std::vector<std::vector<std::string>> CsvRows(std::string_view text, unsigned char separator);

}  // namespace cards
