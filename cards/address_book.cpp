// The readers of address books: CSV (csv_rows.hpp), vCard by hand (no
// library for it is packaged), and the turn of UTF-8 text into the system
// font's code page.
#include "cards/address_book.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "cards/cards.hpp"
#include "cards/csv_rows.hpp"
#include "platform/key_script.hpp"
#include "platform/printable.hpp"

namespace cards {

namespace {

// ---------------------------------------------------------------- UTF-8

bool IsUtf8(std::string_view s) {
  // Walks one sequence at a time: the lead byte says how many continuation bytes must follow, and
  // i then jumps over them. Empty text passes. Callers treat a false as Windows-1252, so one stray
  // byte is enough to switch the decoding of a whole value or row.
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t more = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, and leads
    // above 0xF4 would pass U+10FFFF.
    if (c < 0x80) more = 0;
    else if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else return false;
    for (std::size_t k = 1; k <= more; ++k) {
      // A sequence cut off by the end of the text fails here too, before the missing byte is read.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}


// The code point at s[i] (valid UTF-8), and its length in bytes.
char32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t& length) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  // The lead byte alone gives the count of bytes to follow. The mask in the next line then keeps
  // its payload bits: 0x1F for one more byte, 0x0F for two, 0x07 for three. For "ä" (C3 A4) that
  // is 0x03, and 0x03 << 6 | 0x24 gives 0xE4.
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 0 ? lead : char32_t(lead & (0x3F >> more));
  length = 1;
  // The bound keeps a cut-off sequence inside the text. length counts the bytes really taken and
  // is at least 1, so a caller that steps by it moves on.
  for (int k = 0; k < more && i + length < s.size(); ++k, ++length) {
    c = (c << 6) | (static_cast<unsigned char>(s[i + length]) & 0x3F);
  }
  return c;
}

// Windows-1252 bytes 0x80 to 0x9F; the rest is Latin-1. The five bytes the
// code page leaves free become U+FFFD.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The table serves only the 32 bytes from 0x80 to 0x9F; outside them the byte value is already
    // the code point.
    platform::AppendUtf8(c >= 0x80 && c < 0xA0 ? kWindows1252High[c - 0x80] : char32_t(c), out);
  }
  return out;
}

// ---------------------------------------------------------------- text helpers

// Line breaks and tabs inside a field become blanks, runs of blanks one.
std::string OneLine(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      // A blank is added only after a non-blank, so leading blanks vanish at once and at most one
      // is left at the end, which Trim takes off.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return Trim(out);
}

// Empty parts are skipped together with their blank, so callers can pass optional pieces freely:
// {"Jane", "", "Doe"} gives "Jane Doe".
std::string JoinWords(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view p : parts) {
    const std::string t = Trim(p);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// A header or field name reduced to its letters and digits in lower case,
// umlauts and ß spelt out: "Straße" and "STRASSE" both give "strasse".
std::string Normalised(std::string_view name) {
  std::string out;
  // Steps by code points, not bytes, so that umlauts can be recognised. Blanks, punctuation and
  // other letters outside ASCII drop out: "Straße / Nr." becomes "strassenr". A name made of such
  // characters alone gives an empty string.
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = 1;
    const char32_t c = NextCodePoint(name, i, length);
    i += length;
    if (c < 0x80) {
      const char a = char(c);
      if (a >= 'A' && a <= 'Z') out += char(a - 'A' + 'a');
      else if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9')) out += a;
      continue;
    }
    switch (c) {
      case U'ä': case U'Ä': out += "ae"; break;
      case U'ö': case U'Ö': out += "oe"; break;
      case U'ü': case U'Ü': out += "ue"; break;
      case U'ß': out += "ss"; break;
      default: break;
    }
  }
  return out;
}

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters pass untouched, so the text
// stays valid and keeps its length.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

// ---------------------------------------------------------------- CSV

struct FieldNames {
  // The names are compared with the result of Normalised, so an entry must be spelt as that
  // function writes it: "strasse" can match, "straße" could not.
  BookField field;
  std::initializer_list<const char*> names;  // normalised
};

