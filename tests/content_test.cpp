// SPDX-License-Identifier: GPL-3.0-or-later
// The content tools: the designer's formats written by the converters, the
// fonts and images they read, the starter disk made at build time, the
// zimbelo-convert commands and workspace creation.
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/workspace.hpp"
#include "escp/text_font.hpp"
#include "support/run_zimbelo.hpp"
#include "programs/common/bitmap.hpp"
#include "programs/common/compose.hpp"
#include "programs/common/files.hpp"
#include "programs/common/font_render.hpp"
#include "programs/common/font_style.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::Bytes;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The file comes in as a string of char; copying it into Bytes turns each char into an unsigned
// byte, so values from 0x80 up compare as 128 to 255 in the tests below.
Bytes ReadBytes(const fs::path& file) {
  const std::string s = ReadFile(file);
  return Bytes(s.begin(), s.end());
}

void WriteBytes(const fs::path& file, const Bytes& bytes) { WriteFile(file, std::string(bytes.begin(), bytes.end())); }

// A picture whose every row differs, with ink in both corners.
Bitmap PatternPicture(int seed) {
  // The formula inks 4 of the 11 possible remainders. The seed shifts the pattern, so seeds that
  // do not differ by a multiple of 11 give different pictures, which lets a test tell one picture
  // of a file from another.
  Bitmap b(content::kPictureWidth, content::kPictureHeight);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) b.Set(x, y, ((x * 7 + y * 13 + seed * 5) % 11) < 4);
  }
  // The two corners are set by hand because the formula does not reach them for certain: with seed
  // 1 the origin gives (0 + 0 + 5) % 11 = 5, which is paper. The tests of the first and last data
  // bit rely on this ink.
  b.Set(0, 0);
  b.Set(87, 51);
  return b;
}

// --- formats -------------------------------------------------------------

TEST(ContentFormats, PictureCountFollowsTheRoundingRule) {
  // The cases fit the rule round((size - 4) / 577) - 1, with a 4-byte head and 577 bytes per
  // place. Size 292 gives 288 / 577, just under a half, so no picture (-1); 293 gives 289 / 577,
  // just over a half, so picture 0. The later cases try the same two edges around 20 pictures.
  const struct {
    std::uint64_t size;
    long long last;
  } cases[] = {
      {0, -1}, {3, -1}, {4, -1}, {292, -1}, {293, 0}, {577 * 20 - 1, 19}, {4 + 577 * 20, 19},
      {577 * 20 - 284, 19}, {577 * 20 + 292, 19}, {577 * 20 - 285, 18}, {577 * 20 + 293, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(content::LastPictureIndex(c.size), c.last) << c.size;
}

// Packs the expected bytes by hand from the pixels, so the writer is checked without help from the
// reader; only the end of the test reads the file back.
TEST(ContentFormats, PicturesStandAtTheirOffsetsHighBitLeft) {
  const Bitmap a = PatternPicture(1), b = PatternPicture(2);
  const Bytes file = content::PictureFileBytes({a, b});
  // A place takes 577 bytes, of which 52 rows of 11 bytes are pixels (572); the other 5 are
  // filler. Two pictures therefore make 4 + 1154 = 1158 bytes.
  ASSERT_EQ(file.size(), 4u + 2 * 577);
  EXPECT_EQ(content::LastPictureIndex(file.size()), 1);
  for (int k = 0; k < 2; ++k) {
    const Bitmap& p = k == 0 ? a : b;
    for (int r = 0; r < 52; ++r) {
      for (int j = 0; j < 11; ++j) {
        int byte = 0;
        // Shifting left before adding puts the leftmost pixel into the high bit: ink at columns 0
        // and 7 only gives 0x81.
        for (int bit = 0; bit < 8; ++bit) byte = byte << 1 | (p.At(8 * j + bit, r) ? 1 : 0);
        // Picture k starts at 4 + 577 * k and its row r at 11 * r after that. ASSERT stops at the
        // first wrong byte, where EXPECT could report more than a thousand.
        ASSERT_EQ(file[4 + 577 * std::size_t(k) + 11 * std::size_t(r) + std::size_t(j)], byte) << k << " " << r;
      }
    }
  }
  // The equation holds only if the high bit is set, whatever the other seven bits are, so the
  // pattern around the corner does not matter here.
  EXPECT_EQ(file[4], 0x80 | (file[4] & 0x7F));  // pixel (0, 0) is the high bit of byte 0
  // Byte 571 is the last pixel byte of a picture: row 51 * 11 + 10. The filler starts right after
  // it.
  EXPECT_EQ(file[4 + 571] & 1, 1);               // pixel (87, 51) the low bit of byte 571
  std::vector<Bitmap> back;
  std::string error;
  ASSERT_TRUE(content::ReadPictures(file, back, error)) << error;
  EXPECT_EQ(back, (std::vector<Bitmap>{a, b}));
}

// Appending must cope with a last picture that lacks its filler, and must refuse a file whose last
// picture is incomplete or whose next place already holds bytes.
TEST(ContentFormats, AppendingKeepsThePicturesThereAndFillsUpToTheNextPlace) {
  std::string error;
  // The last picture ends the file (no filler after it).
  Bytes file = content::PictureFileBytes({PatternPicture(1)});
  // A whole one-picture file has 4 + 577 = 581 bytes. Cutting it to 576 leaves 4 + 572, so the
  // pixels are complete and just the 5 filler bytes are gone.
  file.resize(577 - 1);
  const Bytes before = file;
  ASSERT_TRUE(content::AppendPictures(file, {PatternPicture(3)}, error)) << error;
  // The old 576 bytes must first be padded to 581, then the new 577 follow, which makes 1158.
  // Without the padding the new picture would begin 5 bytes too early.
  ASSERT_EQ(file.size(), 4u + 2 * 577);
  // The old content has to be an unchanged prefix of the new file; appending may add bytes but not
  // rewrite one.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), file.begin()));
  std::vector<Bitmap> back;
  ASSERT_TRUE(content::ReadPictures(file, back, error));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1], PatternPicture(3));

  Bytes cut = content::PictureFileBytes({PatternPicture(1)});
  cut.resize(577 - 284);  // counted as one picture, but 283 of its bytes are missing
  // The size is 293, so the rounding rule counts a picture here. Counting alone is therefore not
  // enough: appending and reading must both look at whether the pixel bytes are there.
  EXPECT_FALSE(content::AppendPictures(cut, {PatternPicture(3)}, error));
  EXPECT_FALSE(content::ReadPictures(cut, back, error));
  Bytes tail = content::PictureFileBytes({PatternPicture(1)});
  // The size becomes 681, and (681 - 4) / 577 still rounds to 1 picture. The 100 extra bytes lie
  // where picture 2 would go, and appending refuses rather than overwrite them.
  tail.resize(tail.size() + 100, 0xEE);  // bytes where the next picture goes
  EXPECT_FALSE(content::AppendPictures(tail, {PatternPicture(3)}, error));
}

// Writes a card with three inked pixels, checks the bytes around and inside the data, reads it
// back, and then damages one property at a time so that each refusal has a single cause.
TEST(ContentFormats, CardFileLayoutAndReading) {
  Bitmap card(content::kCardWidth, content::kCardHeight);
  // The three pixels pin down bit order and row length: the first pixel is the high bit of data
  // byte 0, (7, 1) the low bit of byte 36, and the last one the low bit of byte 343 * 36 + 35.
  card.Set(0, 0);
  card.Set(7, 1);
  card.Set(287, 343);
  const Bytes file = content::CardFileBytes(card);
  ASSERT_EQ(file.size(), content::kCardFileBytes);
  // The length is stored low byte first: 0x60, 0x30 is 0x3060 = 12384, which is 344 rows of 36
  // bytes. The pixel data starts at byte 7, right behind it.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0xFD, 0, 0, 0, 0, 0x60, 0x30}));  // L = 12384
  EXPECT_EQ(file[7], 0x80);
  EXPECT_EQ(file[7 + 36], 0x01);
  EXPECT_EQ(file[7 + 343 * 36 + 35], 0x01);
  EXPECT_EQ(file.back(), 0x1A);
  Bitmap back;
  std::string error;
  ASSERT_TRUE(content::ReadCard(file, back, error)) << error;
  EXPECT_EQ(back, card);

  Bytes no_marker = file;
  no_marker[0] = 0xFC;
  EXPECT_FALSE(content::ReadCard(no_marker, back, error));
  Bytes short_data = file;
  // The head still promises 12384 bytes while just 1000 remain after the 7 head bytes. The message
  // has to name the amount that is really there.
  short_data.resize(7 + 1000);
  EXPECT_FALSE(content::ReadCard(short_data, back, error));
  EXPECT_NE(error.find("1000"), std::string::npos) << error;
  Bytes small_l = file;
  // The file keeps its full size and only the stated length drops by one, so the refusal must come
  // from the head and not from counting the bytes present.
  small_l[5] = 0x5F;  // L = 12383
  EXPECT_FALSE(content::ReadCard(small_l, back, error));
}

