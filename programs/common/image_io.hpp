// SPDX-License-Identifier: GPL-3.0-or-later
// Reading PNG and JPEG images as grey (through libpng and libjpeg-turbo)
// and writing PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "programs/common/bitmap.hpp"

namespace content {

// Larger images are refused before any pixel memory is taken.
constexpr int kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = 40'000'000;
constexpr std::uintmax_t kMaxImageFileBytes = 256u << 20;

// Reads a PNG or JPEG file (told apart by their signatures) as grey;
// transparent parts become paper (white).
bool ReadImage(const std::filesystem::path& file, Grey& image, std::string& error);

// Writes grey as an 8-bit grey PNG, through a temporary file.
bool WritePng(const std::filesystem::path& file, const Grey& image, std::string& error);
// A one-bit image as a PNG, ink black on white paper, each pixel drawn as
// scale_x x scale_y pixels.
bool WriteBitmapPng(const std::filesystem::path& file, const Bitmap& image, int scale_x, int scale_y,
                    std::string& error);

}  // namespace content
