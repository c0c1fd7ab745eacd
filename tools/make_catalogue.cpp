// make_catalogue OUT.cpp CODE=FILE.po...
//
// Turns the translations of the designer's texts (GNU gettext .po files,
// UTF-8) into a table compiled into the program, so that it runs without
// installed locale files. German is the source text: each msgid is a text
// exactly as the designer prints it. A msgid holding "%s" is a pattern: the
// text before and after it is matched around whatever the program puts in
// between. The msgid "j" and "n" of the context "answer" are the keys that
// answer yes and no.
//
// The fit check: a translation must fit in the cells its German text takes
// on the page (the program fills a shorter one up with blanks), so no screen
// of the designer changes its layout. An entry that runs over its room fails
// the build with its file, line and both lengths.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_script.hpp"

namespace {

struct Entry {
  std::string context, id, str;
  bool fuzzy = false;
  int line = 0;
};

// One string of a .po line: the text between the quotes, escapes undone.
bool Unquote(const std::string& s, std::string& out) {
  const std::size_t open = s.find('"'), close = s.rfind('"');
  if (open == std::string::npos || close == open) return false;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= close) return false;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

bool ReadPo(const std::string& file, std::vector<Entry>& entries, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  Entry current;
  std::string* target = nullptr;
  bool fuzzy = false;
  auto finish = [&] {
    if (!current.id.empty() || !current.str.empty()) {
      current.fuzzy = fuzzy;
      entries.push_back(current);
    }
    current = Entry{};
    target = nullptr;
    fuzzy = false;
  };
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#,", 0) == 0) {
      if (target == &current.str) finish();
      fuzzy = fuzzy || line.find("fuzzy") != std::string::npos;
      continue;
    }
    if (line.empty() || line[0] == '#') {
      if (target == &current.str) finish();
      continue;
    }
    const auto keyword = [&](const char* word) { return line.rfind(word, 0) == 0; };
    if (keyword("msgctxt ")) {
      if (target == &current.str) finish();
      target = &current.context;
    } else if (keyword("msgid ")) {
      if (target == &current.str) finish();
      target = &current.id;
      current.line = number;
    } else if (keyword("msgstr ")) {
      target = &current.str;
    } else if (line[0] != '"' || target == nullptr) {
      error = file + ":" + std::to_string(number) + ": not a line of a .po file";
      return false;
    }
    if (!Unquote(line, *target)) {
      error = file + ":" + std::to_string(number) + ": a string is not closed or has an unknown escape";
      return false;
    }
  }
  finish();
  return true;
}

// UTF-8 to code page 437, every character or none.
bool ToCp437(const std::string& utf8, std::string& out) {
  static const std::map<char32_t, unsigned char> table = [] {
    std::map<char32_t, unsigned char> t;
    for (int c = 255; c >= 1; --c) t[platform::Cp437ToUnicode(static_cast<unsigned char>(c))] = static_cast<unsigned char>(c);
    for (int c = 32; c < 127; ++c) t[char32_t(c)] = static_cast<unsigned char>(c);
    return t;
  }();
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + std::size_t(length) > utf8.size()) return false;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
    const auto it = table.find(c);
    if (it == table.end()) return false;
    out += char(it->second);
    i += std::size_t(length);
  }
  return true;
}

// A C++ string literal of code page 437 bytes (octal escapes, which never
// run on into a following digit the way hex escapes do).
std::string Literal(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"' && c != '\\' && c != '?') {
      out += ch;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
  }
  return out + "\"";
}

struct Language {
  std::string code;
  std::vector<std::pair<std::string, std::string>> texts;     // German, shown
  std::vector<std::pair<std::string, std::string>> patterns;  // German with %s, shown with %s
  char yes = 0, no = 0;
};