// The sample strip carries its own size inside the data, unlike a card. The 7-byte head states
// 2000 bytes (0xD0, 0x07) and a single 0x1A closes the file.
TEST(ContentFormats, SampleFileIsABitBlockOf280By52In2000Bytes) {
  Bitmap strip(content::kSampleWidth, content::kSampleHeight);
  // The last pixel is the most telling one: 279 = 8 * 34 + 7, so it must land in the low bit of
  // byte 34 of row 51.
  strip.Set(279, 51);
  const Bytes file = content::SampleFileBytes(strip);
  ASSERT_EQ(file.size(), 7u + 2000 + 1);
  // After the head come width and height as 16-bit numbers, low byte first: 0x0118 = 280 and
  // 0x0034 = 52. The rows need 4 + 52 * 35 = 1824 bytes of the 2000, and the rest is padding.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 11), (Bytes{0xFD, 0, 0, 0, 0, 0xD0, 0x07, 0x18, 0x01, 0x34, 0x00}));
  EXPECT_EQ(file[7 + 4 + 51 * 35 + 34], 0x01);
  EXPECT_EQ(file.back(), 0x1A);
  Bytes data;
  Bitmap back;
  std::string error;
  // The order matters: ShapeFileData takes the data out of the file's framing, and BitBlockImage
  // then reads size and pixels from it. The && keeps the second from running on data the first did
  // not deliver.
  ASSERT_TRUE(content::ShapeFileData(file, data, error) && content::BitBlockImage(data, back, error)) << error;
  EXPECT_EQ(back, strip);
}

// A base name is a stem of four characters in lower case, the height in two digits, an x and the
// row width in bytes, eight characters in total. The file names of the fonts carry their size, so
// the writing and the parsing of names must agree.
TEST(ContentFormats, FontBaseNameRule) {
  EXPECT_EQ(content::FontBaseName("chan", 32, 4), "chan32x4");
  EXPECT_EQ(content::FontBaseName("SYS-", 14, 1), "sys-14x1");
  // The height is padded to 07. The stem ends in a digit here, so ab_107x9 can be split only
  // because the stem is known to be four characters long.
  EXPECT_EQ(content::FontBaseName("ab_1", 7, 9), "ab_107x9");
  std::string error;
  for (const char* good : {"chan", "sys-", "A_9z"}) EXPECT_TRUE(content::ValidFontStem(good, error)) << good;
  // The bad stems are empty, too short, too long, or hold a space, a dot, an asterisk or a byte
  // outside ASCII.
  for (const char* bad : {"", "abc", "abcde", "a b ", "ab.c", "ab*c", "\xe4\x62\x63\x64"}) {
    EXPECT_FALSE(content::ValidFontStem(bad, error)) << bad;
  }
  int h = 0, w = 0;
  EXPECT_TRUE(content::ParseFontBaseName("sys-14x1", h, w));
  // Both numbers are checked in one value: 14 * 10 + 1 = 141.
  EXPECT_EQ(h * 10 + w, 141);
  // Digits have to stand in both number places, neither number may be zero, and a three-character
  // stem makes the name too short.
  for (const char* bad : {"sys-1ax1", "sys-14xx", "sys-00x1", "sys-14x0", "sys14x1"}) {
    EXPECT_FALSE(content::ParseFontBaseName(bad, h, w)) << bad;
  }
  for (const char* good : {"weihnach.shp", "a.shp", "X-1_.SHP"}) EXPECT_TRUE(content::ValidDosFileName(good, ".shp", error));
  // The part before the dot may have 1 to 8 characters: weihnach has exactly 8, weihnachten 11.
  // The other names fail on an empty base, another extension, a space, a comma and a second dot.
  // The extension may be in capitals, as the good names show.
  for (const char* bad : {"weihnachten.shp", ".shp", "a.png", "a b.shp", "a,b.shp", "a.shp.shp"}) {
    EXPECT_FALSE(content::ValidDosFileName(bad, ".shp", error)) << bad;
  }
}

TEST(ContentFormats, WidthFileHoldsWidthPlusOne) {
  content::BitmapFont font(16, 2);
  // One ordinary width and one of zero: they are stored as 10 and 1, so a missing character has
  // the byte 1 in the file and not 0. ReadFont must take the one off again.
  font.widths[65] = 9;
  font.widths[66] = 0;
  const Bytes brt = content::WidthFileBytes(font);
  ASSERT_EQ(brt.size(), 256u);
  EXPECT_EQ(brt[65], 10);
  EXPECT_EQ(brt[66], 1);
  content::BitmapFont back;
  std::string error;
  ASSERT_TRUE(content::ReadFont(font.records, brt, 16, 2, back, error)) << error;
  EXPECT_EQ(back.widths, font.widths);
}

// --- images ----------------------------------------------------------------

Bytes Chunk(const char* type, const Bytes& data) {
  // Builds a PNG chunk: the data length, the four type letters, the data and a checksum, with the
  // numbers written high byte first as PNG demands.
  Bytes out;
  for (int s : {24, 16, 8, 0}) out.push_back(std::uint8_t(data.size() >> s));
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(type[i]));
  for (std::uint8_t b : data) out.push_back(b);
  const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4), data.data(), uInt(data.size()));
  for (int s : {24, 16, 8, 0}) out.push_back(std::uint8_t(crc >> s));
  return out;
}

// A PNG that claims width x height grey pixels but holds one row of data.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes of PNG. Without them a reader would not take the rest for a PNG, and
  // the tests of size and damage would not get that far.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  for (std::uint32_t v : {width, height}) {
    for (int s : {24, 16, 8, 0}) ihdr.push_back(std::uint8_t(v >> s));
  }
  // The rest of the header: 8 bits per sample, colour type 0 for grey, and zero for compression,
  // filter and interlacing.
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
  // A PNG row starts with a filter byte, hence width + 1. Zeros mean no filter and black pixels.
  // For a height of 1 the image is complete; for more rows the data runs out early.
  Bytes raw(std::size_t(width) + 1, 0);
  // compressBound gives the largest size the packed data can have. compress then writes the real
  // size into packed_size, and the buffer is cut down to it.
  Bytes packed(compressBound(uLong(raw.size())));
  uLongf packed_size = uLongf(packed.size());
  compress(packed.data(), &packed_size, raw.data(), uLong(raw.size()));
  packed.resize(packed_size);
  for (const Bytes& c : {Chunk("IHDR", ihdr), Chunk("IDAT", packed), Chunk("IEND", {})}) {
    png.insert(png.end(), c.begin(), c.end());
  }
  return png;
}

