// The keyboard line input and the two ways of reading its answer.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

constexpr std::size_t kMaxLineInput = 255;

// At the text cursor: prints the prompt and "? ", echoes the typed line
// (Backspace and cursor-left delete the last character, Esc erases the
// line, CR ends it) and moves the cursor to the next row. Returns the line.
// `typed` stands in the line already, to be edited, the cursor at its end.
std::string LineInput(const std::string& prompt, const std::string& typed = {});

// A text answer: leading blanks and tabs dropped; ends before the first
// comma; a leading double quote runs to the next one (commas allowed).
std::string TextAnswer(const std::string& line);
// A number answer: sign, digits, decimal part and exponent (E or D) after
// leading blanks; 0 when the line does not begin with a number.
double NumberAnswer(const std::string& line);
// Rounds to the nearest whole number, halves to the even neighbour, kept
// within the range of a 32-bit signed integer.
std::int32_t RoundHalfEven(double value);

}  // namespace screen