bool MakeLanguage(const std::string& code, const std::string& file, Language& language, std::string& error) {
  std::vector<Entry> entries;
  if (!ReadPo(file, entries, error)) return false;
  language.code = code;
  std::vector<std::string> over;
  for (const Entry& e : entries) {
    if (e.id.empty() || e.str.empty() || e.fuzzy) continue;  // the header, untranslated or unsure: German
    std::string id, str;
    const std::string where = file + ":" + std::to_string(e.line) + ": ";
    if (!ToCp437(e.id, id) || !ToCp437(e.str, str)) {
      error = where + "a character that code page 437 does not have";
      return false;
    }
    if (e.context == "answer") {
      if (str.size() != 1 || (id != "j" && id != "n")) {
        error = where + "an answer is one key, for \"j\" or \"n\"";
        return false;
      }
      (id == "j" ? language.yes : language.no) = str[0];
      continue;
    }
    const std::size_t hole = id.find("%s");
    if (hole != std::string::npos) {
      if (id.find("%s", hole + 2) != std::string::npos || str.find("%s") == std::string::npos ||
          str.find("%s", str.find("%s") + 2) != std::string::npos) {
        error = where + "a pattern holds \"%s\" once, in the German text and in the translation";
        return false;
      }
    }
    if (str.size() > id.size()) {
      over.push_back(where + "\"" + e.str + "\" takes " + std::to_string(str.size()) + " cells, its German text \"" +
                     e.id + "\" " + std::to_string(id.size()));
      continue;
    }
    if (hole != std::string::npos) {
      language.patterns.emplace_back(id, str);
    } else {
      language.texts.emplace_back(id, str + std::string(id.size() - str.size(), ' '));
    }
  }
  if (!over.empty()) {
    error = "translations that run over the room of their German text:";
    for (const std::string& o : over) error += "\n  " + o;
    return false;
  }
  if (language.yes == 0 || language.no == 0) {
    error = file + ": the answers (msgctxt \"answer\", msgid \"j\" and \"n\") are missing";
    return false;
  }
  std::sort(language.texts.begin(), language.texts.end());
  const auto twin = std::adjacent_find(language.texts.begin(), language.texts.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; });
  if (twin != language.texts.end()) {
    error = file + ": \"" + twin->first + "\" is translated twice";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_catalogue OUT.cpp CODE=FILE.po...\n");
    return 2;
  }
  std::vector<Language> languages;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "make_catalogue: %s is not CODE=FILE.po\n", argv[i]);
      return 2;
    }
    Language language;
    std::string error;
    if (!MakeLanguage(arg.substr(0, eq), arg.substr(eq + 1), language, error)) {
      std::fprintf(stderr, "make_catalogue: %s\n", error.c_str());
      return 1;
    }
    languages.push_back(std::move(language));
  }
  std::ostringstream out;
  out << "// Made by tools/make_catalogue from the .po files; do not edit.\n"
      << "#include \"screen/catalogue_data.hpp\"\n\nnamespace screen::catalogue_data {\nnamespace {\n\n";
  for (const Language& l : languages) {
    out << "constexpr Text k_" << l.code << "_texts[] = {\n";
    for (const auto& [id, str] : l.texts) out << "    {" << Literal(id) << ", " << Literal(str) << "},\n";
    out << "    {\"\", \"\"}};\n";
    out << "constexpr Text k_" << l.code << "_patterns[] = {\n";
    for (const auto& [id, str] : l.patterns) out << "    {" << Literal(id) << ", " << Literal(str) << "},\n";
    out << "    {\"\", \"\"}};\n\n";
  }
  out << "}  // namespace\n\nconst Catalogue kCatalogues[] = {\n";
  for (const Language& l : languages) {
    out << "    {\"" << l.code << "\", {k_" << l.code << "_texts, " << l.texts.size() << "}, {k_" << l.code
        << "_patterns, " << l.patterns.size() << "}, '" << l.yes << "', '" << l.no << "'},\n";
  }
  out << "};\nconst std::size_t kCatalogueCount = " << languages.size() << ";\n\n}  // namespace screen::catalogue_data\n";
  std::ofstream file(argv[1], std::ios::trunc);
  file << out.str();
  if (!file) {
    std::fprintf(stderr, "make_catalogue: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
