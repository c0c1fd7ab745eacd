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
#include "platform/key_script.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using cards::BookAddress;

// Runs the address-book code from raw file bytes to the answers a card is filled with. The first
// tests read sample books from the source tree and compare each address; the next ones take the
// helpers singly: column maps, splitting, the turn into code page 437, series cards and the sender
// file. The later part builds damaged books in memory from ten good rows, each spoilt in one way,
// and checks that the damage stays with its row. The last tests hold the size bounds and the
// escaping of control characters in messages.
std::string Book(const std::string& name) {
  return testing_support::ReadFile(fs::path(ZIMBELO_SOURCE_DIR) / "tests/data/books" / name);
}

// The number is the place in the file, not in the result. A CSV header is row 1, so the first
// address is 2, and a skipped empty row still counts: the Thunderbird book gives 2, 3, 5. vCards
// count from 1.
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
  // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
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
      // GoogleTest allows only letters, digits and underscores in these names, so the dot has to
      // go: excel.csv becomes excel_csv.
      std::string name = info.param.file;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

TEST(AddressBook, ColumnsNamedByTheMapOverTheHeader) {
  cards::ColumnMap map;
  std::string error;
  // A column is given by its position, counted from 1, or by its header text. Here name=2 picks
  // "Wer", a header that does not have to be known, and plz=Code picks the third column.
  ASSERT_TRUE(cards::ParseColumnMap("name=2,ort=Wo,plz=Code", map, error)) << error;
  const cards::AddressBook book = cards::ReadCsvBook("X,Wer,Code,Wo\n1,Ida Kurz,99999,Ulm\n", map);
  ASSERT_EQ(book.addresses.size(), 1u);
  EXPECT_EQ(book.addresses[0].name, "Ida Kurz");
  EXPECT_EQ(book.addresses[0].postcode, "99999");
  EXPECT_EQ(book.addresses[0].town, "Ulm");

  // A field name that does not exist and a field without a column are both refused.
  EXPECT_FALSE(cards::ParseColumnMap("farbe=3", map, error));
  EXPECT_FALSE(cards::ParseColumnMap("plz=", map, error));
  // A map that names a column the header lacks makes the whole book unreadable, which shows as an
  // empty kind.
  EXPECT_TRUE(cards::ReadCsvBook("Wer,Wo\nA,B\n", cards::ColumnMap{"Nirgends"}).kind.empty());
}

// A text with n separators gives n + 1 pieces: ",a,," has three commas and four pieces, and the
// empty text is one empty piece, not none.
TEST(AddressBook, SplitKeepsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(cards::SplitAt("", ','), Pieces{""});
  // The parentheses keep the macro from taking the comma inside the braces as the end of its
  // argument.
  EXPECT_EQ(cards::SplitAt("2,5-9", ','), (Pieces{"2", "5-9"}));
  EXPECT_EQ(cards::SplitAt(",a,,", ','), (Pieces{"", "a", "", ""}));
}

// An unreadable book is told by its empty kind together with at least one problem; callers can
// test the kind alone. A first line that merely starts like a vCard's is not enough.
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
  // The ó is written in octal because a hex escape would run on into the d that follows; an octal
  // one ends after three digits.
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
  cards::BookAddress a{7, "Max Meier", "c/o Schulze", "Am Hang 5", "01067", "Dresden", {}, {}};
  cards::SeriesCard card = cards::SeriesCardFor(a);
  EXPECT_TRUE(card.problems.empty());
  // The answers are the card's lines in order: name, two address lines, postcode, town. With an
  // extra line the street takes the third place.
  EXPECT_EQ(card.answers, (cards::RecipientAnswers{"Max Meier", "c/o Schulze", "Am Hang 5", "01067", "Dresden"}));

  // Without the extra line the street moves up and the blank goes below it, so no gap stands
  // between name and street.
  a.extra.clear();
  EXPECT_EQ(cards::SeriesCardFor(a).answers, (cards::RecipientAnswers{"Max Meier", "Am Hang 5", "", "01067", "Dresden"}));

  // Two faults at once have to give two problems, the postcode's before the town's; neither may
  // hide the other.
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

