// SPDX-License-Identifier: GPL-3.0-or-later
// The address-book readers on books as spreadsheets, mail programs and
// phones write them, and the turn of their text into the system font's
// code page.
#include "cards/address_book.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cards/series.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using cards::BookAddress;

std::string Book(const std::string& name) {
  return testing_support::ReadFile(fs::path(ZIMBELO_SOURCE_DIR) / "tests/data/books" / name);
}

struct Expected {
  int number;
  const char* name;
  const char* extra;
  const char* street;
  const char* postcode;
  const char* town;
};

struct BookCase {
  const char* file;
  const char* kind;
  std::vector<Expected> addresses;
};

class AddressBooks : public ::testing::TestWithParam<BookCase> {};

TEST_P(AddressBooks, GiveEveryAddressWithItsNumber) {
  const BookCase& c = GetParam();
  const cards::AddressBook book = cards::ReadAddressBook(Book(c.file));
  EXPECT_EQ(book.kind, c.kind);
  ASSERT_EQ(book.addresses.size(), c.addresses.size());
  for (std::size_t i = 0; i < c.addresses.size(); ++i) {
    const BookAddress& a = book.addresses[i];
    const Expected& e = c.addresses[i];
    SCOPED_TRACE(std::string(c.file) + " #" + std::to_string(i));
    EXPECT_EQ(a.number, e.number);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.extra, e.extra);
    EXPECT_EQ(a.street, e.street);
    EXPECT_EQ(a.postcode, e.postcode);
    EXPECT_EQ(a.town, e.town);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Books, AddressBooks,
    ::testing::Values(
        // Thunderbird's export: "Display Name" before first and last name,
        // the home columns, a quoted comma, an empty row skipped.
        BookCase{"thunderbird.csv",
                 "CSV",
                 {{2, "Erika Mustermann", "", "Heidestraße 17", "51147", "Köln"},
                  {3, "Max Meier", "c/o Schulze", "Am Hang 5, Haus B", "01067", "Dresden"},
                  {5, "Zoë Łukasiewicz", "", "Dorfstr. 9", "02826", "Görlitz"}}},
        // A German spreadsheet: semicolons, Windows-1252.
        BookCase{"excel.csv",
                 "CSV",
                 {{2, "Jürgen Müller", "", "Lindenstraße 4", "80331", "München"},
                  {3, "Grete Weiß", "Hinterhaus", "Bergweg 2", "8010", "Graz"}}},
        // A phone's vCard 2.1: quoted-printable with a soft break, bare
        // types, a card without FN.
        BookCase{"android.vcf",
                 "vCard",
                 {{1, "Jürgen Müller", "", "Lindenstraße 4", "80331", "München"},
                  {2, "Karl Schulz", "", "Werkstr. 1", "45127", "Essen"}}},
        // vCard 3.0 and 4.0: the home address before the first one, a
        // folded line, an escaped comma, a grouped property.
        BookCase{"evolution.vcf",
                 "vCard",
                 {{1, "Anna Schmidt", "c/o Meier", "Rosenweg 12, Hof", "28195", "Bremen"},
                  {2, "Peter Paul", "", "Am Markt 3", "04109", "Leipzig"}}}),
    [](const ::testing::TestParamInfo<BookCase>& info) {
      std::string name = info.param.file;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

TEST(AddressBook, ColumnsNamedByTheMapOverTheHeader) {
  cards::ColumnMap map;
  std::string error;
  ASSERT_TRUE(cards::ParseColumnMap("name=2,ort=Wo,plz=Code", map, error)) << error;
  const cards::AddressBook book = cards::ReadCsvBook("X,Wer,Code,Wo\n1,Ida Kurz,99999,Ulm\n", map);
  ASSERT_EQ(book.addresses.size(), 1u);
  EXPECT_EQ(book.addresses[0].name, "Ida Kurz");
  EXPECT_EQ(book.addresses[0].postcode, "99999");
  EXPECT_EQ(book.addresses[0].town, "Ulm");

  EXPECT_FALSE(cards::ParseColumnMap("farbe=3", map, error));
  EXPECT_FALSE(cards::ParseColumnMap("plz=", map, error));
  EXPECT_TRUE(cards::ReadCsvBook("Wer,Wo\nA,B\n", cards::ColumnMap{"Nirgends"}).kind.empty());
}

TEST(AddressBook, SplitKeepsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(cards::SplitAt("", ','), Pieces{""});
  EXPECT_EQ(cards::SplitAt("2,5-9", ','), (Pieces{"2", "5-9"}));
  EXPECT_EQ(cards::SplitAt(",a,,", ','), (Pieces{"", "a", "", ""}));
}

TEST(AddressBook, BooksThatCannotBeReadSaySo) {
  for (const char* text : {"", "Farbe,Zahl\nrot,1\n", "BEGIN:VCARDX\n", "\x00\x01\x02"}) {
    const cards::AddressBook book = cards::ReadAddressBook(std::string_view(text, std::char_traits<char>::length(text)));
    EXPECT_TRUE(book.kind.empty()) << text;
    EXPECT_FALSE(book.problems.empty()) << text;
  }
}

struct Cp437Case {
  const char* utf8;
  const char* cp437;
  int changed;
  int undrawable;
};

TEST(AddressBook, TextTurnsIntoTheSystemFontsCodePage) {
  const Cp437Case cases[] = {
      {"Müßig", "M\x81\xE1ig", 0, 0},       // in the code page
      {"Łódź", "L\242dz", 2, 0},             // nearest letters (\242 is ó)
      {"Ørsted €", "Orsted EUR", 2, 0},     // letters for a sign, too
      {"Schnee ☃", "Schnee ", 0, 1},        // nothing near it
      {"Tab\there", "Tab here", 0, 0},      // control characters are blanks
  };
  for (const Cp437Case& c : cases) {
    const cards::Cp437Text t = cards::ToCp437Nearest(c.utf8);
    EXPECT_EQ(t.text, c.cp437) << c.utf8;
    EXPECT_EQ(int(t.changed.size()), c.changed) << c.utf8;
    EXPECT_EQ(int(t.undrawable.size()), c.undrawable) << c.utf8;
  }
}

TEST(AddressBook, ASeriesCardPutsTheExtraLineBeforeTheStreetAndNamesItsProblems) {
  cards::BookAddress a{7, "Max Meier", "c/o Schulze", "Am Hang 5", "01067", "Dresden"};
  cards::SeriesCard card = cards::SeriesCardFor(a);
  EXPECT_TRUE(card.problems.empty());
  EXPECT_EQ(card.answers, (cards::RecipientAnswers{"Max Meier", "c/o Schulze", "Am Hang 5", "01067", "Dresden"}));

  a.extra.clear();
  EXPECT_EQ(cards::SeriesCardFor(a).answers, (cards::RecipientAnswers{"Max Meier", "Am Hang 5", "", "01067", "Dresden"}));

  a.postcode.clear();
  a.town = std::string(60, 'x');
  card = cards::SeriesCardFor(a);
  ASSERT_EQ(card.problems.size(), 2u);
  EXPECT_NE(card.problems[0].find("postcode"), std::string::npos);
  EXPECT_NE(card.problems[1].find("longer than its line"), std::string::npos);
}

TEST(AddressBook, SenderFileFieldsAndItsMistakes) {
  const cards::SenderFile sender = cards::ReadSenderFile(Book("sender.txt"));
  EXPECT_TRUE(sender.problems.empty());
  EXPECT_EQ(sender.answers,
            (cards::SenderAnswers{"030", "1234567", "Otto Sender", "Am Bach 3", "", "1234", "Dorf"}));
  const cards::SenderFile wrong = cards::ReadSenderFile("Zeile 1: Ich\nStrasse Weg 1\nFax: 1\n");
  ASSERT_EQ(wrong.problems.size(), 2u);
  EXPECT_NE(wrong.problems[0].find("line 2"), std::string::npos);
  EXPECT_NE(wrong.problems[1].find("line 3"), std::string::npos);
}

}  // namespace