// Headers as German and English spreadsheets and mail programs write them;
// "Privat:"/"Home" in front is dropped before looking them up.
const FieldNames kFieldNames[] = {
    {BookField::Name, {"name", "fullname", "displayname", "anzeigename", "vollername", "vollstaendigername"}},
    {BookField::FirstName, {"vorname", "firstname", "givenname"}},
    {BookField::LastName, {"nachname", "lastname", "surname", "familyname", "familienname"}},
    {BookField::Extra, {"zusatz", "co", "adresszusatz", "address2", "adresse2", "addressline2", "extra"}},
    {BookField::Street,
     {"strasse", "str", "strasseundhausnummer", "adresse", "address", "address1", "adresse1", "addressline1",
      "street", "streetaddress", "anschrift"}},
    {BookField::HouseNumber, {"hausnummer", "hausnr", "nr", "housenumber"}},
    {BookField::Postcode, {"plz", "postleitzahl", "zip", "zipcode", "postalcode", "postcode"}},
    {BookField::Town, {"ort", "stadt", "city", "town", "wohnort"}},
};

// Field names of --columns, German and English.
const FieldNames kMapNames[] = {
    {BookField::Name, {"name"}},
    {BookField::FirstName, {"vorname", "firstname"}},
    {BookField::LastName, {"nachname", "lastname"}},
    {BookField::Extra, {"zusatz", "extra", "co"}},
    {BookField::Street, {"strasse", "street"}},
    {BookField::HouseNumber, {"hausnummer", "number"}},
    {BookField::Postcode, {"plz", "postcode", "zip"}},
    {BookField::Town, {"ort", "town", "city"}},
};

std::optional<BookField> FieldOfHeader(std::string_view header) {
  std::string n = Normalised(header);
  for (const char* prefix : {"privat", "private", "home"}) {
    const std::string p = prefix;
    // The header must be longer than the prefix, so a column called just "Home" is not cut to
    // nothing. "Privat: Ort" is normalised to "privatort" and looked up as "ort".
    if (n.size() > p.size() && n.rfind(p, 0) == 0) {
      n = n.substr(p.size());
      break;
    }
  }
  for (const FieldNames& f : kFieldNames) {
    for (const char* name : f.names) {
      if (n == name) return f.field;
    }
  }
  return std::nullopt;
}

// The separator the header row uses more: semicolon or comma (a tab when
// it has neither).
unsigned char Separator(std::string_view text) {
  // Looks at the first record only. Line breaks and separators inside quotes do not count, so the
  // header "Name, Vorname";PLZ;Ort has no commas and two semicolons and gives a semicolon. Equal
  // counts, none included, give the comma.
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons == 0 && commas == 0 && tabs > 0) return '\t';
  return semicolons > commas ? ';' : ',';
}