namespace {

// ---------------------------------------------------------------- bad books

std::string Utf16(std::string_view utf8, bool little, bool bom) {
  std::u32string code_points;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns a string.
  EXPECT_TRUE(platform::DecodeUtf8(utf8, code_points));
  std::string out = bom ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (const char32_t c : code_points) {
    // One 16-bit unit for each code point, so the text must stay below U+10000, as these rows do.
    // For ö, U+00F6, the bytes are F6 00 in little endian and 00 F6 in big endian.
    const char hi = char(c >> 8), lo = char(c & 0xFF);
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

// Ten addresses, rows 2 to 11, each with its number in the name.
std::string TenRows(const std::string& header = "Name;Straße;PLZ;Ort") {
  std::string text = header + "\n";
  for (int row = 2; row <= 11; ++row) text += "Erika " + std::to_string(row) + ";Weg " + std::to_string(row) + ";12345;Köln\n";
  return text;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // Changes the first occurrence only, in a copy, so the caller's text stays whole. The searched
  // text must be there: with npos as the position, std::string::replace throws std::out_of_range.
  text.replace(text.find(what), what.size(), with);
  return text;
}

// The text is a std::string because some books hold NUL bytes. The problem may be nullptr only
// where bad_rows is empty, since the test searches for it in each bad row.
struct BadBook {
  const char* name;
  std::string text;
  std::vector<int> bad_rows;     // the rows with a problem
  const char* problem;           // in each of their problems
  const char* note;              // in the notes of the book, or nullptr
  std::vector<int> noted_rows;   // rows with a note of their own
};

std::vector<BadBook> BadBooks() {
  const std::string ten = TenRows();
  std::string cr = ten;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  // Each book keeps its ten rows apart from the short Windows-1252 one. The NUL is given with its
  // length, 4, or the string would end at "We"; "Stra\xDF" is cut off before the e, which would
  // otherwise be read as another hex digit.
  return {
      {"stray quote", Replace(ten, "Erika 3;", "\"Erika 3;"), {3}, "quote that opens column 1 is not closed", nullptr, {}},
      {"stray quote in the last row", Replace(ten, "Erika 11;", "Erika 11;\""), {11}, "not closed before the end",
       nullptr, {}},
      {"quoted field over 20 line ends",
       Replace(ten, "Weg 11;12345;Köln\n", "\"Weg 11" + std::string(25, '\n')), {11}, "not closed within", nullptr, {}},
      {"field of 1,001 bytes", Replace(ten, "Weg 5", std::string(1001, 'x')), {5}, "more than 1,000 bytes", nullptr,
       {}},
      {"quoted field of 1,001 bytes", Replace(ten, "Weg 5", "\"" + std::string(1001, 'x') + "\""), {5},
       "not closed within", nullptr, {}},
      {"a NUL", Replace(ten, "Weg 6", std::string("We\0g", 4)), {6}, "NUL", nullptr, {}},
      {"one Windows-1252 row", Replace(ten, "Erika 7;Weg 7;12345;Köln", "Erika 7;Weg 7;12345;K\xF6ln"), {}, nullptr,
       nullptr, {7}},
      {"Windows-1252 throughout", "Name;Stra\xDF" "e;PLZ;Ort\nJ\xFCrgen;Weg 1;12345;K\xF6ln\n", {}, nullptr,
       "not UTF-8; read as Windows-1252", {}},
      {"UTF-16LE with its mark", Utf16(ten, true, true), {}, nullptr, "UTF-16LE", {}},
      {"UTF-16LE without a mark", Utf16(ten, true, false), {}, nullptr, "UTF-16LE", {}},
      {"UTF-16BE with its mark", Utf16(ten, false, true), {}, nullptr, "UTF-16BE", {}},
      {"an unknown column", TenRows("Name;Strasse Nr;PLZ;Ort"), {}, nullptr,
       "column 'Strasse Nr' not used: map it with --columns", {}},
      {"line ends of CR alone", cr, {}, nullptr, nullptr, {}},
  };
}

TEST(AddressBook, ABadRowIsReportedWithItsNumberAndTheRowsAfterItAreRead) {
  for (const BadBook& b : BadBooks()) {
    SCOPED_TRACE(b.name);
    const cards::AddressBook book = cards::ReadCsvBook(b.text);
    ASSERT_EQ(book.kind, "CSV");
    // This book has a single row with other contents, so its count and its fields are checked
    // separately.
    const bool one_row_book = std::string(b.name) == "Windows-1252 throughout";
    // A bad row stays in the list as an address that carries its problems. An open quote that
    // swallowed the rows after it would show here as a lower count.
    ASSERT_EQ(book.addresses.size(), one_row_book ? 1u : 10u) << "rows were swallowed or lost";
    for (std::size_t i = 0; i < book.addresses.size(); ++i) {
      const BookAddress& a = book.addresses[i];
      const int row = int(i) + 2;
      EXPECT_EQ(a.number, row);
      const bool bad = std::find(b.bad_rows.begin(), b.bad_rows.end(), row) != b.bad_rows.end();
      // Fails in both directions: a bad row without a problem and a good row with one. It has to
      // be an ASSERT because problems[0] is read next.
      ASSERT_EQ(a.problems.empty(), !bad) << "row " << row << ": " << (a.problems.empty() ? "" : a.problems[0]);
      if (bad) {
        EXPECT_NE(a.problems[0].find(b.problem), std::string::npos) << a.problems[0];
        EXPECT_LT(a.problems[0].size(), 400u) << "the message shows more than 60 characters of the field";
        // The fields of a bad row are left unchecked; only its number and its message count.
        continue;
      }
      // A note, unlike a problem, leaves the row usable: row 7 in Windows-1252 is noted, and its
      // name, street and town are still compared below.
      const bool noted = std::find(b.noted_rows.begin(), b.noted_rows.end(), row) != b.noted_rows.end();
      EXPECT_EQ(a.notes.empty(), !noted) << "row " << row;
      if (one_row_book) {
        EXPECT_EQ(a.name, "Jürgen");
        EXPECT_EQ(a.street, "Weg 1") << "the Straße column was lost";
        EXPECT_EQ(a.town, "Köln");
        continue;
      }
      EXPECT_EQ(a.name, "Erika " + std::to_string(row));
      EXPECT_EQ(a.town, "Köln");
      // The header "Strasse Nr" is not taken for the street, so in this book there is no street to
      // compare.
      if (std::string(b.name) != "an unknown column") {
        EXPECT_EQ(a.street, "Weg " + std::to_string(row));
      }
    }
    std::string notes;
    for (const cards::BookProblem& n : book.notes) notes += n.text + "\n";
    if (b.note != nullptr) {
      EXPECT_NE(notes.find(b.note), std::string::npos) << notes;
    } else {
      // Books without an expected note must have none at all; the single Windows-1252 row is noted
      // at the row, not at the book.
      EXPECT_TRUE(notes.empty()) << notes;
    }
  }
}

TEST(AddressBook, AHugeFieldIsRefusedAtOnceAndShownShort) {
  // 10u << 20 is 10,485,760 bytes, far past the bound of 1,000. The field comes once bare and once
  // in quotes, as the two end differently.
  const std::string field(10u << 20, 'x');
  for (const std::string& text : {"Name;PLZ;Ort\n" + field + ";1;Ulm\nA;2;Bonn\n",
                                  "Name;PLZ;Ort\n\"" + field + "\";1;Ulm\nA;2;Bonn\n"}) {
    const cards::AddressBook book = cards::ReadCsvBook(text);
    ASSERT_EQ(book.addresses.size(), 2u);
    ASSERT_EQ(book.addresses[0].problems.size(), 1u);
    EXPECT_LT(book.addresses[0].problems[0].size(), 300u);
    // The message shows 59 characters of the field and the ellipsis, 60 together.
    EXPECT_NE(book.addresses[0].problems[0].find(std::string(59, 'x') + "…"), std::string::npos);
    EXPECT_EQ(book.addresses[1].name, "A");
  }
  std::string rows = "Name;PLZ;Ort\n";
  // With <= the loop writes one row more than kMaxBookRows. Past that bound the whole book is
  // refused with one problem, not cut short.
  for (std::size_t i = 0; i <= cards::kMaxBookRows; ++i) rows += "A;1;B\n";
  const cards::AddressBook big = cards::ReadCsvBook(rows);
  EXPECT_TRUE(big.kind.empty());
  ASSERT_EQ(big.problems.size(), 1u);
  EXPECT_NE(big.problems[0].text.find("100,000"), std::string::npos);
}

TEST(AddressBook, ControlCharactersOfAFieldNeverReachAMessage) {
  // Holds an escape byte and U+009B, which terminals may also take as the start of a control
  // sequence. The literal is split because the digits of "31m" would continue the hex escape.
  const cards::AddressBook book = cards::ReadCsvBook("Name;PLZ;Ort\nA\x1b[2J\xC2\x9b" "31m;1;\n");
  ASSERT_EQ(book.addresses.size(), 1u);
  const cards::SeriesCard card = cards::SeriesCardFor(book.addresses[0]);
  for (const std::string& p : card.problems) {
    EXPECT_EQ(p.find('\x1b'), std::string::npos) << p;
    EXPECT_EQ(p.find("\xC2\x9b"), std::string::npos) << p;
  }
  // Control characters are shown by their code point, so the two bytes C2 9B become \x9b; the lone
  // FF is not valid UTF-8 and is shown as the byte it is.
  EXPECT_EQ(cards::ShownField("a\x1b[2J\nb\xC2\x9b\xFF"), "a\\x1b[2J\\x0ab\\x9b\\xff");
}

}  // namespace

namespace {

TEST(AddressBook, AVcardFieldPastItsBoundIsAProblemOfItsCard) {
  // One byte over the bound, in the first of two cards. The second card must still be read, so the
  // long field may not upset the search for END:VCARD.
  const std::string book = "BEGIN:VCARD\nFN:" + std::string(1001, 'x') +
                           "\nADR:;;Weg 1;Ulm;;12345;\nEND:VCARD\nBEGIN:VCARD\nFN:Ida\nADR:;;Weg 2;Ulm;;12345;\nEND:VCARD\n";
  const cards::AddressBook read = cards::ReadVcardBook(book);
  ASSERT_EQ(read.addresses.size(), 2u);
  ASSERT_EQ(read.addresses[0].problems.size(), 1u);
  EXPECT_NE(read.addresses[0].problems[0].find("more than 1,000 bytes"), std::string::npos);
  EXPECT_LT(read.addresses[0].problems[0].size(), 200u);
  EXPECT_EQ(read.addresses[1].name, "Ida");
}

}  // namespace
