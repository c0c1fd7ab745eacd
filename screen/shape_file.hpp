// SPDX-License-Identifier: GPL-3.0-or-later
// Shape files: a memory image of a block buffer (marker 0xFD, segment,
// offset, length n, n data bytes, 0x1A). Font samples, screen captures and
// frames are shape files; stored cards use the same layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "screen/formats.hpp"

namespace screen {

// Loads the data of a shape file into the BlockBuffer from its first byte.
// A file without the marker, or with more data than the buffer holds, is a
// general error and nothing is read.
void LoadShapeFile(const std::string& dos_name);
// Writes data as a shape file (segment and offset 0).
void SaveShapeFile(const std::string& dos_name, std::span<const std::uint8_t> data);

}  // namespace screen