// The column of a field named in the map: a number from 1, or a header.
std::optional<std::size_t> MappedColumn(const std::string& wanted, const std::vector<std::string>& header) {
  // A name of digits alone is taken as a column number, even if some header consists of the same
  // digits.
  if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // More than six digits become 0, which the range check below refuses; this way std::stoul is
    // not given a number too large for it, which would throw.
    const std::size_t n = wanted.size() > 6 ? 0 : std::stoul(wanted);
    if (n >= 1 && n <= header.size()) return n - 1;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < header.size(); ++i) {
    // Both sides are normalised, so case, blanks and the spelling of umlauts do not matter. The
    // first matching header wins.
    if (Normalised(header[i]) == Normalised(wanted)) return i;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- vCard

struct VcardLine {
  std::string name;                      // upper case, without a group
  std::vector<std::string> params;       // upper case, as "TYPE=HOME" or "HOME"
  std::string value;                     // decoded to UTF-8, still escaped
};

// Key and word must be in upper case, as ParseVcardLine stores the parameters. A parameter without
// "=" is compared with the word whatever the key is, because vCard 2.1 writes ADR;HOME where later
// versions write ADR;TYPE=HOME.
bool HasParam(const VcardLine& line, std::string_view key, std::string_view word) {
  for (const std::string& p : line.params) {
    const std::size_t eq = p.find('=');
    const std::string_view k = eq == std::string::npos ? std::string_view() : std::string_view(p).substr(0, eq);
    std::string_view v = eq == std::string::npos ? std::string_view(p) : std::string_view(p).substr(eq + 1);
    if (eq != std::string::npos && k != key) continue;
    // TYPE=home,work and TYPE="home,work"
    std::string list(v);
    list.erase(std::remove(list.begin(), list.end(), '"'), list.end());
    for (const std::string_view item : SplitAt(list, ',')) {
      if (item == word) return true;
    }
  }
  return false;
}

std::string ParamValue(const VcardLine& line, std::string_view key) {
  for (const std::string& p : line.params) {
    // The "=" must stand right after the key, so a longer name that merely begins with the key is
    // passed over. The first match is returned; an absent parameter and one with an empty value
    // both give an empty string.
    if (p.size() > key.size() && p.compare(0, key.size(), key) == 0 && p[key.size()] == '=') {
      std::string v = p.substr(key.size() + 1);
      v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
      return v;
    }
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Gives back raw bytes, not yet text: "=C3=A4" becomes the two bytes C3 A4, and ParseVcardLine
// decides on their charset afterwards.
std::string QuotedPrintable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An "=" without two hex digits behind it is kept as it stands, so a badly encoded value loses
    // no characters.
    if (s[i] == '=' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else if (s[i] == '=' && i + 1 == s.size()) {
      // a soft break left at the very end
    } else {
      out += s[i];
    }
  }
  return out;
}

// The value's components, split at unescaped semicolons and unescaped.
std::vector<std::string> Components(std::string_view value) {
  // Starts with one empty component, so the result has at least one element and AddressOfCard may
  // take [0] without a check.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Escapes are resolved in the same pass as the split, since afterwards an escaped semicolon
    // could not be told from a separator: "a\;b;c" gives "a;b" and "c". A lone backslash at the
    // very end stays as text.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// A value with fewer components than its standard names is accepted; what is absent reads as
// empty. The line breaks that Components made from \n become blanks here.
std::string Component(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? OneLine(parts[i]) : std::string();
}

// Searches the raw head as plain text because LogicalLines needs the answer before a line is whole
// enough for ParseVcardLine.
bool QuotedPrintableParams(std::string_view head) {
  return Upper(head).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Logical lines: folded lines joined (a line that starts with a blank or a
// tab continues the one before), quoted-printable soft breaks joined.
std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> physical;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Lines may end in LF or CR LF; the CR has to go first, or the test for a "=" at the end of a
    // line would fail.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    physical.emplace_back(line);
    start = end + 1;
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    const std::string& line = physical[i];
    if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // Only the one character that marks the fold is removed; further blanks belong to the value.
      lines.back() += line.substr(1);
      continue;
    }
    lines.push_back(line);
    // A quoted-printable value that ends in "=" goes on in the next line.
    const std::size_t colon = lines.back().find(':');
    // Joining on a final "=" is limited to quoted-printable because base64 data, such as a photo,
    // may also end in "=" as padding and would swallow the property after it.
    if (colon != std::string::npos && QuotedPrintableParams(std::string_view(lines.back()).substr(0, colon))) {
      while (!lines.back().empty() && lines.back().back() == '=' && i + 1 < physical.size()) {
        lines.back().pop_back();
        // Moving i here takes the line away from the outer loop, so it is not read again as a
        // property. The loop goes on while the joined text still ends in "=". On the last line of
        // the text the "=" stays, and QuotedPrintable drops it.
        std::string next = physical[++i];
        if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) next.erase(0, 1);
        lines.back() += next;
      }
    }
  }
  return lines;
}

std::optional<VcardLine> ParseVcardLine(const std::string& line) {
  // The colon that ends the name and parameters lies outside quotes.
  bool quoted = false;
  std::size_t colon = std::string::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  // A line without such a colon is no property; ReadVcardBook skips it and reads on.
  if (colon == std::string::npos) return std::nullopt;
  VcardLine out;
  // The pieces in parts are views into head, so head must live as long as they are used. SplitAt
  // gives at least one piece, which makes parts[0] valid even for an empty head.
  const std::string head = Upper(line.substr(0, colon));
  const std::vector<std::string_view> parts = SplitAt(head, ';');
  // A group in front of the name is cut off: "item1.ADR" is read as "ADR".
  const std::size_t dot = parts[0].rfind('.');
  out.name = dot == std::string_view::npos ? parts[0] : parts[0].substr(dot + 1);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!parts[i].empty()) out.params.emplace_back(parts[i]);
  }
  std::string value = line.substr(colon + 1);
  // The order matters: the charset describes the decoded bytes, so quoted-printable must be undone
  // before the text is converted. Backslash escapes stay for Components, which needs them to split
  // the value.
  if (HasParam(out, "ENCODING", "QUOTED-PRINTABLE")) value = QuotedPrintable(value);
  const std::string charset = ParamValue(out, "CHARSET");
  const bool latin = charset.find("8859") != std::string::npos || charset.find("1252") != std::string::npos;
  // A charset naming 8859 or 1252 is converted even if the bytes would pass as UTF-8. With another
  // charset or none, Windows-1252 is used only when the bytes are not UTF-8.
  out.value = latin || !IsUtf8(value) ? Windows1252ToUtf8(value) : value;
  return out;
}

