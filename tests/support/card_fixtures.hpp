// SPDX-License-Identifier: GPL-3.0-or-later
// Card disks made by the tests: card files, the system font and a
// workspace of our own whose paths all lie on drive A:.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "escp/text_font.hpp"
#include "support/run_zimbelo.hpp"

namespace testing_support {

constexpr int kCardDataBytes = 12384;  // 344 rows of 36 bytes

// A card file: marker, segment, offset, the length field, the data bytes
// as given (which may be fewer or more than the field says) and 0x1A.
inline std::string CardFileBytes(const std::vector<std::uint8_t>& data, int length_field = kCardDataBytes,
                                 std::uint8_t marker = 0xFD, bool trailer = true) {
  std::string file;
  file += char(marker);
  file += std::string("\x00\xB8\x00\x00", 4);
  file += char(length_field & 0xFF);
  file += char((length_field >> 8) & 0xFF);
  file.append(data.begin(), data.end());
  if (trailer) file += char(0x1A);
  return file;
}

// A system font whose record rows come from row_of(code, row).
inline std::string SystemFontBytes(const std::function<std::uint8_t(int, int)>& row_of) {
  std::string font;
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 14; ++r) font += char(row_of(c, r));
  }
  return font;
}

// The system font made from the text grid's own 8 x 14 glyphs.
inline std::string TextGridSystemFont() {
  return SystemFontBytes([](int c, int r) { return escp::kTextFont[std::size_t(c)][std::size_t(r)]; });
}

struct CardDisk {
  std::filesystem::path cards;  // a:\karten\ on the host
  std::filesystem::path fonts;  // a:\schrift\ on the host
};

// config.zmb with every path on drive A:, the four folders with their
// marker files, and the system font made from the text grid font.
inline CardDisk MakeCardWorkspace(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const struct {
    const char* folder;
    const char* marker;
  } folders[] = {{"bilder", "bilder"}, {"schrift", "font"}, {"rand", "rand"}, {"karten", "eps"}};
  for (const auto& f : folders) {
    fs::create_directories(dir / "a" / f.folder);
    WriteFile(dir / "a" / f.folder / f.marker, "");
  }
  WriteFile(dir / "config.zmb",
            "Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
            "Karten\r\na:\\karten\\\r\n\r\nFX\r\n");
  WriteFile(dir / "a" / "schrift" / "sys-14x1.fon", TextGridSystemFont());
  return {dir / "a" / "karten", dir / "a" / "schrift"};
}

// The files of a folder, by name (marker and listing files included).
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_support