Bytes Jpeg(const content::Grey& image) {
  // TurboJPEG allocates the output itself because out is null and size zero. The bytes are copied
  // into the vector before tjFree gives that memory back.
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The second image.width is the distance between rows in bytes; one grey pixel takes one byte,
  // so it equals the width. 90 is the quality, high enough to keep the loss small.
  tjCompress2(tj, image.level.data(), image.width, image.width, image.height, TJPF_GRAY, &out, &size, TJSAMP_GRAY,
              90, 0);
  Bytes bytes(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

content::Grey Ramp(int width, int height) {
  content::Grey g(width, height);
  for (int y = 0; y < height; ++y) {
    // The columns run from 0 to 255, so 64 columns step by about 4 levels. The std::max avoids a
    // division by zero for an image one column wide.
    for (int x = 0; x < width; ++x) g.level[std::size_t(y * width + x)] = std::uint8_t((x * 255) / std::max(1, width - 1));
  }
  return g;
}

TEST(ContentImages, PngAndJpegAreReadAsGrey) {
  TempDir dir;
  std::string error;
  const content::Grey ramp = Ramp(64, 8);
  ASSERT_TRUE(content::WritePng(dir.path / "ramp.png", ramp, error)) << error;
  content::Grey back;
  ASSERT_TRUE(content::ReadImage(dir.path / "ramp.png", back, error)) << error;
  // PNG is lossless, so the levels must match exactly; the JPEG below only has to come within 12
  // levels.
  EXPECT_EQ(back.level, ramp.level);
  WriteBytes(dir.path / "ramp.jpg", Jpeg(ramp));
  ASSERT_TRUE(content::ReadImage(dir.path / "ramp.jpg", back, error)) << error;
  ASSERT_EQ(back.width * back.height, 64 * 8);
  for (std::size_t i = 0; i < back.level.size(); ++i) ASSERT_NEAR(back.level[i], ramp.level[i], 12) << i;
  // A claim of 1 x 1 is true for the one row of data. That this file can be read shows that the
  // larger claims in the next test fail for their size or missing rows and not for a badly built
  // file.
  WriteBytes(dir.path / "one.png", PngClaiming(1, 1));
  ASSERT_TRUE(content::ReadImage(dir.path / "one.png", back, error)) << error;
  EXPECT_EQ(back.width * back.height, 1);
}

// Each file is spoiled in one way, and the message must contain a text that fits that cause, so
// that a refusal for another reason does not pass.
TEST(ContentImages, HugeDamagedAndForeignFilesAreRefused) {
  TempDir dir;
  // The file itself is small, but its header stands for 400 million pixels. The expected message
  // names the claimed size.
  WriteBytes(dir.path / "huge.png", PngClaiming(20000, 20000));
  // One column beyond the limit of 16384. Its single row is complete, so nothing but the limit can
  // refuse it.
  WriteBytes(dir.path / "wide.png", PngClaiming(16385, 1));
  Bytes jpeg = Jpeg(Ramp(200, 100));
  jpeg.resize(jpeg.size() / 2);
  WriteBytes(dir.path / "cut.jpg", jpeg);
  Bytes png = PngClaiming(300, 300);  // one row of data for 300
  WriteBytes(dir.path / "cut.png", png);
  // The name ends in .png but the content is neither format, so the content must decide and not
  // the extension.
  WriteFile(dir.path / "text.png", "hello");
  WriteFile(dir.path / "empty.png", "");
  const struct {
    const char* file;
    const char* says;
  } cases[] = {{"huge.png", "20000 x 20000"}, {"wide.png", "16384"},   {"cut.jpg", "damaged"},
               {"cut.png", "damaged"},       {"text.png", "neither"}, {"empty.png", "neither"},
               {"missing.png", "No such file or directory"}};
  for (const auto& c : cases) {
    content::Grey image;
    std::string error;
    EXPECT_FALSE(content::ReadImage(dir.path / c.file, image, error)) << c.file;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.file << ": " << error;
  }
}

// Covers the two ways to get from grey to ink, the exact edge of the threshold, and scaling with
// and without a correction for pixels that are not square.
TEST(ContentImages, ThresholdDitherAndScaling) {
  const content::Grey black(10, 10, 0), white(10, 10, 255), grey(40, 40, 128);
  // Pure black and pure white leave nothing to spread, so dithering must give the same result as
  // the threshold: 100 inked pixels or none.
  for (content::Tones t : {content::Tones::Threshold, content::Tones::Dither}) {
    const Bitmap b = content::ToOneBit(black, {t, 128}), w = content::ToOneBit(white, {t, 128});
    EXPECT_EQ(std::count(b.ink.begin(), b.ink.end(), 1), 100);
    EXPECT_EQ(std::count(w.ink.begin(), w.ink.end(), 1), 0);
  }
  const Bitmap dithered = content::ToOneBit(grey, {content::Tones::Dither, 128});
  const auto ink = std::count(dithered.ink.begin(), dithered.ink.end(), 1);
  // Middle grey should ink about half of the 1600 pixels. The bounds, 480 and 1120, leave room for
  // the way the dithering spreads them, while a plain threshold would give 0 or 1600.
  EXPECT_GT(ink, 1600 * 3 / 10);
  EXPECT_LT(ink, 1600 * 7 / 10);
  // Level 128: grey 127 is ink, 128 is paper.
  EXPECT_EQ(content::ToOneBit(content::Grey(1, 1, 127), {}).ink[0], 1);
  EXPECT_EQ(content::ToOneBit(content::Grey(1, 1, 128), {}).ink[0], 0);

  // A square becomes 1.25 times as wide as tall for the page's pixels.
  const content::Grey square = content::ScaleToFit(content::Grey(100, 100, 0), 84, 48, content::kPixelAspect);
  // The height sets the limit: 48 rows need 48 * 1.25 = 60 columns, which fit into 84. Filling the
  // 84 columns would need more than 48 rows.
  EXPECT_EQ(square.height, 48);
  EXPECT_EQ(square.width, 60);
  const content::Grey dot = content::ScaleToFit(content::Grey(1, 1, 0), 84, 48, 1.0);
  // Width and height in one number: 48 * 100 + 48 = 4848. A single pixel is enlarged to the
  // largest square that fits.
  EXPECT_EQ(dot.width * 100 + dot.height, 4848);
  EXPECT_EQ(dot.level[0], 0);
  // Shrinking averages: a 2 x 1 black-white pair becomes mid grey.
  content::Grey pair(2, 1);
  pair.level = {0, 255};
  // The mean of 0 and 255 is 127.5; the tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(content::ScaleToFit(pair, 1, 1, 2.0).level[0], 128, 1);
}

// --- fonts -------------------------------------------------------------------

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Checks what must be true of a drawn font without comparing pixels: the size of the records,
// widths inside the cell, the places of the German letters, and the use of the full height. The
// request names no row width, so the converter picks it.
TEST(ContentFonts, OutlineFontsBecomeProportionalCodePage437Fonts) {
  content::FontRequest request;
  request.file = kDejaVu;
  request.height = 20;
  content::BitmapFont font;
  content::FontReport report;
  std::string error;
  ASSERT_TRUE(content::MakeBitmapFont(request, font, report, error)) << error;
  ASSERT_EQ(font.records.size(), 256u * 20 * std::size_t(font.row_bytes));
  const int cell = 8 * font.row_bytes;
  int widest = 0;
  for (int c = 0; c < 256; ++c) {
    ASSERT_LE(font.widths[std::size_t(c)], cell) << c;
    widest = std::max(widest, font.widths[std::size_t(c)]);
  }
  // If the widest glyph fitted into one byte less, the row would be wider than needed. For a cell
  // of 24 pixels the widest glyph must therefore be 17 to 24 wide.
  EXPECT_GT(widest, cell - 8) << "the row width is the smallest that holds the widest glyph";
  EXPECT_LT(font.widths['i'], font.widths['W']);
  EXPECT_GT(font.widths[' '], 0);
  // The codes below 32 get no glyph; the characters counted as wanted are the 224 from 32 to 255.
  for (int c = 0; c < 32; ++c) EXPECT_EQ(font.widths[std::size_t(c)], 0) << c;
  // The German letters at their code page 437 places, drawn like their base letters plus marks.
  for (const auto& [umlaut, base] : std::vector<std::pair<int, int>>{{132, 'a'}, {148, 'o'}, {129, 'u'}, {142, 'A'},
                                                                     {153, 'O'}, {154, 'U'}}) {
    EXPECT_EQ(font.widths[std::size_t(umlaut)], font.widths[std::size_t(base)]) << umlaut;
    const Bitmap u = font.Glyph(umlaut), b = font.Glyph(base);
    // Same width but more ink: the marks must really be there, so a letter that merely fell back
    // to its base form would fail.
    EXPECT_GT(std::count(u.ink.begin(), u.ink.end(), 1), std::count(b.ink.begin(), b.ink.end(), 1)) << umlaut;
  }
  const Bitmap sharp_s = font.Glyph(225);
  EXPECT_GT(std::count(sharp_s.ink.begin(), sharp_s.ink.end(), 1), 10);
  // Every glyph fits its 20 rows: 'g' reaches low, 'Ä' high.
  const Bitmap g = font.Glyph('g'), a_umlaut = font.Glyph(142);
  bool low = false, high = false;
  for (int x = 0; x < cell; ++x) {
    // Rows 16 to 19 are the bottom of the 20 and must hold the tail of the g; the dots of code 142
    // must reach row 0 or 1. Together they show that the height is used from top to bottom and not
    // cut.
    for (int y = 16; y < 20; ++y) low = low || g.At(x, y);
    high = high || a_umlaut.At(x, 0) || a_umlaut.At(x, 1);
  }
  EXPECT_TRUE(low && high);

  request.row_bytes = 1;  // a narrower cell cuts wide glyphs and their widths
  ASSERT_TRUE(content::MakeBitmapFont(request, font, report, error)) << error;
  EXPECT_EQ(font.row_bytes, 1);
  // The W is wider than 8 pixels at this height, so its width is cut to the cell as well. A larger
  // width would point past the record, and report.clipped counts such glyphs.
  EXPECT_EQ(font.widths['W'], 8);
  EXPECT_GT(report.clipped, 0);
}

// A BDF font with 'A' and the space only, 12 rows.
const char* const kTinyBdf =
    "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--12-120-75-75-c-80-iso10646-1\nSIZE 12 75 75\n"
    "FONTBOUNDINGBOX 8 12 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 10\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 7 0\nBBX 5 4 1 0\nBITMAP\n20\n50\nF8\n88\nENDCHAR\nENDFONT\n";

// A font with fixed pixels is not scaled but placed in the requested height. The tiny font has two
// characters, so it also shows how the many missing ones are reported.
TEST(ContentFonts, BitmapFontsKeepTheirPixelsAndMissingCharactersAreBlank) {
  TempDir dir;
  WriteFile(dir.path / "tiny.bdf", kTinyBdf);
  content::FontRequest request;
  request.file = dir.path / "tiny.bdf";
  request.height = 16;
  content::BitmapFont font;
  content::FontReport report;
  std::string error;
  ASSERT_TRUE(content::MakeBitmapFont(request, font, report, error)) << error;
  EXPECT_EQ(report.source_rows, 12);
  EXPECT_EQ(font.row_bytes, 1);
  EXPECT_EQ(font.widths['A'], 7);
  EXPECT_EQ(font.widths[' '], 6);
  // 12 rows centred in 16: the baseline is on row 2 + 10; the A's four rows end there.
  const Bitmap a = font.Glyph('A');
  // The offset of 1 in the glyph's box puts its first column at x = 1. Its top row 0x20 is 00100,
  // so ink at column 3 of row 8; its last row 0x88 is 10001, so ink at columns 1 and 5 of row 11.
  // Row 12 lies below the baseline and stays empty.
  EXPECT_TRUE(a.At(1, 11) && a.At(5, 11) && a.At(3, 8) && !a.At(3, 12) && !a.At(2, 8));
  // Everything else is missing (the no-break space 255 takes the space):
  // blank records and width 0.
  EXPECT_EQ(font.widths[255], 6);
  // Found are 32, 65 and 255, so the gaps are 33 to 64 and 66 to 254. CodeRanges joins
  // neighbouring codes to ranges.
  EXPECT_EQ(content::CodeRanges(report.missing), "33-64, 66-254");
  for (int c : {66, 132, 254}) {
    EXPECT_EQ(font.widths[std::size_t(c)], 0);
    const Bitmap g = font.Glyph(c);
    EXPECT_EQ(std::count(g.ink.begin(), g.ink.end(), 1), 0);
  }
  // The font has 12 rows and is not shrunk, so 11 rows must be refused, and the message has to
  // name the size that would work.
  request.height = 11;  // smaller than the font's only size
  EXPECT_FALSE(content::MakeBitmapFont(request, font, report, error));
  EXPECT_NE(error.find("12"), std::string::npos) << error;
}

// A PSF2 console font of two 8 x 10 glyphs: a bar for U+00E4 and a box for 'A'.
Bytes TinyPsf2() {
  Bytes b;
  // PSF2 numbers are stored low byte first, the reverse of the order in a PNG.
  auto le32 = [&](std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(std::uint8_t(v >> s));
  };
  // The header fields in order: magic number, version, header size 32, flags with 1 for a Unicode
  // table, 2 glyphs, 10 bytes per glyph, height 10 and width 8.
  for (std::uint32_t v : {0x864ab572u, 0u, 32u, 1u, 2u, 10u, 10u, 8u}) le32(v);
  for (int r = 0; r < 10; ++r) b.push_back(0x18);                         // glyph 0: a bar
  for (int r = 0; r < 10; ++r) b.push_back(r == 0 || r == 9 ? 0xFF : 0x81);  // glyph 1: a box
  // The Unicode table lists for each glyph its characters in UTF-8, closed by 0xFF: glyph 0 stands
  // for U+00E4 (0xC3, 0xA4) and glyph 1 for A.
  b.insert(b.end(), {0xC3, 0xA4, 0xFF, 'A', 0xFF});
  return b;
}

TEST(ContentFonts, ConsoleFontsAreMappedThroughTheirUnicodeTable) {
  TempDir dir;
  WriteBytes(dir.path / "tiny.psf", TinyPsf2());
  content::FontRequest request;
  request.file = dir.path / "tiny.psf";
  request.height = 12;
  content::BitmapFont font;
  content::FontReport report;
  std::string error;
  ASSERT_TRUE(content::MakeBitmapFont(request, font, report, error)) << error;
  // Glyph 0 has to arrive at code 132, the place of U+00E4 in code page 437, and glyph 1 at 65. A
  // mapping by glyph number would put them at codes 0 and 1.
  EXPECT_EQ(font.widths[132], 8);
  EXPECT_EQ(font.widths['A'], 8);
  EXPECT_EQ(font.widths['B'], 0);
  // A record has 12 rows of one byte, so code 132 starts at 132 * 12. The two spare rows are
  // shared out, one above and one below the glyph.
  EXPECT_EQ(font.records[132 * 12 + 1], 0x18);  // one blank row above the 10
  EXPECT_EQ(font.records[65 * 12 + 1], 0xFF);
  EXPECT_EQ(font.records[65 * 12 + 2], 0x81);
  EXPECT_EQ(font.records[65 * 12 + 0], 0x00);

  Bytes cut = TinyPsf2();
  // Leaves the 32 header bytes and 8 of the 20 glyph bytes, so the header promises more than the
  // file holds.
  cut.resize(40);
  WriteBytes(dir.path / "cut.psf", cut);
  request.file = dir.path / "cut.psf";
  EXPECT_FALSE(content::MakeBitmapFont(request, font, report, error));
}

TEST(ContentFonts, DamagedFontsAndBadRequestsAreRefused) {
  TempDir dir;
  const std::string ttf = ReadFile(kDejaVu);
  // The first 3000 bytes keep the start of a real font, so the file looks right at first and fails
  // only where its later parts are needed.
  WriteFile(dir.path / "cut.ttf", ttf.substr(0, 3000));
  WriteFile(dir.path / "text.ttf", "not a font at all");
  content::BitmapFont font;
  content::FontReport report;
  std::string error;
  for (const fs::path& file : {dir.path / "cut.ttf", dir.path / "text.ttf", dir.path / "missing.ttf"}) {
    content::FontRequest request;
    request.file = file;
    request.height = 20;
    EXPECT_FALSE(content::MakeBitmapFont(request, font, report, error)) << file;
    EXPECT_FALSE(error.empty());
  }
  // Here the font file is good and just the height is wrong. 0 rows hold nothing, and 100 does not
  // fit the two height digits of a base name.
  for (int height : {0, 100}) {
    content::FontRequest request;
    request.file = kDejaVu;
    request.height = height;
    EXPECT_FALSE(content::MakeBitmapFont(request, font, report, error)) << height;
  }
}

// Text moves on by the width of each glyph and not by the cell, and columns beyond the width are
// not drawn. Both glyphs fill their whole cell, so ink that should not be drawn would show up.
TEST(ContentCompose, TextIsSetAsTheLetteringSetsIt) {
  content::BitmapFont font(4, 1);
  Bitmap full(8, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) full.Set(x, y);
  }
  font.SetGlyph('a', full);
  font.widths['a'] = 3;  // only three columns of the cell are drawn
  font.widths['b'] = 0;  // a glyph of width 0 draws nothing
  font.SetGlyph('b', full);
  Bitmap canvas(20, 4);
  // The return value is the width drawn: 3 + 0 + 3 = 6. Starting at x = 1, the two letters cover
  // columns 1 to 3 and 4 to 6.
  EXPECT_EQ(content::DrawText(canvas, font, 1, 0, "aba"), 6);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.At(x, 2), x >= 1 && x <= 6) << x;
}