// Collects the raw values of one card until it ends, so FN, N and ADR may come in whatever order
// the card has them.
struct VcardDraft {
  int number = 0;
  std::string fn;
  std::string n;
  std::vector<std::pair<int, std::string>> addresses;  // rank, raw ADR value
};

BookAddress AddressOfCard(const VcardDraft& card) {
  BookAddress a;
  a.number = card.number;
  if (!card.fn.empty()) {
    a.name = OneLine(Components(card.fn)[0]);
  }
  if (a.name.empty() && !card.n.empty()) {
    const std::vector<std::string> n = Components(card.n);
    // N is stored as family, given, additional, prefix, suffix; the indices put it in speaking
    // order. "Doe;Jane;M.;Dr.;Jr." becomes "Dr. Jane M. Doe Jr.".
    a.name = JoinWords({Component(n, 3), Component(n, 1), Component(n, 2), Component(n, 0), Component(n, 4)});
  }
  if (!card.addresses.empty()) {
    const auto best = std::min_element(card.addresses.begin(), card.addresses.end(),
                                       [](const auto& x, const auto& y) { return x.first < y.first; });
    // ADR holds post box, extended address, street, town, region, postcode and country in this
    // order. Region (4) and country (6) are not taken over, and the post box stands in only when
    // there is no street.
    const std::vector<std::string> adr = Components(best->second);
    a.extra = Component(adr, 1);
    a.street = Component(adr, 2);
    const std::string box = Component(adr, 0);
    if (a.street.empty() && !box.empty()) a.street = "Postfach " + box;
    a.town = Component(adr, 3);
    a.postcode = Component(adr, 5);
  }
  return a;
}

}  // namespace

std::string Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// The pieces are views into the caller's text and must not outlive it. A separator at the very end
// leaves start at the size of the text, where substr still gives the last, empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// Entries go into the map as they are read, so after a false it may already hold the earlier ones.
// A later entry for the same field replaces the earlier. Empty items are skipped, so an empty text
// changes nothing and succeeds.
bool ParseColumnMap(std::string_view text, ColumnMap& map, std::string& error) {
  for (const std::string_view item : SplitAt(text, ',')) {
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string field = Normalised(item.substr(0, eq));
    // Only the first "=" divides the item, so a column title may contain another one. "plz" and
    // "plz=" both end up empty and are refused below.
    const std::string column = eq == std::string_view::npos ? std::string() : Trim(item.substr(eq + 1));
    if (column.empty()) {
      error = "--columns: \"" + std::string(item) + "\" names no column (FIELD=COLUMN)";
      return false;
    }
    bool known = false;
    for (const FieldNames& f : kMapNames) {
      for (const char* name : f.names) {
        if (field == name) {
          map[std::size_t(f.field)] = column;
          known = true;
        }
      }
    }
    if (!known) {
      error = "--columns: unknown field \"" + std::string(item.substr(0, eq)) +
              "\" (name, vorname, nachname, zusatz, strasse, hausnummer, plz, ort)";
      return false;
    }
  }
  return true;
}

