// CSV in the web build, read as libcsv reads it in its default, lenient
// mode: blanks around unquoted fields dropped, a quote inside a field kept,
// empty lines skipped, CR, LF and CR LF ending rows.
#include "cards/csv_rows.hpp"

namespace cards {

std::vector<std::vector<std::string>> CsvRows(std::string_view text, unsigned char separator) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, was_quoted = false, any = false;
  const auto trim = [](std::string& f) {
    const auto first = f.find_first_not_of(" \t"), last = f.find_last_not_of(" \t");
    f = first == std::string::npos ? std::string() : f.substr(first, last - first + 1);
  };
  const auto end_field = [&] {
    if (!was_quoted) trim(field);
    row.push_back(std::move(field));
    field.clear();
    was_quoted = false;
    any = false;
  };
  const auto end_row = [&] {
    if (row.empty() && !any && field.empty()) return;  // an empty line
    end_field();
    rows.push_back(std::move(row));
    row.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && !any) {
      quoted = was_quoted = any = true;
      field.clear();
    } else if (static_cast<unsigned char>(c) == separator) {
      end_field();
    } else if (c == '\r' || c == '\n') {
      end_row();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (!was_quoted) {
      if (c != ' ' && c != '\t') any = true;
      if (any || !field.empty()) field += c;
    }
  }
  end_row();
  return rows;
}

}  // namespace cards
