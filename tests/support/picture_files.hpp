// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files made by the tests: every picture has a frame on its edges
// and an inside that differs from picture to picture and row to row, and
// the bytes the reader skips are filled with a pattern of their own, so a
// reader that takes a wrong offset shows.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/run_zimbelo.hpp"

namespace testing_support {

constexpr int kPicW = 88, kPicH = 52, kPicRowBytes = 11, kPicBytes = 572, kPicStride = 577;

// Byte j (0..10) of row r (0..51) of picture k.
inline std::uint8_t PictureByte(int k, int r, int j) {
  if (r == 0 || r == kPicH - 1) return 0xFF;
  std::uint8_t v = std::uint8_t((k * 151 + r * 13 + j * 37 + 1) ^ (r * j * 3));
  if (j == 0) v |= 0x80;
  if (j == kPicRowBytes - 1) v |= 0x01;
  return v;
}

// Pixel (x, y) of picture k, 0 or 1.
inline int PicturePixel(int k, int x, int y) { return (PictureByte(k, y, x / 8) >> (7 - x % 8)) & 1; }

// A file of `count` whole pictures: 4 + 577 * count bytes.
inline std::string PictureFileBytes(int count) {
  std::string bytes(4, char(0xA5));
  for (int k = 0; k < count; ++k) {
    for (int r = 0; r < kPicH; ++r) {
      for (int j = 0; j < kPicRowBytes; ++j) bytes.push_back(char(PictureByte(k, r, j)));
    }
    bytes.append(5, char(0x5A));
  }
  return bytes;
}

inline void WritePictureFile(const std::filesystem::path& file, int count) {
  WriteFile(file, PictureFileBytes(count));
}

}  // namespace testing_support
