// The rows and fields of a CSV text. The reader finds where each row ends
// itself, so that a bad row never takes the rows after it along; libcsv
// splits each row into its fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cards {

// The most a field may hold: bytes, and line ends inside quotes.
constexpr std::size_t kMaxFieldBytes = 1000;
constexpr int kMaxFieldLineEnds = 20;

struct CsvRow {
  int line = 0;  // the line of the text where the row begins, from 1
  std::vector<std::string> fields;
  // Why the row cannot be read (no fields then): a quote not closed within
  // the bounds of a field, or a field longer than kMaxFieldBytes.
  std::string problem;
  std::string_view text;  // the row's bytes (its first line when it cannot be read)
};

// Fields separated by separator, rows by line ends (LF, CR LF or a CR
// alone); a field in double quotes may hold separators, line ends and
// doubled quotes. A quoted field that runs past kMaxFieldBytes or over
// kMaxFieldLineEnds line ends is taken for a stray quote: its row is the
// row's first line, with a problem, and the text is read on from the next
// line. Lines of blanks alone give no row.
std::vector<CsvRow> CsvRows(std::string_view text, unsigned char separator);

}  // namespace cards