// The output arguments are written only once the bytes are accepted as UTF-16; on false they keep
// their old contents.
bool Utf16ToUtf8(std::string_view bytes, std::string& utf8, std::string& which) {
  bool little = true;
  std::size_t at = 0;
  if (bytes.starts_with("\xFF\xFE")) {
    at = 2;
  } else if (bytes.starts_with("\xFE\xFF")) {
    little = false;
    at = 2;
  } else {
    // Without a byte order mark: text of Latin letters has a 0 in every
    // other byte, and none in the others.
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 512) / 2;
    std::size_t zero_even = 0, zero_odd = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
      zero_even += bytes[2 * i] == 0;
      zero_odd += bytes[2 * i + 1] == 0;
    }
    // Zeros must occur on one side only, and in at least half of the sampled pairs. "A", 0, "B", 0
    // has zeros at both odd places of two pairs and counts as little-endian. Plain ASCII has no
    // zeros on either side and is refused.
    if (pairs < 2 || (zero_even > 0) == (zero_odd > 0) || std::max(zero_even, zero_odd) * 2 < pairs) return false;
    little = zero_odd > 0;
  }
  which = little ? "UTF-16LE" : "UTF-16BE";
  utf8.clear();
  utf8.reserve(bytes.size());
  // Reads two bytes without a bounds check, so callers must first make sure that i + 1 lies inside
  // the text.
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
  };
  // Starts behind the byte order mark if there was one. An odd byte left at the end is ignored.
  for (std::size_t i = at; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      // A pair adds its two ten-bit halves to 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. The second unit is then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // half a pair
    }
    platform::AppendUtf8(c, utf8);
  }
  return true;
}