// --- lettering styles ----------------------------------------------------------

// A font of 6 rows and 1 byte: "A" a filled 3 x 3 square at (1, 1), width
// 5; the space blank with width 3; "B" missing (width 0).
content::BitmapFont SquareFont() {
  content::BitmapFont font(6, 1);
  Bitmap a(8, 6);
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 3; ++x) a.Set(x, y);
  }
  a.Set(6, 2);  // past the width: never drawn, so no style may bring it in
  font.SetGlyph('A', a);
  font.widths['A'] = 5;
  font.widths[' '] = 3;
  return font;
}

// The ink of a glyph as rows of '#' and '.', for readable comparisons.
std::vector<std::string> Rows(const content::BitmapFont& font, int code, int columns) {
  // The caller must not ask for more columns than the glyph has; 8 fit even the narrowest cell of
  // one byte.
  const Bitmap g = font.Glyph(code);
  std::vector<std::string> rows;
  for (int y = 0; y < g.height; ++y) {
    std::string row;
    for (int x = 0; x < columns; ++x) row += g.At(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(ContentFontStyle, EachStyleDrawsItsShapeAndTheWidthsFollow) {
  const struct {
    const char* what;
    content::FontStyle style;
    // The sizes follow from the 6 rows and the widths 5 and 3. An outline adds 2 in both
    // directions, a shadow of 2 also 2, and both together 4: 10 rows, widths 9 and 7. Bold adds
    // one column and spacing its own number of columns, while the height stays 6.
    int height, width_a, width_space;
    // For the plain shadow, the square at columns and rows 1 to 3 moves by 2 to 3 to 5. The pixels
    // within one of the letter, up to column and row 4, stay paper, which leaves the corner shape
    // at column 5 and row 5.
    std::vector<std::string> a;  // the first 8 columns
  } cases[] = {
      {"outline: the border of the square one pixel out, hollow", {.outline = true}, 8, 7, 5,
       {"........", ".#####..", ".#...#..", ".#...#..", ".#...#..", ".#####..", "........", "........"}},
      {"shadow: down and right, a line of paper from the letter", {.shadow = 2}, 8, 7, 5,
       {"........", ".###....", ".###....", ".###.#..", ".....#..", "...###..", "........", "........"}},
      {"depth: the outline with a solid shadow behind it", {.outline = true, .shadow = 2, .solid_shadow = true}, 10, 9,
       7, {"........", ".#####..", ".#...##.", ".#...###", ".#...###", ".#######", "..######", "...#####", "........",
           "........"}},
      {"bold: each stroke one column wider", {.bold = true}, 6, 6, 4,
       {"........", ".####...", ".####...", ".####...", "........", "........"}},
      {"spacing: blank columns only", {.spacing = 3}, 6, 8, 6,
       {"........", ".###....", ".###....", ".###....", "........", "........"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    content::BitmapFont styled;
    std::string error;
    ASSERT_TRUE(content::StyleFont(SquareFont(), c.style, styled, error)) << error;
    EXPECT_EQ(styled.height, c.height);
    EXPECT_EQ(styled.widths['A'], c.width_a);
    EXPECT_EQ(styled.widths[' '], c.width_space);
    EXPECT_EQ(Rows(styled, 'A', 8), c.a);
    // A width of 0 marks a missing character, so the columns a style adds must not be given to it.
    // Otherwise B would take up room as if it existed.
    EXPECT_EQ(styled.widths['B'], 0) << "a missing character stays missing";
    // The space gets wider but no ink: an outline or shadow has to follow inked pixels and not the
    // edge of the cell.
    for (int code : {int(' '), int('B')}) {
      const Bitmap g = styled.Glyph(code);
      EXPECT_EQ(std::count(g.ink.begin(), g.ink.end(), 1), 0) << code << " stays blank";
    }
  }
}

TEST(ContentFontStyle, ScalingDoublesEveryPixelAndTheCellGrowsOrIsRefused) {
  content::BitmapFont styled;
  std::string error;
  ASSERT_TRUE(content::StyleFont(SquareFont(), {.scale = 2}, styled, error)) << error;
  EXPECT_EQ(styled.height, 12);
  EXPECT_EQ(styled.row_bytes, 2) << "width 10 needs a second byte";
  EXPECT_EQ(styled.widths['A'], 10);
  EXPECT_EQ(styled.widths[' '], 6);
  const Bitmap g = styled.Glyph('A'), before = SquareFont().Glyph('A');
  for (int y = 0; y < 12; ++y) {
    // Pixel (x, y) comes from (x / 2, y / 2). The condition x < 10 is needed because the source
    // has ink at (6, 2), past its width of 5; doubled, it would show up at columns 12 and 13.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(g.At(x, y), x < 10 && before.At(x / 2, y / 2)) << x << "," << y;
  }
  EXPECT_EQ(content::FontBaseName("big2", styled.height, styled.row_bytes), "big212x2");

  // 60 rows scaled twice, or 40 columns three times, no longer fit a name.
  content::BitmapFont tall(60, 1), wide(10, 5);
  // The widths are set so that the letter counts as present. Scaled, the fonts would have 60 * 2 =
  // 120 rows against a limit of 99, and 40 * 3 = 120 columns against 72, which is 9 bytes per row.
  tall.widths['A'] = 4;
  wide.widths['A'] = 40;
  EXPECT_FALSE(content::StyleFont(tall, {.scale = 2}, styled, error));
  EXPECT_NE(error.find("99 rows"), std::string::npos) << error;
  EXPECT_FALSE(content::StyleFont(wide, {.scale = 3}, styled, error));
  EXPECT_NE(error.find("72 pixels"), std::string::npos) << error;
}

// --- the starter disk -------------------------------------------------------

const fs::path kStarter = ZIMBELO_STARTER_DIR;

std::vector<fs::path> Files(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == extension) out.push_back(e.path());
  }
  // A directory is listed in no fixed order; sorting keeps the order of the checks and of their
  // messages the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// Goes through the fonts on the disk as the build left them. A font is three files with one base
// name, and the size in that name is the only source for reading the records, so the name is
// parsed first.
TEST(StarterDisk, FontsAreCompleteWithWidthsAndSamples) {
  const auto fons = Files(kStarter / "a" / "schrift", ".fon");
  int lettering = 0;
  for (const fs::path& fon : fons) {
    SCOPED_TRACE(fon.filename().string());
    const std::string base = fon.stem().string();
    int h = 0, w = 0;
    ASSERT_TRUE(content::ParseFontBaseName(base, h, w));
    const Bytes records = ReadBytes(fon), brt = ReadBytes(kStarter / "a" / "schrift" / (base + ".brt"));
    const Bytes hbs = ReadBytes(kStarter / "a" / "schrift" / (base + ".hbs"));
    ASSERT_EQ(records.size(), 256u * std::size_t(h) * std::size_t(w));
    ASSERT_GE(brt.size(), 256u);
    Bytes data;
    Bitmap strip;
    std::string error;
    ASSERT_TRUE(content::ShapeFileData(hbs, data, error) && content::BitBlockImage(data, strip, error)) << error;
    EXPECT_EQ(data.size(), 2000u);
    // Again two sizes in one number: 280 * 1000 + 52.
    EXPECT_EQ(strip.width * 1000 + strip.height, 280052);
    EXPECT_EQ(hbs.back(), 0x1A);
    EXPECT_GT(std::count(strip.ink.begin(), strip.ink.end(), 1), 200) << "the sample shows text";
    // The system font has 14 rows and so falls outside the lettering rules that follow; its own
    // test compares it byte by byte.
    if (base == "sys-14x1") continue;
    ++lettering;
    EXPECT_GE(h, 16);
    EXPECT_LE(h, 42);
    content::BitmapFont font;
    ASSERT_TRUE(content::ReadFont(records, brt, h, w, font, error));
    for (int c : {int('A'), int('z'), int('0'), 132, 148, 129, 142, 153, 154, 225}) {
      EXPECT_GT(font.widths[std::size_t(c)], 0) << c;
      EXPECT_LE(font.widths[std::size_t(c)], 8 * w) << c;
      const Bitmap g = font.Glyph(c);
      EXPECT_GT(std::count(g.ink.begin(), g.ink.end(), 1), 0) << c;
    }
    const Bitmap space = font.Glyph(' ');
    EXPECT_EQ(std::count(space.ink.begin(), space.ink.end(), 1), 0) << "erasing draws the space over characters";
    // Two dots on every umlaut: in its top rows (as many as a dot has) the ink
    // falls into parts at least a sixteenth of the height apart.
    for (const int c : {132, 148, 129, 142, 153, 154}) {
      const Bitmap g = font.Glyph(c);
      auto row_inked = [&](int y) {
        for (int x = 0; x < g.width; ++x) {
          if (g.At(x, y)) return true;
        }
        return false;
      };
      int first = 0;
      while (first < h && !row_inked(first)) ++first;
      // Takes the band of rows in which the dots lie: it starts at the first inked row and ends at
      // a blank row or after max(2, h / 10) rows. For 30 rows that is at most 3, so the band does
      // not run down into the letter when dots and letter touch.
      int end = first;
      while (end < h && row_inked(end) && end < first + std::max(2, h / 10)) ++end;
      // Looks for the widest run of blank columns between inked ones. Note that parts counts inked
      // columns, not separate parts; it only tells whether ink was met before.
      int widest = 0, run = 0, parts = 0;
      for (int x = 0; x < g.width; ++x) {
        bool inked = false;
        for (int y = first; y < end; ++y) inked = inked || g.At(x, y);
        if (inked) {
          // The blank columns left of the first ink are skipped because parts is still 0, and
          // those after the last ink are never compared. For the columns ..##...##. the runs are
          // 2, which is ignored, and 3, which is the result.
          if (parts++ > 0) widest = std::max(widest, run);
          run = 0;
        } else {
          ++run;
        }
      }
      // The whole-number division asks for a gap of 1 column up to 31 rows and 2 columns from 32
      // rows; std::max keeps the minimum at 1.
      EXPECT_GE(widest, std::max(1, h / 16)) << "the dots of code " << c << " run together";
    }
    // F and J not alike (script faces draw both from one stem).
    const Bitmap f = font.Glyph('F'), j = font.Glyph('J');
    // either counts the pixels inked in at least one of the letters, one those inked in exactly
    // one. The shared ink is either - one, so with 100 pixels in either, at least 50 must differ.
    int either = 0, one = 0;
    for (std::size_t k = 0; k < f.ink.size(); ++k) {
      either += f.ink[k] || j.ink[k];
      one += f.ink[k] != j.ink[k];
    }
    EXPECT_GE(2 * one, either) << "F and J share more than half their ink";
  }
  EXPECT_GE(lettering, 16);
  EXPECT_LE(fons.size(), 35u) << "the font list holds 35";
}

TEST(StarterDisk, SystemFontIsTheTextGridFont) {
  const Bytes fon = ReadBytes(kStarter / "a" / "schrift" / "sys-14x1.fon");
  // 256 characters of 14 rows with one byte each are 3584 bytes. The size is checked first because
  // the loop below reads up to the last of them.
  ASSERT_EQ(fon.size(), 3584u);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 14; ++r) ASSERT_EQ(fon[std::size_t(c * 14 + r)], escp::kTextFont[std::size_t(c)][std::size_t(r)]);
  }
  const Bytes brt = ReadBytes(kStarter / "a" / "schrift" / "sys-14x1.brt");
  // The file stores width plus one, so 9 means the full 8 columns of the text grid.
  EXPECT_EQ(brt['A'], 9);
  EXPECT_EQ(brt[225], 9);
}

// Checks each picture on its own for ink and margin, and against the pictures before it, across
// the borders of the files.
TEST(StarterDisk, PictureFilesHoldDistinctPicturesWithAMargin) {
  const auto shps = Files(kStarter / "a" / "bilder", ".shp");
  EXPECT_GE(shps.size(), 8u);
  std::size_t all = 0;
  // No near repeats on the whole disk: any two pictures differ in at least
  // 15 % of the pixels inked in either.
  std::vector<std::pair<std::string, Bitmap>> seen;
  for (const fs::path& shp : shps) {
    std::string error;
    EXPECT_TRUE(content::ValidDosFileName(shp.filename().string(), ".shp", error)) << error;
    const Bytes file = ReadBytes(shp);
    // LastPictureIndex gives an index counted from 0, hence the + 1; a file without pictures would
    // give 0 and fail the lower bound.
    const long long count = content::LastPictureIndex(file.size()) + 1;
    EXPECT_GE(count, 15) << shp.filename();
    EXPECT_LE(count, 35) << shp.filename();
    std::vector<Bitmap> pictures;
    ASSERT_TRUE(content::ReadPictures(file, pictures, error)) << error;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const Bitmap& p = pictures[i];
      const std::string where = shp.filename().string() + " #" + std::to_string(i + 1);
      const auto ink = std::count(p.ink.begin(), p.ink.end(), 1);
      EXPECT_GT(ink, 100) << where << " is (nearly) blank";
      // The picture has 88 * 52 = 4576 pixels, and three quarters of them are 3432.
      EXPECT_LT(ink, 88 * 52 * 3 / 4) << where << " is (nearly) solid";
      // A margin: nothing on the outermost rows and columns.
      for (int x = 0; x < 88; ++x) EXPECT_FALSE(p.At(x, 0) || p.At(x, 51)) << where;
      // Compares with the pictures collected so far, so each pair is looked at once. The picture
      // joins the list only after this loop; otherwise it would be compared with itself and fail.
      for (const auto& [other_where, other] : seen) {
        int either = 0, one = 0;
        for (std::size_t k = 0; k < p.ink.size(); ++k) {
          either += p.ink[k] || other.ink[k];
          one += p.ink[k] != other.ink[k];
        }
        // Written with products to stay in whole numbers: with 1000 pixels inked in either
        // picture, at least 150 must differ. Pixels blank in both are left out, or two small
        // drawings would look alike because of their paper.
        EXPECT_GE(100 * one, 15 * either) << where << " is a near repeat of " << other_where;
      }
      seen.emplace_back(where, p);
    }
    all += pictures.size();
  }
  EXPECT_GE(all, 300u);
}

TEST(StarterDisk, CardsPostcardAndSources) {
  const auto cards = Files(kStarter / "a" / "karten", ".eps");
  EXPECT_GE(cards.size(), 3u);
  bool postcard = false;
  for (const fs::path& eps : cards) {
    Bitmap card;
    std::string error;
    ASSERT_TRUE(content::ReadCard(ReadBytes(eps), card, error)) << eps << ": " << error;
    EXPECT_EQ(fs::file_size(eps), content::kCardFileBytes);
    EXPECT_GT(std::count(card.ink.begin(), card.ink.end(), 1), 2000);
    // rfind with position 0 can match only at the start of the name, so this asks whether the name
    // begins with p-. One such card is enough.
    postcard = postcard || eps.filename().string().rfind("p-", 0) == 0;
  }
  EXPECT_TRUE(postcard);
  const std::string sources = ReadFile(kStarter / "quellen.txt");
  for (const auto& e : fs::recursive_directory_iterator(kStarter / "a")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".fon" || ext == ".shp") {
      // A font is listed under its base name, which covers its three files, and a picture file
      // under its full name. The colon keeps a name from matching the beginning of a longer one.
      const std::string name = ext == ".fon" ? e.path().stem().string() : e.path().filename().string();
      EXPECT_NE(sources.find(name + ":"), std::string::npos) << name << " is not in quellen.txt";
    }
  }
  for (const char* licence : {"Affero", "Bitstream", "Open Font License", "free for any use", "General Public"}) {
    EXPECT_NE(sources.find(licence), std::string::npos) << licence;
  }
  // The manifest names every file of the disk, and only those.
  std::set<std::string> listed, present;
  std::istringstream manifest(ReadFile(kStarter / "MANIFEST"));
  for (std::string line; std::getline(manifest, line);) listed.insert(line);
  for (const auto& e : fs::recursive_directory_iterator(kStarter)) {
    // The manifest does not list itself, so it is left out here as well. Paths are taken relative
    // to the disk's root to match its lines, and comparing two sets finds both missing and surplus
    // entries while the order does not matter.
    if (e.is_regular_file() && e.path().filename() != "MANIFEST") present.insert(fs::relative(e.path(), kStarter).string());
  }
  EXPECT_EQ(listed, present);
}

