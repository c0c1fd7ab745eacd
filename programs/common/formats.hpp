// SPDX-License-Identifier: GPL-3.0-or-later
// The designer's file formats as byte images: picture files (.shp), shape
// files (.hbs), stored cards (.eps), font files (.fon) and width files
// (.brt), and the base-name rule of fonts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_file.hpp"
#include "programs/common/bitmap.hpp"
#include "screen/formats.hpp"

namespace content {

using Bytes = std::vector<std::uint8_t>;

// The numbers of the formats are the designer's own (screen/formats.hpp).
constexpr int kPictureWidth = screen::kPictureWidth;
constexpr int kPictureHeight = screen::kPictureHeight;
constexpr std::size_t kPictureBytes = screen::kPictureBytes;
constexpr std::size_t kPictureStep = screen::kPictureStride;
constexpr std::size_t kPictureFileStart = screen::kFirstPictureOffset;
constexpr std::uint64_t kMaxPictureFileBytes = screen::kMaxPictureFileBytes;
constexpr std::uint8_t kShapeMarker = screen::kShapeMarker;
constexpr std::uint8_t kShapeEnd = screen::kShapeEnd;
constexpr std::size_t kShapeHeader = screen::kShapeHeaderBytes;
constexpr int kSampleWidth = screen::kSampleWidth;
constexpr int kSampleHeight = screen::kSampleHeight;
constexpr std::size_t kSampleDataBytes = screen::kSampleDataBytes;
constexpr std::size_t kBlockBufferBytes = screen::kBlockBufferBytes;
constexpr int kCardWidth = screen::kCardImageWidth;
constexpr int kCardHeight = screen::kCardImageHeight;
constexpr std::size_t kCardBytes = screen::kCardImageBytes;
constexpr std::size_t kCardFileBytes = screen::kCardFileBytes;
constexpr int kCardInkLeft = screen::kCardInkLeft;
constexpr int kCardInkWidth = screen::kCardWidth;
constexpr int kMaxFontHeight = screen::kMaxFontHeight;
constexpr int kMaxRowBytes = screen::kMaxRowBytes;

// Rows packed 8 pixels a byte, the leftmost in the high bit, each row
// padded to whole bytes.
Bytes PackRows(const Bitmap& image);
Bitmap UnpackRows(std::span<const std::uint8_t> rows, int width, int height);

// The index of the last picture: pictures::LastPictureIndex.
using pictures::LastPictureIndex;

// A picture file holding the pictures (each 88 x 52).
Bytes PictureFileBytes(const std::vector<Bitmap>& pictures);
// Reads every picture the designer would count. False (with a reason) for a
// file whose last counted picture is cut short or that is too large.
bool ReadPictures(std::span<const std::uint8_t> file, std::vector<Bitmap>& pictures, std::string& error);
// Appends pictures to an existing picture file image, so that the new ones
// come at the places the designer reads them.
bool AppendPictures(Bytes& file, const std::vector<Bitmap>& pictures, std::string& error);

// Shape files.
Bytes ShapeFileBytes(std::span<const std::uint8_t> data);
bool ShapeFileData(std::span<const std::uint8_t> file, Bytes& data, std::string& error);
// A bit block: width word, height word, packed rows.
Bytes BitBlockBytes(const Bitmap& image);
bool BitBlockImage(std::span<const std::uint8_t> data, Bitmap& image, std::string& error);
// A font sample: the 280 x 52 strip as a bit block, filled up to 2000 bytes.
Bytes SampleFileBytes(const Bitmap& strip);

// Stored cards.
Bytes CardFileBytes(const Bitmap& card);
bool ReadCard(std::span<const std::uint8_t> file, Bitmap& card, std::string& error);

// A bitmap font: 256 records of H rows of W bytes, and advance widths.
struct BitmapFont {
  int height = 0;     // H
  int row_bytes = 0;  // W: the glyph cell is 8 * W pixels wide
  Bytes records;      // 256 * H * W bytes
  std::array<int, 256> widths{};

  BitmapFont() = default;
  BitmapFont(int h, int w) : height(h), row_bytes(w), records(std::size_t(256) * std::size_t(h) * std::size_t(w), 0) {}
  Bitmap Glyph(int code) const;  // the whole cell
  void SetGlyph(int code, const Bitmap& cell);
};

Bytes WidthFileBytes(const BitmapFont& font);  // byte = width + 1
bool ReadFont(std::span<const std::uint8_t> fon, std::span<const std::uint8_t> brt, int height, int row_bytes,
              BitmapFont& font, std::string& error);

// A stem the designer's listing and file names can carry: four letters,
// digits, "-" or "_".
bool ValidFontStem(std::string_view stem, std::string& error);
std::string FontBaseName(std::string_view stem, int height, int row_bytes);
bool ParseFontBaseName(std::string_view name, int& height, int& row_bytes);

// A DOS 8.3 file name with the given extension (".shp", ".eps"), as the
// designer lists and opens it: 1 to 8 characters, letters, digits, "-", "_".
bool ValidDosFileName(std::string_view file_name, std::string_view extension, std::string& error);

}  // namespace content
