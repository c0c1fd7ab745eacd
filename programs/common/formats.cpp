// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/formats.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace content {

namespace {

// Converts between images in memory and the bytes of the designer's files (pictures, shapes,
// cards, sample strips and fonts), and checks the names such files may have. PackRows and
// UnpackRows are the base, one bit a pixel with rows padded to whole bytes; a bit block puts a
// size before them, and a shape file wraps its data in a marker, a length and an end mark. Words
// of 16 bits are stored low byte first, so 0x1234 becomes 0x34, 0x12. The readers compare sizes
// before they touch the bytes, and on failure return false with the reason in `error`.
void PutWord(Bytes& out, std::size_t value) {
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

// Has no bounds check of its own: callers make sure that at + 1 lies inside.
int Word(std::span<const std::uint8_t> bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

}  // namespace

// The leftmost pixel is the top bit. With a width of 10 a row takes 2 bytes, and x = 9 sets 0x80
// >> 1 = 0x40 in the second; the six spare bits stay 0.
Bytes PackRows(const Bitmap& image) {
  const std::size_t row_bytes = std::size_t(image.width + 7) / 8;
  Bytes out(row_bytes * std::size_t(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)) out[std::size_t(y) * row_bytes + std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return out;
}

// Bytes past the end of `rows` count as paper, so short data gives a blank remainder.
Bitmap UnpackRows(std::span<const std::uint8_t> rows, int width, int height) {
  Bitmap out(width, height);
  const std::size_t row_bytes = std::size_t(width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(y) * row_bytes + std::size_t(x / 8);
      if (at < rows.size() && (rows[at] & (0x80 >> (x % 8)))) out.Set(x, y);
    }
  }
  return out;
}

Bytes PictureFileBytes(const std::vector<Bitmap>& pictures) {
  Bytes file(kPictureFileStart, 0);
  std::string unused;
  AppendPictures(file, pictures, unused);
  return file;
}

bool ReadPictures(std::span<const std::uint8_t> file, std::vector<Bitmap>& pictures, std::string& error) {
  if (file.size() > kMaxPictureFileBytes) {
    error = "the picture file is larger than 2 GiB";
    return false;
  }
  const long long last = LastPictureIndex(file.size());
  pictures.clear();
  for (long long k = 0; k <= last; ++k) {
    const std::size_t at = kPictureFileStart + std::size_t(k) * kPictureStep;
    // Only the image bytes must be there; the filler after the last picture may be absent. On this
    // error `pictures` keeps those read before the cut one.
    if (at + kPictureBytes > file.size()) {
      error = "picture " + std::to_string(k + 1) + " is cut short (the file ends after " +
              std::to_string(file.size()) + " bytes)";
      return false;
    }
    pictures.push_back(UnpackRows(file.subspan(at, kPictureBytes), kPictureWidth, kPictureHeight));
  }
  return true;
}

// The checks all come before the first change, so a refused file stays as it was.
bool AppendPictures(Bytes& file, const std::vector<Bitmap>& pictures, std::string& error) {
  const long long count = LastPictureIndex(file.size()) + 1;
  const std::size_t end = kPictureFileStart + std::size_t(count) * kPictureStep;
  // The pictures present must be complete, and nothing but the unread
  // filler of the last one may stand where the next one goes.
  if (count > 0 && end - (kPictureStep - kPictureBytes) > file.size()) {
    error = "its last picture is cut short (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  if (file.size() > end) {
    error = "it has " + std::to_string(file.size() - end) + " bytes after its last picture";
    return false;
  }
  const std::uint64_t new_size = end + pictures.size() * kPictureStep;
  if (new_size > kMaxPictureFileBytes) {
    error = "it would grow past 2 GiB, more than the designer can count";
    return false;
  }
  // Adds whatever filler the last picture lacks, so that the next one starts on its step.
  file.resize(end, 0);
  for (const Bitmap& picture : pictures) {
    const Bytes rows = PackRows(picture);
    file.insert(file.end(), rows.begin(), rows.end());
    file.insert(file.end(), kPictureStep - kPictureBytes, 0);
  }
  return true;
}

// The length is one word after the marker and four zeros, so at most 65535 bytes can be announced.
// A length of 300 is written as 0x2C, 0x01.
Bytes ShapeFileBytes(std::span<const std::uint8_t> data) {
  Bytes out = {kShapeMarker, 0, 0, 0, 0};
  PutWord(out, data.size());
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(kShapeEnd);
  return out;
}

bool ShapeFileData(std::span<const std::uint8_t> file, Bytes& data, std::string& error) {
  if (file.size() < kShapeHeader || file[0] != kShapeMarker) {
    error = "not a shape file (no 0xFD marker)";
    return false;
  }
  const std::size_t n = std::size_t(Word(file, 5));
  if (file.size() < kShapeHeader + n) {
    error = "cut short: " + std::to_string(n) + " data bytes announced, " +
            std::to_string(file.size() - kShapeHeader) + " present";
    return false;
  }
  data.assign(file.begin() + kShapeHeader, file.begin() + long(kShapeHeader + n));
  return true;
}

Bytes BitBlockBytes(const Bitmap& image) {
  Bytes out;
  PutWord(out, std::size_t(image.width));
  PutWord(out, std::size_t(image.height));
  const Bytes rows = PackRows(image);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

bool BitBlockImage(std::span<const std::uint8_t> data, Bitmap& image, std::string& error) {
  if (data.size() < 4) {
    error = "no bit block";
    return false;
  }
  const int width = Word(data, 0), height = Word(data, 2);
  // An image of 10 x 3 pixels needs 4 + 2 * 3 = 10 bytes. More is accepted, because sample files
  // pad the block with zeros.
  const std::size_t need = 4 + std::size_t(width + 7) / 8 * std::size_t(height);
  if (width == 0 || height == 0 || need > data.size()) {
    error = "a bit block of " + std::to_string(width) + " x " + std::to_string(height) + " does not fit its " +
            std::to_string(data.size()) + " bytes";
    return false;
  }
  image = UnpackRows(data.subspan(4), width, height);
  return true;
}

Bytes SampleFileBytes(const Bitmap& strip) {
  Bytes data = BitBlockBytes(strip);
  data.resize(kSampleDataBytes, 0);
  return ShapeFileBytes(data);
}

// Unlike a bit block, a card stores no width or height: ReadCard supplies the fixed ones.
Bytes CardFileBytes(const Bitmap& card) { return ShapeFileBytes(PackRows(card)); }

bool ReadCard(std::span<const std::uint8_t> file, Bitmap& card, std::string& error) {
  Bytes data;
  if (!ShapeFileData(file, data, error)) return false;
  if (data.size() < kCardBytes) {
    error = "the card holds " + std::to_string(data.size()) + " image bytes, not " + std::to_string(kCardBytes);
    return false;
  }
  if (data.size() > kBlockBufferBytes - 4) {
    error = "the card announces " + std::to_string(data.size()) + " bytes, more than the designer can load";
    return false;
  }
  card = UnpackRows(std::span<const std::uint8_t>(data).first(kCardBytes), kCardWidth, kCardHeight);
  return true;
}

// Records lie one after another by code: at 16 rows of 2 bytes, code 65 starts at 65 * 32 = 2080.
// The code must be 0 to 255.
Bitmap BitmapFont::Glyph(int code) const {
  const std::size_t size = std::size_t(height) * std::size_t(row_bytes);
  return UnpackRows(std::span<const std::uint8_t>(records).subspan(std::size_t(code) * size, size), 8 * row_bytes,
                    height);
}

void BitmapFont::SetGlyph(int code, const Bitmap& cell) {
  const std::size_t size = std::size_t(height) * std::size_t(row_bytes);
  // A cell of another size is first laid on one of the font's own, so that the copy fills exactly
  // one record and leaves its neighbours alone.
  Bitmap fitted(8 * row_bytes, height);
  OrInto(fitted, cell, 0, 0);
  const Bytes rows = PackRows(fitted);
  std::copy(rows.begin(), rows.end(), records.begin() + long(std::size_t(code) * size));
}

// Widths are stored plus one: 0 becomes 1, 12 becomes 13. The clamp to 254 keeps the sum within a
// byte. ReadFont takes the one off again, and reads a stored 0 as width 0 too.
Bytes WidthFileBytes(const BitmapFont& font) {
  Bytes out(256);
  for (int c = 0; c < 256; ++c) out[std::size_t(c)] = std::uint8_t(std::clamp(font.widths[std::size_t(c)], 0, 254) + 1);
  return out;
}

// Surplus bytes in either file are ignored, and `font` is replaced only after both sizes have
// passed.
bool ReadFont(std::span<const std::uint8_t> fon, std::span<const std::uint8_t> brt, int height, int row_bytes,
              BitmapFont& font, std::string& error) {
  const std::size_t size = std::size_t(256) * std::size_t(height) * std::size_t(row_bytes);
  if (fon.size() < size) {
    error = "the font file has " + std::to_string(fon.size()) + " bytes, not " + std::to_string(size);
    return false;
  }
  if (brt.size() < 256) {
    error = "the width file has " + std::to_string(brt.size()) + " bytes, fewer than 256";
    return false;
  }
  font = BitmapFont(height, row_bytes);
  std::copy(fon.begin(), fon.begin() + long(size), font.records.begin());
  for (int c = 0; c < 256; ++c) font.widths[std::size_t(c)] = std::max(0, brt[std::size_t(c)] - 1);
  return true;
}

bool ValidFontStem(std::string_view stem, std::string& error) {
  if (stem.size() != 4) {
    error = "a font name needs exactly 4 characters before the size (\"" + std::string(stem) + "\" has " +
            std::to_string(stem.size()) + ")";
    return false;
  }
  for (char c : stem) {
    if (!NameChar(c)) {
      error = "a font name may hold letters, digits, \"-\" and \"_\" only (\"" + std::string(stem) + "\")";
      return false;
    }
  }
  return true;
}

// The height must fit two digits and the row bytes one, as the characters are computed from '0':
// "Goth", 24 and 3 give "goth24x3".
std::string FontBaseName(std::string_view stem, int height, int row_bytes) {
  std::string name;
  for (char c : stem) name += char(std::tolower(static_cast<unsigned char>(c)));
  name += char('0' + height / 10);
  name += char('0' + height % 10);
  name += 'x';
  name += char('0' + row_bytes);
  return name;
}

// Undoes FontBaseName: in "goth24x3" indexes 4 and 5 give 2 * 10 + 4 = 24 rows, and index 7 gives
// 3 bytes. A zero for either is refused.
bool ParseFontBaseName(std::string_view name, int& height, int& row_bytes) {
  if (name.size() != 8) return false;
  for (std::size_t i : {4u, 5u, 7u}) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  height = (name[4] - '0') * 10 + (name[5] - '0');
  row_bytes = name[7] - '0';
  return height > 0 && row_bytes > 0;
}

bool ValidDosFileName(std::string_view file_name, std::string_view extension, std::string& error) {
  // Splits at the last dot. An earlier one stays in the base and is refused by NameChar, so
  // "a.b.shp" fails.
  const std::size_t dot = file_name.rfind('.');
  const std::string_view base = file_name.substr(0, dot);
  std::string ext = dot == std::string_view::npos ? "" : std::string(file_name.substr(dot));
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  // Only the file's own ending is lowered; `extension` must come in lower case with its dot.
  if (ext != extension) {
    error = "the file name must end in " + std::string(extension) + " (\"" + std::string(file_name) + "\")";
    return false;
  }
  if (base.empty() || base.size() > 8) {
    error = "the designer lists names of 1 to 8 characters before " + std::string(extension) + " (\"" +
            std::string(file_name) + "\")";
    return false;
  }
  for (char c : base) {
    if (!NameChar(c)) {
      error = "the designer lists names of letters, digits, \"-\" and \"_\" only (\"" + std::string(file_name) + "\")";
      return false;
    }
  }
  return true;
}

}  // namespace content
