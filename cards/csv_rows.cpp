// SPDX-License-Identifier: GPL-3.0-or-later
// CSV through libcsv.
#include <csv.h>

// After the C library's header, which the chief header's guard must not see.
#include "cards/cards.hpp"
#include "cards/csv_rows.hpp"

namespace cards {

namespace {

struct Rows {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> current;
};

void OnField(void* text, std::size_t length, void* data) {
  static_cast<Rows*>(data)->current.emplace_back(static_cast<const char*>(text), length);
}

void OnRow(int, void* data) {
  auto* rows = static_cast<Rows*>(data);
  rows->rows.push_back(std::move(rows->current));
  rows->current.clear();
}

}  // namespace

std::vector<std::vector<std::string>> CsvRows(std::string_view text, unsigned char separator) {
  csv_parser parser;
  Rows rows;
  if (csv_init(&parser, 0) != 0) return {};
  csv_set_delim(&parser, separator);
  csv_parse(&parser, text.data(), text.size(), OnField, OnRow, &rows);
  csv_fini(&parser, OnField, OnRow, &rows);
  csv_free(&parser);
  return std::move(rows.rows);
}

}  // namespace cards
