// SPDX-License-Identifier: GPL-3.0-or-later
// Host files for the converters: whole-file reads with a size limit, and
// writes that go to a temporary file renamed over the target, so that a
// failed write never leaves a damaged file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content {

bool ReadWholeFile(const std::filesystem::path& file, std::uintmax_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::string& error);
bool WriteFileAtomic(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error);
bool WriteFileAtomic(const std::filesystem::path& file, std::string_view text, std::string& error);

// How many files in folder the designer would list for an extension such
// as ".shp" (8.3 names, any letter case).
int CountListedFiles(const std::filesystem::path& folder, std::string_view extension);
// The designer's lists hold at most this many names of a kind.
constexpr int kMaxListedFiles = 35;

}  // namespace content
