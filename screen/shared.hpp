// SPDX-License-Identifier: GPL-3.0-or-later
// The arrays that all functions share. They are created once at start and
// never resized or freed; functions pass state to each other only through
// them, the page, the KeyCode and the ErrorHint.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/formats.hpp"

namespace screen {

constexpr int kBackgroundBufferBytes = 16002;
constexpr int kNameListSize = 37;  // entries 0..36
constexpr int kSlotRows = 36;      // SlotTable 0..35 by 0..2
constexpr int kSlotColumns = 3;

struct SharedArrays {
  std::array<std::uint8_t, kBlockBufferBytes> BlockBuffer{};
  std::array<std::uint8_t, kBackgroundBufferBytes> BackgroundBuffer{};
  // Stored column by column: element (i, j) at i + 36 * j.
  std::array<std::int16_t, kSlotRows * kSlotColumns> SlotTable{};
  std::array<std::string, 11> ConfigEntries{};  // 1..10 used
  std::array<std::string, kNameListSize> PictureNames{};
  std::array<std::string, kNameListSize> FontNames{};
  std::array<std::string, kNameListSize> LeftMarks{};
  std::array<std::string, kNameListSize> RightMarks{};
  std::array<std::string, kNameListSize> CardNames{};
  std::array<std::string, kNameListSize> FrameNames{};  // F1's frame files
};

SharedArrays& Shared();

// The entries of ConfigEntries by their line numbers: four search paths
// and the printer type of "config.zmb".
constexpr int kPicturePath = 2;
constexpr int kFontPath = 4;
constexpr int kFramePath = 6;
constexpr int kCardPath = 8;
constexpr int kPrinterType = 10;
constexpr int kConfigEntryCount = 10;

// The entry's text; paths end in a backslash once the configuration is read.
std::string& ConfigEntry(int index);
// Start-up: all integers 0 and all strings empty.
void CreateSharedArrays();

inline std::int16_t& SlotAt(int i, int j) { return Shared().SlotTable[std::size_t(i + kSlotRows * j)]; }

}  // namespace screen