std::string BookTextAsUtf8(std::string_view bytes) {
  std::string utf8, which;
  // UTF-16 has to be tried first: without a mark, Latin text in it is ASCII bytes and zeros, which
  // IsUtf8 would accept as they stand.
  if (Utf16ToUtf8(bytes, utf8, which)) return utf8;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return IsUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::string ShownField(std::string_view utf8) { return platform::PrintableText(utf8, kShownFieldCharacters); }

// kind is set only after the header has been accepted, so each early return leaves it empty and
// the caller sees that the book gave no addresses.
AddressBook ReadCsvBook(std::string_view bytes, const ColumnMap& map) {
  AddressBook book;
  std::string text, which;
  if (Utf16ToUtf8(bytes, text, which)) {
    book.notes.push_back({0, "the book is " + which + " text; read as such"});
  } else {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    text = std::string(bytes);
  }
  // The separator is one byte in ASCII, so the rows can be split before their encoding is known;
  // that is settled row by row below.
  const std::vector<CsvRow> rows = CsvRows(text, Separator(text));
  if (rows.empty()) {
    book.problems.push_back({0, "the book is empty: a header row and one row an address were expected"});
    return book;
  }
  // The 1 makes room for the header row, which is no address.
  if (rows.size() > kMaxBookRows + 1) {
    book.problems.push_back({0, "the book has more than 100,000 rows of addresses; split it into smaller books"});
    return book;
  }
  // Each row in UTF-8; a row that is not is Windows-1252. A book that is
  // Windows-1252 throughout is said once, a row of it among UTF-8 rows
  // each time.
  std::vector<std::vector<std::string>> fields(rows.size());
  std::vector<bool> windows1252(rows.size(), false);
  bool any_utf8 = false;
  std::size_t any_windows1252 = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    bool w = false;
    for (const std::string& f : rows[r].fields) {
      if (!IsUtf8(f)) w = true;
    }
    // One field that is not UTF-8 turns the whole row to Windows-1252, so a row is never read in
    // two encodings.
    for (const std::string& f : rows[r].fields) fields[r].push_back(w ? Windows1252ToUtf8(f) : f);
    windows1252[r] = w;
    any_windows1252 += w;
    // Only a row with bytes above 0x7F counts as UTF-8 evidence, since plain ASCII reads the same
    // either way. The pass over the whole book must end before any note is made, because the note
    // depends on whether both encodings occur.
    any_utf8 = any_utf8 || (!w && std::any_of(rows[r].fields.begin(), rows[r].fields.end(), [](const std::string& f) {
                              return std::any_of(f.begin(), f.end(), [](char c) { return (c & 0x80) != 0; });
                            }));
  }
  if (any_windows1252 > 0 && !any_utf8) book.notes.push_back({0, "the book is not UTF-8; read as Windows-1252"});

  const CsvRow& head = rows[0];
  if (!head.problem.empty()) {
    book.problems.push_back({head.line, "the header row cannot be read: " + head.problem});
    return book;
  }
  const std::vector<std::string>& header = fields[0];
  std::array<std::optional<std::size_t>, std::size_t(BookField::Count)> column;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::optional<BookField> f = FieldOfHeader(header[i]);
    // The first column with a matching title gets the field. A second "Ort" stays unassigned and
    // is listed among the unused columns.
    if (f && !column[std::size_t(*f)]) column[std::size_t(*f)] = i;
  }
  // Runs after the headers have been looked up, so an entry of the map replaces what the title
  // suggested. A map entry that finds no column ends the reading rather than falling back to the
  // title.
  for (std::size_t f = 0; f < map.size(); ++f) {
    if (map[f].empty()) continue;
    column[f] = MappedColumn(map[f], header);
    if (!column[f]) {
      book.problems.push_back({0, "--columns: the book has no column \"" + ShownField(map[f]) + "\""});
      return book;
    }
  }
  const auto has = [&](BookField f) { return column[std::size_t(f)].has_value(); };
  // One of the three name columns is enough. A missing street column is no reason to refuse the
  // book.
  const bool named = has(BookField::Name) || has(BookField::FirstName) || has(BookField::LastName);
  if (!named || !has(BookField::Postcode) || !has(BookField::Town)) {
    book.problems.push_back({0, "the header row names no columns for the name, the postcode and the town "
                                "(such as Name, PLZ, Ort); --columns can name them"});
    return book;
  }
  // Every column the header names that gives no field, once.
  std::vector<std::string> unused;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string name = OneLine(header[i]);
    // An empty optional never equals i, so fields without a column mark nothing as used.
    const bool used = std::any_of(column.begin(), column.end(), [&](const auto& c) { return c == i; });
    if (used || name.empty() || std::find(unused.begin(), unused.end(), name) != unused.end()) continue;
    unused.push_back(name);
  }
  for (const std::string& name : unused) {
    book.notes.push_back({0, "column '" + ShownField(name) + "' not used: map it with --columns"});
  }

  book.kind = "CSV";
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const std::vector<std::string>& row = fields[r];
    BookAddress a;
    a.number = rows[r].line;
    if (!rows[r].problem.empty()) {
      const std::string_view line = rows[r].text;
      // The row's text is still in its original bytes, unlike fields, so it is converted here
      // before it is shown.
      a.problems.push_back(rows[r].problem + "; the row is left out and the book read on from the next line: " +
                           ShownField(IsUtf8(line) ? std::string(line) : Windows1252ToUtf8(line)));
      book.addresses.push_back(std::move(a));
      continue;
    }
    // Also true for a row with no fields, so blank lines leave no address. Later rows keep their
    // numbers because those come from the CSV reader, not from a count of addresses.
    if (std::all_of(row.begin(), row.end(), [](const std::string& f) { return Trim(f).empty(); })) continue;
    // Trim does not count NUL as a blank, so a row of NULs alone gets past the test above and is
    // reported here.
    if (std::any_of(row.begin(), row.end(), [](const std::string& f) { return f.find('\0') != std::string::npos; })) {
      a.problems.push_back("the row holds a NUL byte (is the book a spreadsheet's own file, not CSV?)");
      book.addresses.push_back(std::move(a));
      continue;
    }
    // Said per row only when the book mixes encodings; otherwise the single note for the book
    // already covers it.
    if (windows1252[r] && any_utf8) a.notes.push_back("not UTF-8; read as Windows-1252");
    const auto get = [&](BookField f) {
      const std::optional<std::size_t> c = column[std::size_t(f)];
      // A row shorter than the header gives empty fields for the columns it lacks.
      return c && *c < row.size() ? OneLine(row[*c]) : std::string();
    };
    a.name = get(BookField::Name);
    // A filled full name wins; the parts are used only when it is empty or has no column, and then
    // row by row.
    if (a.name.empty()) a.name = JoinWords({get(BookField::FirstName), get(BookField::LastName)});
    a.extra = get(BookField::Extra);
    a.street = JoinWords({get(BookField::Street), get(BookField::HouseNumber)});
    a.postcode = get(BookField::Postcode);
    a.town = get(BookField::Town);
    book.addresses.push_back(std::move(a));
  }
  return book;
}

namespace {

// A card whose name or address lines pass the bound of a field is a
// problem of its own.
BookAddress BoundedAddress(BookAddress a) {
  // Stops at the first field over the bound and gives back an entry with only the number and the
  // problem, so no part of the oversized card is used. The pointers refer to the local copy a. The
  // size is in bytes, so umlauts count double.
  for (const std::string* field : {&a.name, &a.extra, &a.street, &a.postcode, &a.town}) {
    if (field->size() <= kMaxFieldBytes) continue;
    BookAddress refused;
    refused.number = a.number;
    refused.problems.push_back("a field holds more than 1,000 bytes: " + ShownField(*field));
    return refused;
  }
  return a;
}

}  // namespace

