// Clip-art libraries of the 1980s card programs, read as they are stored:
//   DAT  a row of 572-byte pictures (88 x 52, 11 bytes a row, top row first,
//        the leftmost pixel in the high bit, 1 = ink);
//   POG  the same after a 10-byte header whose bytes 8-9 (little-endian)
//        count the pictures;
//   SHP  (also SDR) one segment a picture: a 4-byte head (0x0B, the height,
//        the width, one more byte), the rows ((width + 7) / 8 bytes each) and
//        one trailing byte. For 88 x 52 that is 577 bytes a picture, picture k
//        at 4 + 577 k: the layout of the designer's own picture files.
// Names files (NAM, PNM, and SDR in libraries that keep names there) hold 16
// bytes a name, ASCII up to the first NUL.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/common/bitmap.hpp"

namespace content {

enum class LibraryKind { Dat, Pog, Segments };

struct Library {
  LibraryKind kind = LibraryKind::Dat;
  std::vector<Bitmap> pictures;  // each at the size stored (DAT and POG always 88 x 52)
};

constexpr std::size_t kLibraryPictureBytes = 572;
constexpr std::size_t kPogHeaderBytes = 10;
constexpr std::uint8_t kSegmentMark = 0x0B;
constexpr std::size_t kLibraryNameBytes = 16;
// A library file larger than this is refused unread.
constexpr std::uintmax_t kMaxLibraryFileBytes = 64u << 20;

// The kind is told by the content and the size; the extension only chooses
// which reason a file that fits no kind is refused with. False, with the
// reason, for a file that is no library or is damaged.
bool ReadLibrary(std::span<const std::uint8_t> file, std::string_view extension, Library& library,
                 std::string& error);
// True when the bytes are a names file (a whole number of 16-byte names,
// each printable ASCII up to its first NUL).
bool LooksLikeNames(std::span<const std::uint8_t> file);
bool ReadLibraryNames(std::span<const std::uint8_t> file, std::vector<std::string>& names, std::string& error);
std::string_view KindName(LibraryKind kind);
// True when every picture is 88 x 52: the file already has the layout of the
// designer's picture files.
bool HasPictureFileLayout(const Library& library);

// The formats written from the same facts (the tests and the fuzz seeds make
// their libraries with these).
std::vector<std::uint8_t> DatFileBytes(const std::vector<Bitmap>& pictures);
std::vector<std::uint8_t> PogFileBytes(const std::vector<Bitmap>& pictures);
std::vector<std::uint8_t> SegmentFileBytes(const std::vector<Bitmap>& pictures);
std::vector<std::uint8_t> NamesFileBytes(const std::vector<std::string>& names);

// "1,3-5" as picture numbers from 1; false with the reason for anything else.
bool ParseNumberList(std::string_view text, int highest, std::vector<int>& numbers, std::string& error);

}  // namespace content
