// SPDX-License-Identifier: GPL-3.0-or-later
// CSV address books: any bytes as the book, with or without a column map
// taken from the first line.
#include "address_book_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::CheckBook(cards::ReadCsvBook(bytes));
  // A first line "name=...,plz=..." is read as a column map for the rest.
  const std::size_t eol = bytes.find('\n');
  cards::ColumnMap map;
  std::string error;
  if (eol != std::string_view::npos && cards::ParseColumnMap(bytes.substr(0, eol), map, error)) {
    fuzzing::CheckBook(cards::ReadCsvBook(bytes.substr(eol + 1), map));
  }
  return 0;
}
