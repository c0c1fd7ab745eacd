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

#include "tools/content/bitmap.hpp"

namespace content {

using Bytes = std::vector<std::uint8_t>;

// Picture files: 4 bytes, then per picture 52 rows of 11 bytes and 5 bytes
// that are never read.
constexpr int kPictureWidth = 88;
constexpr int kPictureHeight = 52;
constexpr std::size_t kPictureBytes = 572;
constexpr std::size_t kPictureStep = 577;
constexpr std::size_t kPictureFileStart = 4;
// The size is read as a 32-bit signed number: no picture file grows past it.
constexpr std::uint64_t kMaxPictureFileBytes = 0x7FFFFFFF;

// Shape files: marker, segment, offset, n, n data bytes, 0x1A.
constexpr std::uint8_t kShapeMarker = 0xFD;
constexpr std::uint8_t kShapeEnd = 0x1A;
constexpr std::size_t kShapeHeader = 7;
// A font sample is the 280 x 52 strip of a screen capture, 2000 data bytes.
constexpr int kSampleWidth = 280;
constexpr int kSampleHeight = 52;
constexpr std::size_t kSampleDataBytes = 2000;
// Room behind a bit block's header in the block buffer.
constexpr std::size_t kBlockBufferBytes = 24002;

// Stored cards: the rows of a 288 x 344 image in a shape file.
constexpr int kCardWidth = 288;
constexpr int kCardHeight = 344;
constexpr std::size_t kCardBytes = 12384;
constexpr std::size_t kCardFileBytes = kShapeHeader + kCardBytes + 1;
// Columns of the card image that stay on the card (the rest is under the frame).
constexpr int kCardInkLeft = 3;
constexpr int kCardInkWidth = 280;

// Rows packed 8 pixels a byte, the leftmost in the high bit, each row
// padded to whole bytes.
Bytes PackRows(const Bitmap& image);
Bitmap UnpackRows(std::span<const std::uint8_t> rows, int width, int height);

// The index of the last picture the designer finds in a file of `size`
// bytes: round((size - 4) / 577 - 1); -1 for none.
long long LastPictureIndex(std::uint64_t size);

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

// Font base names: four free characters, the height as two digits, "x",
// the row width in bytes as one digit; e.g. "chan32x4".
constexpr int kMaxFontHeight = 99;
constexpr int kMaxRowBytes = 9;
// A stem the designer's listing and file names can carry: four letters,
// digits, "-" or "_".
bool ValidFontStem(std::string_view stem, std::string& error);
std::string FontBaseName(std::string_view stem, int height, int row_bytes);
bool ParseFontBaseName(std::string_view name, int& height, int& row_bytes);

// A DOS 8.3 file name with the given extension (".shp", ".eps"), as the
// designer lists and opens it: 1 to 8 characters, letters, digits, "-", "_".
bool ValidDosFileName(std::string_view file_name, std::string_view extension, std::string& error);

}  // namespace content
