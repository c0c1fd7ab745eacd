// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder of the page's PNG dumps: libpng on the desktop, a plain
// encoder of its own in the web build.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// An 8-bit RGB PNG of width x height pixels (rgb: rows top to bottom,
// three bytes a pixel); false when it cannot be encoded.
bool EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& image);

}  // namespace platform
