// SPDX-License-Identifier: GPL-3.0-or-later
// A series of postcards: one stored postcard lettered for each address of
// an address book. Here the book's addresses become the answers the
// labelling draws, checked before anything is printed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cards/address_book.hpp"
#include "cards/cards.hpp"

namespace cards {

using SenderAnswers = std::array<std::string, kSenderAnswers>;
using RecipientAnswers = std::array<std::string, kRecipientAnswers>;

// One card of the series.
struct SeriesCard {
  int number = 0;            // the row or vCard of the book
  RecipientAnswers answers;  // code page 437, in the labelling's order
  std::vector<std::string> problems;  // empty when the card can be printed
  std::vector<std::string> notes;     // letters turned into their nearest
};

// The recipient's lines: the name, then the extra line (c/o) if any, the
// street, the postcode and the town.
SeriesCard SeriesCardFor(const BookAddress& address);

// The sender's fields from a small text file of "Field: value" lines
// (Vorwahl, Telefon, Zeile 1, Zeile 2, Zeile 3, PLZ, Ort; "#" starts a
// comment). Problems name the line.
struct SenderFile {
  SenderAnswers answers;
  std::vector<std::string> problems;
  std::vector<std::string> notes;
};
SenderFile ReadSenderFile(std::string_view bytes);

}  // namespace cards
