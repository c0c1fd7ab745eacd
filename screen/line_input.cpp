/*
 * Reads one edited line from the keyboard and turns such a line into a text, a number or a rounded
 * whole number. LineInput keeps the typed characters and their screen cells side by side, so that
 * erasing can step back across wrapped rows. TextAnswer and NumberAnswer work on the finished
 * string alone, an empty one included, and share no state with the input loop.
 */
#include "screen/line_input.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <cmath>
#include <limits>

#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

constexpr char kEsc = 27, kEnter = 13, kBackspace = 8, kTab = 9;
constexpr int kLastEchoColumn = 79;
constexpr int kLastEchoRow = 24;

struct Cell {
  int row, column;
};

}  // namespace

std::string LineInput(const std::string& prompt, const std::string& typed) {
  Print(prompt);
  Print("? ");
  // A long answer continues on the next row under its own start, never in
  // column 80 or row 25 (the screen frame) and never over the card.
  const int wrap_column = std::min(CursorColumn(), kLastEchoColumn);
  std::string line;
  // Runs in step with line, one cell for each character; erase_last takes from both and must not
  // be called when they are empty.
  std::vector<Cell> cells;  // where each echoed character stands
  auto erase_last = [&] {
    const Cell c = cells.back();
    cells.pop_back();
    line.pop_back();
    if (c.row <= kLastEchoRow) DrawCell(c.row, c.column, ' ');
    Locate(c.row, c.column);
  };
  auto add = [&](char ch) {
    // The wrap comes before the cell is recorded, so that cells holds the place where the
    // character really goes.
    if (CursorColumn() > kLastEchoColumn) Locate(CursorRow() + 1, wrap_column);
    cells.push_back({CursorRow(), CursorColumn()});
    line.push_back(ch);
    if (CursorRow() <= kLastEchoRow) {
      // A tab is echoed as one blank, so that each character fills one cell; line keeps the tab
      // itself.
      Print(std::string_view(ch == kTab ? " " : &line.back(), 1));
    } else {
      Locate(CursorRow(), CursorColumn() + 1);  // taken, but not shown
    }
  };
  for (const char ch : typed.substr(0, kMaxLineInput)) add(ch);
  for (;;) {
    const platform::KeyPress key = platform::WaitKey();
    if (key.size() == 2) {
      if (KeyCodeOf(key) == screen::key::Left && !line.empty()) erase_last();
      continue;
    }
    const char ch = key[0];
    if (ch == kEnter) break;
    if (ch == kBackspace) {
      if (!line.empty()) erase_last();
      continue;
    }
    if (ch == kEsc) {
      while (!line.empty()) erase_last();
      continue;
    }
    // Compared unsigned, since codes above 127 may be negative as char and would be dropped with
    // the control characters.
    if (static_cast<unsigned char>(ch) < 32 && ch != kTab) continue;
    if (line.size() >= kMaxLineInput) continue;
    add(ch);
  }
  Print("", true);
  return line;
}

std::string TextAnswer(const std::string& line) {
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (p < line.size() && line[p] == '"') {
    // When the quote is never closed, find gives npos and the answer is the rest of the line.
    const std::size_t close = line.find('"', p + 1);
    return line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
  }
  const std::size_t comma = line.find(',', p);
  return line.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
}

double NumberAnswer(const std::string& line) {
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  std::string number;
  if (p < line.size() && (line[p] == '+' || line[p] == '-')) number.push_back(line[p++]);
  std::size_t digits = 0;
  while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
    number.push_back(line[p++]);
    ++digits;
  }
  if (p < line.size() && line[p] == '.') {
    number.push_back(line[p++]);
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
      number.push_back(line[p++]);
      ++digits;
    }
  }
  // A sign or a point without digits is no number: "-." gives 0.
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (p < line.size() && std::strchr("EeDd", line[p]) != nullptr && line[p] != '\0') {
    std::size_t q = p + 1;
    // Written as e whichever letter was typed, because strtod does not take D: "1D3" becomes "1e3"
    // and gives 1000.
    std::string exponent = "e";
    if (q < line.size() && (line[q] == '+' || line[q] == '-')) exponent.push_back(line[q++]);
    // The exponent's value, held within a range that already over- or
    // underflows every double, so that long exponents keep their meaning.
    long value = 0;
    std::size_t exp_digits = 0;
    while (q < line.size() && std::isdigit(static_cast<unsigned char>(line[q]))) {
      // For "1E123456" the value goes from 12345 to 99999 instead of 123456 and stays there, so
      // long cannot overflow.
      value = std::min(value * 10 + (line[q] - '0'), 99999L);
      ++q;
      ++exp_digits;
    }
    if (exp_digits > 0) number += exponent + std::to_string(value);
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // strtod answers an overflow with an infinity; the largest finite double of the same sign takes
  // its place.
  return std::isfinite(value) ? value : (value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max());
}

std::int32_t RoundHalfEven(double value) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(value)) return 0;
  const double r = std::nearbyint(value);  // the default rounding mode: halves to even
  // The limits are tested before the cast, because converting a double outside the integer range
  // is undefined. 2.5 gives 2, 3.5 gives 4 and 3e9 gives 2147483647.
  if (r <= lo) return std::numeric_limits<std::int32_t>::min();
  if (r >= hi) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(r);
}

}  // namespace screen
