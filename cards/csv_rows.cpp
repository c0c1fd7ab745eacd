// CSV rows found here, their fields split by libcsv.
#include <csv.h>

// After the C library's header, which the chief header's guard must not see.
#include "cards/cards.hpp"
#include "cards/csv_rows.hpp"

namespace cards {

namespace {

bool LineEnd(char c) { return c == '\n' || c == '\r'; }
bool Blank(char c) { return c == ' ' || c == '\t'; }

// The position after the line end at i (CR LF is one).
std::size_t AfterLineEnd(std::string_view text, std::size_t i) {
  return i + (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
}

struct RowEnd {
  std::size_t end = 0;   // where the row's bytes end
  std::size_t next = 0;  // where the next row begins
  int lines = 1;         // the lines the row takes
  std::string problem;
};

// Finds the end of the row that begins at start, with the quote rules
// libcsv reads the fields by: a quote opens a quoted field only at the
// field's start (after blanks); in a quoted field a doubled quote is one
// quote, and a quote followed (after blanks) by a separator, a line end
// or the end closes it, any other quote is taken as it is.
RowEnd FindRowEnd(std::string_view text, std::size_t start, unsigned char separator) {
  const char sep = char(separator);
  const std::size_t n = text.size();
  RowEnd row;
  bool quoted = false, field_start = true;
  std::size_t field_bytes = 0;
  int field_line_ends = 0, column = 1;
  const auto first_line = [&](std::string why) {
    std::size_t e = start;
    while (e < n && !LineEnd(text[e])) ++e;
    row.end = e;
    row.next = e < n ? AfterLineEnd(text, e) : n;
    row.lines = 1;
    row.problem = std::move(why);
    return row;
  };
  for (std::size_t i = start; i < n; ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < n && text[i + 1] == '"') {
          ++i;
        } else {
          std::size_t k = i + 1;
          while (k < n && Blank(text[k])) ++k;
          if (k >= n || text[k] == sep || LineEnd(text[k])) {
            quoted = false;
            i = k - 1;
            continue;
          }
        }
      } else if (LineEnd(c)) {
        i = AfterLineEnd(text, i) - 1;
        ++field_line_ends;
        ++row.lines;
      }
      if (++field_bytes > kMaxFieldBytes || field_line_ends > kMaxFieldLineEnds) {
        return first_line("the quote that opens column " + std::to_string(column) + " is not closed within " +
                          "1,000 bytes and 20 line ends");
      }
      continue;
    }
    if (c == sep) {
      field_start = true;
      field_bytes = 0;
      field_line_ends = 0;
      ++column;
      continue;
    }
    if (LineEnd(c)) {
      row.end = i;
      row.next = AfterLineEnd(text, i);
      return row;
    }
    if (field_start && Blank(c)) continue;
    if (field_start && c == '"') {
      quoted = true;
      field_start = false;
      continue;
    }
    field_start = false;
    if (++field_bytes > kMaxFieldBytes) {
      return first_line("column " + std::to_string(column) + " holds more than 1,000 bytes");
    }
  }
  if (quoted) {
    return first_line("the quote that opens column " + std::to_string(column) + " is not closed before the end");
  }
  row.end = row.next = n;
  return row;
}

struct Fields {
  std::vector<std::string> fields;
};

void OnField(void* text, std::size_t length, void* data) {
  static_cast<Fields*>(data)->fields.emplace_back(static_cast<const char*>(text), length);
}

void OnRow(int, void*) {}

}  // namespace

std::vector<CsvRow> CsvRows(std::string_view text, unsigned char separator) {
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) return {};
  csv_set_delim(&parser, separator);
  std::vector<CsvRow> rows;
  int line = 1;
  for (std::size_t at = 0; at < text.size();) {
    const RowEnd end = FindRowEnd(text, at, separator);
    CsvRow row;
    row.line = line;
    row.text = text.substr(at, end.end - at);
    row.problem = end.problem;
    line += end.lines;
    at = end.next;
    const bool blank = row.text.find_first_not_of(" \t") == std::string_view::npos;
    if (blank) continue;
    if (row.problem.empty()) {
      Fields fields;
      csv_parse(&parser, row.text.data(), row.text.size(), OnField, OnRow, &fields);
      csv_fini(&parser, OnField, OnRow, &fields);
      row.fields = std::move(fields.fields);
    }
    rows.push_back(std::move(row));
  }
  csv_free(&parser);
  return rows;
}

}  // namespace cards
