// SPDX-License-Identifier: GPL-3.0-or-later
// Reference printer streams for tests, built straight from the rules of the
// two bit-image layouts for a card given pixel by pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// 1 where the card has ink. Called only for page pixels.
using CardInk = std::function<int(int x, int y)>;

inline void Append(std::vector<std::uint8_t>& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(std::uint8_t(b));
}

inline void AppendBlanks(std::vector<std::uint8_t>& out, int n) { out.insert(out.end(), std::size_t(n), 32); }

// 9 pins, "Poster DIN A4": 86 bands of rows y..y+3 from y = 2, each struck
// twice; 60 blank columns, then every pixel column three times.
inline std::vector<std::uint8_t> PosterA4Reference(const CardInk& ink, int margin) {
  std::vector<std::uint8_t> out;
  Append(out, {27, 79});
  for (int band = 0; band < 86; ++band) {
    const int y = 2 + 4 * band;
    std::vector<std::uint8_t> line(60, 0);
    for (int x = 3; x <= 282; ++x) {
      const int value = 192 * ink(x, y) + 48 * ink(x, y + 1) + 12 * ink(x, y + 2) + 3 * ink(x, y + 3);
      for (int k = 0; k < 3; ++k) line.push_back(std::uint8_t(value));
    }
    for (int spacing : {1, 23}) {
      Append(out, {27, 51, spacing});
      AppendBlanks(out, margin);
      Append(out, {27, 76, 132, 3});
      out.insert(out.end(), line.begin(), line.end());
      Append(out, {13, 10});
    }
  }
  Append(out, {12, 13, 10});
  return out;
}

// 24 pins, "Midi Karte": 29 bands of rows y..y+11 from y = 2, rows below
// the page blank; each pixel column as A B C three times.
inline std::vector<std::uint8_t> MidiCardReference(const CardInk& ink, int margin) {
  const auto pixel = [&](int x, int y) { return y < 348 ? ink(x, y) : 0; };
  std::vector<std::uint8_t> out;
  Append(out, {27, 79});
  for (int band = 0; band < 29; ++band) {
    const int y = 2 + 12 * band;
    Append(out, {27, 51, 24});
    AppendBlanks(out, margin);
    Append(out, {27, 42, 40, 72, 3});
    for (int x = 3; x <= 282; ++x) {
      int abc[3];
      for (int b = 0; b < 3; ++b) {
        const int t = y + 4 * b;
        abc[b] = 192 * pixel(x, t) + 48 * pixel(x, t + 1) + 12 * pixel(x, t + 2) + 3 * pixel(x, t + 3);
      }
      for (int k = 0; k < 3; ++k) Append(out, {abc[0], abc[1], abc[2]});
    }
    Append(out, {13, 10});
  }
  return out;
}

}  // namespace testing_support