// --- zimbelo-convert ----------------------------------------------------------

testing_support::ProgramRun RunConvert(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZIMBELO_CONVERT_BINARY, args);
}

// Uses the program itself, so it covers the command line, the file handling and the converters
// together.
TEST(ContentConvert, CardToPngToCardGivesTheSameBytes) {
  TempDir dir;
  Bitmap card(content::kCardWidth, content::kCardHeight);
  for (int y = 0; y < card.height; ++y) {
    for (int x = 0; x < card.width; ++x) card.Set(x, y, (x * x + 3 * y) % 7 < 3);
  }
  const Bytes original = content::CardFileBytes(card);
  WriteBytes(dir.path / "karte.eps", original);
  const auto exported = RunConvert({"card-export", (dir.path / "karte.eps").string(), (dir.path / "karte.png").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto imported = RunConvert({"card-import", (dir.path / "karte.png").string(), (dir.path / "p-neu.eps").string()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The pattern has ink in column 0, so an image of a card's own size must be taken over as it
  // stands. The fitting used for other images would leave the outer columns blank and change the
  // bytes.
  EXPECT_EQ(ReadBytes(dir.path / "p-neu.eps"), original);

  // Any other image is fitted into the 280 columns that stay on the card.
  std::string error;
  ASSERT_TRUE(content::WritePng(dir.path / "black.png", content::Grey(50, 50, 0), error));
  ASSERT_EQ(RunConvert({"card-import", (dir.path / "black.png").string(), (dir.path / "b.eps").string()}).status, 0);
  Bitmap fitted;
  ASSERT_TRUE(content::ReadCard(ReadBytes(dir.path / "b.eps"), fitted, error));
  for (int y = 0; y < content::kCardHeight; ++y) {
    // 280 columns placed in 288 run from 3 to 282, so columns 0 to 2 and 283 to 287 have to stay
    // paper.
    EXPECT_FALSE(fitted.At(0, y) || fitted.At(2, y) || fitted.At(283, y) || fitted.At(287, y));
  }
  // Row 172 is the middle of the 344 rows. The square is fitted to the width and is not as tall as
  // the card, so the middle is inked up to both edges while row 0 is blank.
  EXPECT_TRUE(fitted.At(3, 172) && fitted.At(282, 172));  // as wide as the card, centred down
  EXPECT_FALSE(fitted.At(143, 0));
}

TEST(ContentConvert, ImportedPicturesGoToTheNextPlaceOfThePictureFile) {
  TempDir dir;
  const fs::path shp = dir.path / "eigene.shp";
  WriteBytes(shp, content::PictureFileBytes({PatternPicture(1), PatternPicture(2)}));
  const Bytes before = ReadBytes(shp);
  std::string error;
  // Seed 7 differs from the two pictures already in the file, so finding it at the third place
  // proves that it came from the import.
  ASSERT_TRUE(content::WritePng(dir.path / "exact.png", content::ToGrey(PatternPicture(7)), error));
  ASSERT_TRUE(content::WritePng(dir.path / "ramp.png", Ramp(300, 100), error));
  const auto run = RunConvert({"picture-import", shp.string(), (dir.path / "exact.png").string(),
                               (dir.path / "ramp.png").string(), "--dither"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("4 pictures"), std::string::npos) << run.out;
  const Bytes after = ReadBytes(shp);
  ASSERT_EQ(after.size(), 4u + 4 * 577);
  // The two pictures that were there must remain byte for byte; the import may only add behind
  // them.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  const Bytes rows = content::PackRows(PatternPicture(7));  // 88 x 52 is taken pixel for pixel
  // The third picture starts at 4 + 2 * 577. It matches the source although --dither is given, so
  // that option must not touch a picture that already has the right size and only ink and paper.
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), after.begin() + 4 + 2 * 577));
  std::vector<Bitmap> pictures;
  ASSERT_TRUE(content::ReadPictures(after, pictures, error));
  EXPECT_GT(std::count(pictures[3].ink.begin(), pictures[3].ink.end(), 1), 300);  // the dithered ramp

  const auto sheet = RunConvert({"contact-sheet", shp.string(), (dir.path / "sheet.png").string()});
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  content::Grey image;
  ASSERT_TRUE(content::ReadImage(dir.path / "sheet.png", image, error)) << error;
}

// Runs commands that must fail and afterwards checks that the picture file and the card are
// unchanged and that no new or temporary file has appeared.
TEST(ContentConvert, BadInputLeavesEveryFileAsItWas) {
  TempDir dir;
  const fs::path shp = dir.path / "eigene.shp";
  WriteBytes(shp, content::PictureFileBytes({PatternPicture(1)}));
  const Bytes before = ReadBytes(shp);
  WriteBytes(dir.path / "huge.png", PngClaiming(20000, 20000));
  std::string error;
  ASSERT_TRUE(content::WritePng(dir.path / "ok.png", Ramp(10, 10), error));
  WriteBytes(dir.path / "karte.eps", content::CardFileBytes(Bitmap(content::kCardWidth, content::kCardHeight)));
  const Bytes card = ReadBytes(dir.path / "karte.eps");
  const std::string p = dir.path.string() + "/";
  // The exit status separates two kinds of failure: 2 for a command line that is wrong in itself,
  // such as a bad name or an unknown option, and 1 for a sound command that fails on its files.
  // The first case puts a good image before a bad one: even then the picture file must stay as it
  // was.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"picture-import", p + "eigene.shp", p + "ok.png", p + "huge.png"}, 1, "20000 x 20000"},
      {{"picture-import", p + "eigene.shp", p + "missing.png"}, 1, "No such file or directory"},
      {{"picture-import", p + "zu-langer-name.shp", p + "ok.png"}, 2, "1 to 8"},
      {{"card-import", p + "ok.png", p + "karte.eps"}, 1, "--force"},
      {{"card-import", p + "huge.png", p + "neu.eps"}, 1, "20000"},
      {{"font-import", kDejaVu, "--name", "ab", "--height", "20", "--out", p}, 2, "4 characters"},
      {{"font-import", kDejaVu, "--name", "abcd", "--height", "0", "--out", p}, 2, "--height"},
      {{"font-import", p + "ok.png", "--name", "abcd", "--height", "20", "--out", p}, 1, "FreeType"},
      {{"card-export", p + "eigene.shp", p + "x.png"}, 1, "marker"},
      {{"contact-sheet", p + "missing.shp", p + "x.png"}, 1, "No such file or directory"},
      {{"picture-import", p + "eigene.shp", p + "ok.png", "--wobble"}, 2, "--wobble"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "no command"},
  };
  for (const auto& c : cases) {
    const auto run = RunConvert(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.front() << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes(shp), before);
  EXPECT_EQ(ReadBytes(dir.path / "karte.eps"), card);
  EXPECT_FALSE(fs::exists(dir.path / "neu.eps"));
  EXPECT_FALSE(fs::exists(dir.path / "zu-langer-name.shp"));
  // Temporary files have names that begin with a dot, so one left behind by a failed command shows
  // up here.
  for (const auto& e : fs::directory_iterator(dir.path)) {
    EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary file was left: " << e.path();
  }
}

TEST(ContentConvert, TheDesignersListsHold35FilesOfAKind) {
  TempDir dir;
  // The files are empty, so the limit has to be applied to the names in the folder and not to
  // cards that can be read.
  for (int i = 0; i < 35; ++i) WriteFile(dir.path / ("k" + std::to_string(i) + ".eps"), "");
  std::string error;
  ASSERT_TRUE(content::WritePng(dir.path / "ok.png", Ramp(10, 10), error));
  // This would be the 36th card. Replacing k1.eps afterwards works because the number of files
  // stays at 35.
  const auto run = RunConvert({"card-import", (dir.path / "ok.png").string(), (dir.path / "k35.eps").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("35"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.path / "k35.eps"));
  // Replacing one of the 35 is fine.
  EXPECT_EQ(RunConvert({"card-import", (dir.path / "ok.png").string(), (dir.path / "k1.eps").string(), "--force"})
                .status,
            0);
}

TEST(ContentConvert, FontImportWritesTheThreeFilesUnderTheBaseName) {
  TempDir dir;
  const auto run = RunConvert({"font-import", kDejaVu, "--name", "Brie", "--height", "18", "--out", dir.path.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  // The row width is chosen by the converter, so the test takes it from the file name: the first 8
  // characters are the base name and the last of them is the width. The name was given as Brie and
  // must come out in lower case.
  const std::string base = names[0].substr(0, 8);
  EXPECT_EQ(base.substr(0, 7), "brie18x");
  EXPECT_EQ(names, (std::vector<std::string>{base + ".brt", base + ".fon", base + ".hbs"}));
  const int w = base[7] - '0';
  EXPECT_EQ(fs::file_size(dir.path / (base + ".fon")), 256u * 18 * std::size_t(w));
  const Bytes brt = ReadBytes(dir.path / (base + ".brt"));
  ASSERT_EQ(brt.size(), 256u);
  EXPECT_EQ(brt[0], 1);
  EXPECT_GT(brt['m'], brt['l']);
  // The stored value is width plus one and no width may exceed the cell, so the largest possible
  // byte is 8 * w + 1.
  for (unsigned char b : brt) EXPECT_LE(b, 8 * w + 1);
  // A font lacking characters warns and still writes them blank.
  TempDir tiny;
  WriteFile(tiny.path / "tiny.bdf", kTinyBdf);
  const auto sparse = RunConvert({"font-import", (tiny.path / "tiny.bdf").string(), "--name", "tiny", "--height",
                                  "12", "--out", tiny.path.string()});
  ASSERT_EQ(sparse.status, 0) << sparse.err;
  // The wanted characters are the 224 codes from 32 to 255. The tiny font supplies the space, the
  // A and, through the space, code 255, which leaves 221 missing.
  EXPECT_NE(sparse.err.find("warning: 221 of 224 characters"), std::string::npos) << sparse.err;
  EXPECT_EQ(ReadBytes(tiny.path / "tiny12x1.brt")['B'], 1);
  // The same name again needs --force.
  EXPECT_EQ(RunConvert({"font-import", kDejaVu, "--name", "brie", "--height", "18", "--out", dir.path.string()}).status,
            1);
}

TEST(ContentConvert, FontStyleMakesAnOrdinaryFontUnderTheGrownName) {
  TempDir dir;
  // font-style reads the size of the source from its name, so the name must match the font: 6 rows
  // as 06 and one byte per row.
  const fs::path fon = dir.path / "quad06x1.fon";
  const content::BitmapFont square = SquareFont();
  WriteBytes(fon, square.records);
  WriteBytes(dir.path / "quad06x1.brt", content::WidthFileBytes(square));
  const std::string p = dir.path.string() + "/";
  const auto run = RunConvert({"font-style", fon.string(), "--name", "umri", "--outline", "--spacing", "1", "--out", p});
  ASSERT_EQ(run.status, 0) << run.err;
  content::BitmapFont expected, read;
  std::string error;
  // The expected font comes from the same StyleFont call, so this test checks the options, the
  // names and the files, while the shapes themselves are checked in the style tests above. The
  // outline makes 6 + 2 = 8 rows, and the A gets 5 + 2 + 1 = 8 columns, which still fit one byte:
  // umri08x1.
  ASSERT_TRUE(content::StyleFont(square, {.outline = true, .spacing = 1}, expected, error));
  ASSERT_TRUE(content::ReadFont(ReadBytes(dir.path / "umri08x1.fon"), ReadBytes(dir.path / "umri08x1.brt"), 8, 1, read,
                                error))
      << error;
  EXPECT_EQ(read.records, expected.records);
  EXPECT_EQ(read.widths, expected.widths);
  Bytes data;
  Bitmap strip;
  ASSERT_TRUE(content::ShapeFileData(ReadBytes(dir.path / "umri08x1.hbs"), data, error) &&
              content::BitBlockImage(data, strip, error))
      << error;
  EXPECT_EQ(strip.width * 1000 + strip.height, 280052);
  // The styles of font-import: a drawn font, scaled, under its new height.
  const auto imported = RunConvert({"font-import", kDejaVu, "--name", "gros", "--height", "20", "--scale", "2", "--out", p});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("gros40x"), std::string::npos) << imported.out;

  content::BitmapFont tall(60, 1);
  tall.widths['A'] = 4;
  WriteBytes(dir.path / "tall60x1.fon", tall.records);
  WriteBytes(dir.path / "tall60x1.brt", content::WidthFileBytes(tall));
  // Status 2 again stands for a wrong command line and 1 for a failure on files or sizes. Doubling
  // tall60x1 would give 120 rows, which shows only once the font's size is known, so it counts as
  // the second kind.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"font-style", fon.string(), "--name", "umri", "--outline", "--out", p}, 1, "--force"},
      {{"font-style", fon.string(), "--outline", "--out", p}, 2, "--name"},
      {{"font-style", fon.string(), "--name", "abc", "--outline", "--out", p}, 2, "4 characters"},
      {{"font-style", fon.string(), "--name", "dick", "--out", p}, 2, "at least one of"},
      {{"font-style", fon.string(), "--name", "dick", "--scale", "4", "--out", p}, 2, "2 or 3"},
      {{"font-style", fon.string(), "--name", "dick", "--shadow", "--3d", "--out", p}, 2, "either"},
      {{"font-style", "--name", "dick", "--bold", "--out", p}, 2, "one font file"},
      {{"font-style", p + "tall60x1.fon", "--name", "dick", "--scale", "2", "--out", p}, 1, "99 rows"},
      {{"font-style", p + "quad.fon", "--name", "dick", "--bold", "--out", p}, 2, "XXXXHHxW"},
      {{"font-style", p + "none06x1.fon", "--name", "dick", "--bold", "--out", p}, 1, "No such file or directory"},
      {{"font-style", fon.string(), "--name", "dick", "--bold", "--out", p + "nowhere"}, 1, "not a folder"},
  };
  for (const auto& c : cases) {
    const auto failed = RunConvert(c.args);
    EXPECT_EQ(failed.status, c.status) << c.says << ": " << failed.err;
    EXPECT_NE(failed.err.find(c.says), std::string::npos) << failed.err;
  }
  // The name dick is used only in commands that must fail, so a file with that stem means a
  // refused command has written something.
  for (const auto& e : fs::directory_iterator(dir.path)) {
    EXPECT_NE(e.path().stem().string().substr(0, 4), "dick") << "a refused font was written: " << e.path();
  }
}

// --- workspaces ---------------------------------------------------------------

TEST(ContentWorkspace, ANewWorkspaceHoldsTheStarterDiskAndItsSettings) {
  TempDir dir;
  std::string error;
  // CreateWorkspace makes the folder itself; ws does not exist before this call.
  ASSERT_TRUE(platform::CreateWorkspace(dir.path / "ws", kStarter, error)) << error;
  const fs::path ws = dir.path / "ws";
  // The settings are compared as a whole: a label line and a folder line for each kind of file,
  // with backslashes and with \r\n at the line ends.
  EXPECT_EQ(ReadFile(ws / "config.zmb"),
            "Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\nKarten\r\n"
            "a:\\karten\\\r\n\r\nFX\r\n");
  for (const char* marker : {"a/bilder/bilder", "a/schrift/font", "a/rand/rand", "a/karten/eps"}) {
    EXPECT_TRUE(fs::is_regular_file(ws / marker)) << marker;
  }
  std::istringstream manifest(ReadFile(kStarter / "MANIFEST"));
  // The manifest drives the copying, and each file it lists must arrive with the same bytes at the
  // same relative path.
  for (std::string line; std::getline(manifest, line);) EXPECT_EQ(ReadBytes(ws / line), ReadBytes(kStarter / line)) << line;

  // A folder that holds anything is left alone.
  EXPECT_FALSE(platform::CreateWorkspace(ws, kStarter, error));
  EXPECT_NE(error.find("already holds files"), std::string::npos);
  fs::create_directories(dir.path / "other");
  WriteFile(dir.path / "other" / "brief.txt", "mine");
  EXPECT_FALSE(platform::CreateWorkspace(dir.path / "other", kStarter, error));
  EXPECT_EQ(ReadFile(dir.path / "other" / "brief.txt"), "mine");
}

TEST(ContentWorkspace, AFailedCreationLeavesNothingBehind) {
  TempDir dir;
  fs::create_directories(dir.path / "bad");
  // The manifest names a file that does not exist, so the creation starts and then fails while
  // copying.
  WriteFile(dir.path / "bad" / "MANIFEST", "a/bilder/missing.shp\n");
  std::string error;
  EXPECT_FALSE(platform::CreateWorkspace(dir.path / "ws", dir.path / "bad", error));
  EXPECT_FALSE(fs::exists(dir.path / "ws"));
  fs::create_directories(dir.path / "empty");
  EXPECT_FALSE(platform::CreateWorkspace(dir.path / "empty", dir.path / "bad", error));
  // A folder that existed before the call stays, but it must be empty again; only a folder the
  // call made itself is removed.
  EXPECT_TRUE(fs::is_empty(dir.path / "empty"));
  // This path leads out of the starter disk. The entry has to be refused by its form, with a
  // message of its own, and not treated as a file to copy.
  WriteFile(dir.path / "bad" / "MANIFEST", "../../etc/passwd\n");
  EXPECT_FALSE(platform::CreateWorkspace(dir.path / "ws", dir.path / "bad", error));
  EXPECT_NE(error.find("not a file of the starter disk"), std::string::npos) << error;
  // Without a starter disk there is no manifest to read, and this too must fail without leaving
  // the new folder behind.
  EXPECT_FALSE(platform::CreateWorkspace(dir.path / "ws", dir.path / "nowhere", error));
  EXPECT_FALSE(fs::exists(dir.path / "ws"));
}

}  // namespace