AddressBook ReadVcardBook(std::string_view bytes) {
  AddressBook book;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Holds the card being read and is empty between cards; properties outside BEGIN and END are
  // ignored that way.
  std::optional<VcardDraft> card;
  int count = 0;
  for (const std::string& raw : LogicalLines(bytes)) {
    const std::optional<VcardLine> line = ParseVcardLine(raw);
    if (!line) continue;
    // Upper case serves only the comparison with VCARD; the fields below store line->value with
    // its own case.
    const std::string value = Upper(Trim(line->value));
    if (line->name == "BEGIN" && value == "VCARD") {
      // A new BEGIN drops the open card: it is reported, but its data does not become an address.
      if (card) book.problems.push_back({card->number, "a card without END:VCARD"});
      // Counts cards begun, finished or not. At the bound the addresses read so far are thrown
      // away, so the caller does not get part of a book.
      if (std::size_t(count) >= kMaxBookRows) {
        book.addresses.clear();
        book.problems.push_back({0, "the book has more than 100,000 cards; split it into smaller books"});
        return book;
      }
      card = VcardDraft{};
      card->number = ++count;
    } else if (!card) {
      continue;
    } else if (line->name == "END" && value == "VCARD") {
      book.addresses.push_back(BoundedAddress(AddressOfCard(*card)));
      card.reset();
    } else if (line->name == "FN") {
      // The first value that is not empty stays; repeated FN lines do not change it. N is handled
      // alike.
      if (card->fn.empty()) card->fn = line->value;
    } else if (line->name == "N") {
      if (card->n.empty()) card->n = line->value;
    } else if (line->name == "ADR") {
      // Preference comes in several spellings: ADR;PREF, TYPE=PREF, and PREF=1 in vCard 4.0. The
      // first two are found by HasParam, the last by ParamValue.
      const int rank = HasParam(*line, "TYPE", "HOME") ? 0 : (HasParam(*line, "TYPE", "PREF") || !ParamValue(*line, "PREF").empty()) ? 1 : 2;
      // The count of addresses so far keeps the order within a rank. A work address followed by a
      // home address gets 2000 and 1, so AddressOfCard picks the home one.
      card->addresses.emplace_back(rank * 1000 + int(card->addresses.size()), line->value);
    }
  }
  // Unlike a card cut off by another BEGIN, a card open at the end of the text is kept along with
  // its problem.
  if (card) {
    book.problems.push_back({card->number, "the last card has no END:VCARD; it is read as far as it goes"});
    book.addresses.push_back(BoundedAddress(AddressOfCard(*card)));
  }
  if (count == 0) {
    book.problems.push_back({0, "the file holds no card (BEGIN:VCARD)"});
    return book;
  }
  book.kind = "vCard";
  return book;
}

AddressBook ReadAddressBook(std::string_view bytes, const ColumnMap& map) {
  // head is used only to recognise the format. The readers get the full bytes and remove the byte
  // order mark themselves.
  std::string_view head = bytes;
  if (head.size() >= 3 && head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n')) {
    head.remove_prefix(1);
  }
  if (Upper(head.substr(0, 11)) == "BEGIN:VCARD") return ReadVcardBook(bytes);
  return ReadCsvBook(bytes, map);
}

Cp437Text ToCp437Nearest(std::string_view utf8) {
  Cp437Text out;
  const std::string text = IsUtf8(utf8) ? std::string(utf8) : Windows1252ToUtf8(utf8);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t c = NextCodePoint(text, i, length);
    const std::string_view one = std::string_view(text).substr(i, length);
    i += length;
    // Control characters become blanks, so a line break cannot turn into a symbol of the font. NUL
    // gets -1 and goes the way of characters the code page lacks.
    const int code = c == 0 ? -1 : c < 0x20 ? ' ' : platform::UnicodeToCp437(c);
    if (code >= 0) {
      out.text += char(code);
      continue;
    }
    const std::string nearest = platform::NearestInCp437(one);
    if (nearest.empty()) {
      // The character is left out of the text, and the list is the only trace of it. Neither list
      // is freed of duplicates: a character that occurs twice is entered twice.
      out.undrawable.emplace_back(one);
      continue;
    }
    out.text += nearest;
    out.changed.push_back(std::string(one) + ">" + nearest);
  }
  return out;
}

}  // namespace cards
