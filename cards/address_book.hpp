// Address books for a series of postcards: CSV files as spreadsheets and
// mail programs export them, and vCard files as phones and address books
// write them. Readers take the file's bytes and return the addresses in
// UTF-8; nothing here touches a file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cards {

// One recipient, as the book gives it (UTF-8).
struct BookAddress {
  int number = 0;  // CSV: the row in the file (the header is row 1); vCard: 1, 2, ...
  std::string name;
  std::string extra;  // c/o, department, second address line
  std::string street;
  std::string postcode;
  std::string town;
  // What the reader found in the row itself: why it cannot be read (an
  // unclosed quote, a NUL), and how it was read (Windows-1252).
  std::vector<std::string> problems;
  std::vector<std::string> notes;
};

// What a book says of a row or card that cannot become an address.
struct BookProblem {
  int number = 0;  // row or card; 0 for the book as a whole
  std::string text;
};

struct AddressBook {
  std::vector<BookAddress> addresses;
  std::vector<BookProblem> problems;
  // Said before anything prints: the book's encoding when it is not UTF-8,
  // the columns that are not used.
  std::vector<BookProblem> notes;
  // "CSV", "vCard"; empty when the book could not be read at all.
  std::string kind;
};

// The fields a CSV column can be given to with a column map.
enum class BookField { Name, FirstName, LastName, Extra, Street, HouseNumber, Postcode, Town, Count };

// Which column holds which field: a header name (any case) or a column
// number from 1; empty where the header decides.
using ColumnMap = std::array<std::string, std::size_t(BookField::Count)>;

// Reads "name=Spalte,plz=3,...": field names as in --help (name, vorname,
// nachname, zusatz, strasse, hausnummer, plz, ort, and their English
// twins). False with a reason for an unknown field or an empty column.
bool ParseColumnMap(std::string_view text, ColumnMap& map, std::string& error);

// The bounds of a book: its bytes (the reader's caller refuses larger
// files), rows (CSV) or cards (vCard), and how much of a field a message
// shows.
constexpr std::size_t kMaxBookBytes = 16u << 20;
constexpr std::size_t kMaxBookRows = 100000;
constexpr std::size_t kShownFieldCharacters = 60;

// UTF-16 text (with a byte order mark, or without one when every other
// byte of its start is 0) as UTF-8; false when the bytes are not UTF-16.
// which says "UTF-16LE" or "UTF-16BE".
bool Utf16ToUtf8(std::string_view bytes, std::string& utf8, std::string& which);

// Text of a small file as UTF-8: UTF-16 (see Utf16ToUtf8), a UTF-8 file
// (with or without its byte order mark) as it is, anything else as
// Windows-1252.
std::string BookTextAsUtf8(std::string_view bytes);

// A field as a message shows it: at most kShownFieldCharacters characters
// (then "…"), control characters as \xNN.
std::string ShownField(std::string_view utf8);

// A CSV book: a header row, then one address a row; comma or semicolon
// between fields, whichever the header uses more. Columns are found by
// their German or English names unless the map names them; the others are
// listed in the notes. Each row is read as UTF-8, a row that is not UTF-8
// as Windows-1252 (and said so); a UTF-16 book is recognised and read. A
// row that cannot be read (csv_rows.hpp), or that holds a NUL, stays in
// the book with its problem, and the rows after it are read on.
AddressBook ReadCsvBook(std::string_view bytes, const ColumnMap& map = {});

// A vCard book (3.0 and 4.0, and the 2.1 that phones still export): one or
// many cards; FN or N for the name, the home (else preferred, else first)
// ADR for the address; folded lines, quoted-printable and charsets.
AddressBook ReadVcardBook(std::string_view bytes);

// CSV or vCard by the content: a book that starts with BEGIN:VCARD (after
// blanks) is a vCard book.
AddressBook ReadAddressBook(std::string_view bytes, const ColumnMap& map = {});

// Text without the blanks, tabs and line ends around it.
std::string Trim(std::string_view s);

// The pieces of text between separators, empty ones included: n
// separators give n + 1 pieces, an empty text one empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);

// UTF-8 text in code page 437, the character set of the system font.
// Characters the code page lacks become their nearest letters ("ł" gives
// "l", "€" gives "EUR"); each such change is listed in `changed` ("ł>l"),
// and each character that has no such letter in `undrawable`.
struct Cp437Text {
  std::string text;
  std::vector<std::string> changed;
  std::vector<std::string> undrawable;
};
Cp437Text ToCp437Nearest(std::string_view utf8);

}  // namespace cards
