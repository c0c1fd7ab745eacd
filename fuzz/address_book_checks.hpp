// SPDX-License-Identifier: GPL-3.0-or-later
// What every address book must give, whatever its bytes: addresses in
// rising order of their numbers, and each one a card the series can check.
#pragma once

#include "cards/address_book.hpp"
#include "cards/series.hpp"
#include "fuzz_support.hpp"

namespace fuzzing {

inline void CheckBook(const cards::AddressBook& book) {
  Check(book.kind.empty() || book.kind == "CSV" || book.kind == "vCard", "an unknown kind of book");
  Check(!book.kind.empty() || book.addresses.empty(), "addresses from a book that could not be read");
  int last = 0;
  for (const cards::BookAddress& a : book.addresses) {
    Check(a.number > last, "address numbers that do not rise");
    last = a.number;
    const cards::SeriesCard card = cards::SeriesCardFor(a);
    for (const std::string& answer : card.answers) {
      Check(answer.find('\n') == std::string::npos, "a line break inside an answer");
    }
  }
}

}  // namespace fuzzing
