// SPDX-License-Identifier: GPL-3.0-or-later
// vCard address books: any bytes as the book.
#include "address_book_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::CheckBook(cards::ReadVcardBook(bytes));
  fuzzing::CheckBook(cards::ReadAddressBook(bytes));
  return 0;
}
