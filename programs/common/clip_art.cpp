/*
 * Turns the bytes of clip-art libraries into bitmaps and bitmaps back into library bytes, and
 * reads the name records and picture number lists used beside them. ReadLibrary tries the segment
 * layout first, walking the whole file with ReadSegments, and only then judges by size, through
 * IsPog or as a plain multiple of 572 bytes. Both fixed-size kinds are cut up by FixedPictures,
 * and the writers produce the layouts these readers accept. Nothing is kept between calls: results
 * come back through the reference arguments, and a reader that refuses its input puts the reason
 * in error.
 */
#include "programs/common/clip_art.hpp"

#include <algorithm>
#include <charconv>

#include "programs/common/formats.hpp"

namespace content {
namespace {

// The fourth head byte and the tail byte are stepped over without a check, so a reader accepts any
// value there; SegmentFileBytes writes both as 0.
constexpr std::size_t kSegmentHead = 4;
constexpr std::size_t kSegmentTail = 1;

// Rounds up to whole bytes: a width of 88 takes 11 bytes a row, 89 takes 12.
std::size_t RowBytes(int width) { return std::size_t(width + 7) / 8; }

// Changes A to Z only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Segments from the start to the end of the file, each a whole picture.
// False with the reason at the first segment that is not one.
bool ReadSegments(std::span<const std::uint8_t> file, std::vector<Bitmap>& pictures, std::string& error) {
  std::size_t at = 0;
  while (at < file.size()) {
    const std::string which = "picture " + std::to_string(pictures.size() + 1) + " (byte " + std::to_string(at) + ")";
    if (file[at] != kSegmentMark) {
      error = which + ": its head begins with " + std::to_string(file[at]) + ", not 11 (0x0B)";
      return false;
    }
    // Must come before the height and width are read, which would otherwise run past the end of a
    // file that stops after the mark.
    if (file.size() - at < kSegmentHead) {
      error = which + ": the file ends inside its head";
      return false;
    }
    const int height = file[at + 1], width = file[at + 2];
    if (height == 0 || width == 0) {
      error = which + ": its head gives a size of " + std::to_string(width) + " x " + std::to_string(height);
      return false;
    }
    // Each side is one byte, so at most 32 x 255 bytes of rows. For 88 x 52 it is 11 x 52 = 572,
    // which makes a segment of 577 bytes.
    const std::size_t rows = RowBytes(width) * std::size_t(height);
    // The head check above left at least 4 bytes, so this unsigned subtraction cannot wrap round.
    if (file.size() - at - kSegmentHead < rows + kSegmentTail) {
      error = which + ": " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
              std::to_string(kSegmentHead + rows + kSegmentTail) + " bytes, the file has " +
              std::to_string(file.size() - at) + " left";
      return false;
    }
    // Pictures read before a damaged segment stay in the list when this fails; ReadLibrary clears
    // them.
    pictures.push_back(UnpackRows(file.subspan(at + kSegmentHead, rows), width, height));
    at += kSegmentHead + rows + kSegmentTail;
  }
  return true;
}

// Bytes after the last whole picture would be dropped silently, so both callers check the size
// first.
std::vector<Bitmap> FixedPictures(std::span<const std::uint8_t> rows) {
  std::vector<Bitmap> pictures;
  for (std::size_t at = 0; at + kLibraryPictureBytes <= rows.size(); at += kLibraryPictureBytes) {
    pictures.push_back(UnpackRows(rows.subspan(at, kLibraryPictureBytes), kPictureWidth, kPictureHeight));
  }
  return pictures;
}

// The size test comes first because it guards the reads of bytes 8 and 9. A file of 1154 bytes
// with 2 and 0 there fits: 1154 - 10 = 2 x 572.
bool IsPog(std::span<const std::uint8_t> file) {
  return file.size() >= kPogHeaderBytes &&
         file.size() - kPogHeaderBytes == std::size_t(file[8] | file[9] << 8) * kLibraryPictureBytes;
}

std::string Sizes(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

std::string_view KindName(LibraryKind kind) {
  switch (kind) {
    case LibraryKind::Dat: return "DAT pictures";
    case LibraryKind::Pog: return "POG pictures";
    case LibraryKind::Segments: return "SHP pictures";
  }
  return "";
}

bool ReadLibrary(std::span<const std::uint8_t> file, std::string_view extension, Library& library,
                 std::string& error) {
  library = Library{};
  if (file.empty()) {
    error = "the file is empty";
    return false;
  }
  if (file.size() > kMaxLibraryFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxLibraryFileBytes >> 20) + " MiB";
    return false;
  }
  std::string segment_error;
  // The mark alone proves little, since a DAT picture may also begin with 0x0B. Only a walk that
  // ends exactly at the end of the file settles the kind.
  if (file[0] == kSegmentMark && ReadSegments(file, library.pictures, segment_error)) {
    library.kind = LibraryKind::Segments;
    return true;
  }
  // Without this, segments read before the failure would make the later test for an empty list
  // report success.
  library.pictures.clear();
  const std::string ext = Lower(extension);
  // The extension is expected with its dot, in any letter case.
  const bool segments_named = ext == ".shp" || ext == ".sdr";
  if (segments_named && file[0] == kSegmentMark) {
    // Named and begun as segment pictures: a damaged file of that kind,
    // not another kind that happens to fit its size.
    error = segment_error;
    return false;
  }
  // No size fits both this and the next test: 10 more than a multiple of 572 is not itself a
  // multiple.
  if (IsPog(file)) {
    library.kind = LibraryKind::Pog;
    library.pictures = FixedPictures(file.subspan(kPogHeaderBytes));
  } else if (file.size() % kLibraryPictureBytes == 0) {
    library.kind = LibraryKind::Dat;
    library.pictures = FixedPictures(file);
  }
  // Still empty for a 10-byte POG whose header counts 0 pictures, which is therefore refused
  // below.
  if (!library.pictures.empty()) return true;

  // No kind fits: the reason of the kind the name promises.
  if (ext == ".pog") {
    if (file.size() < kPogHeaderBytes) {
      error = Sizes(file.size()) + " are shorter than the 10-byte header of a POG file";
    } else {
      const std::size_t counted = std::size_t(file[8] | file[9] << 8);
      error = "the header counts " + std::to_string(counted) + " pictures (" +
              Sizes(kPogHeaderBytes + counted * kLibraryPictureBytes) + "), the file has " + Sizes(file.size());
    }
  } else if (segments_named) {
    // A file so named that does begin with the mark has already returned above, so here the first
    // byte is certainly another one.
    error = "its first picture's head begins with " + std::to_string(file[0]) + ", not 11 (0x0B)";
  } else if (ext == ".dat") {
    error = Sizes(file.size()) + " are not a whole number of 572-byte pictures";
  } else {
    error = "not a picture library of a known kind (DAT: a whole number of 572-byte pictures; POG: a 10-byte "
            "header counting them; SHP: pictures each with a head beginning 0x0B)";
  }
  return false;
}

// Stricter than ReadLibraryNames: an empty file is no names file here, while the reader accepts it
// as zero names. Bytes after a record's first NUL are not looked at.
bool LooksLikeNames(std::span<const std::uint8_t> file) {
  if (file.empty() || file.size() % kLibraryNameBytes != 0) return false;
  for (std::size_t at = 0; at < file.size(); at += kLibraryNameBytes) {
    for (std::size_t i = 0; i < kLibraryNameBytes && file[at + i] != 0; ++i) {
      if (file[at + i] < 0x20 || file[at + i] > 0x7E) return false;
    }
  }
  return true;
}

bool ReadLibraryNames(std::span<const std::uint8_t> file, std::vector<std::string>& names, std::string& error) {
  names.clear();
  if (file.size() % kLibraryNameBytes != 0) {
    error = Sizes(file.size()) + " are not a whole number of 16-byte names";
    return false;
  }
  for (std::size_t at = 0; at < file.size(); at += kLibraryNameBytes) {
    std::string name;
    for (std::size_t i = 0; i < kLibraryNameBytes && file[at + i] != 0; ++i) {
      const std::uint8_t c = file[at + i];
      name += c >= 0x20 && c <= 0x7E ? char(c) : '?';
    }
    // Trailing blanks pad some names.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Blank records are kept as empty strings, so that the position in the list still matches the
    // record's position in the file.
    names.push_back(std::move(name));
  }
  return true;
}

// An empty picture list would also pass, but a successful ReadLibrary never leaves one.
bool HasPictureFileLayout(const Library& library) {
  return library.kind == LibraryKind::Segments &&
         std::all_of(library.pictures.begin(), library.pictures.end(), [](const Bitmap& p) {
           return p.width == kPictureWidth && p.height == kPictureHeight;
         });
}

// The sizes are not checked here: the caller must pass 88 x 52 pictures, or ReadLibrary cannot cut
// the result up again.
std::vector<std::uint8_t> DatFileBytes(const std::vector<Bitmap>& pictures) {
  Bytes out;
  for (const Bitmap& p : pictures) {
    const Bytes rows = PackRows(p);
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

std::vector<std::uint8_t> PogFileBytes(const std::vector<Bitmap>& pictures) {
  Bytes out(kPogHeaderBytes, 0);
  // Low byte first: 300 pictures give 44 and 1. Two bytes count up to 65535.
  out[8] = std::uint8_t(pictures.size() & 0xFF);
  out[9] = std::uint8_t(pictures.size() >> 8 & 0xFF);
  const Bytes rows = DatFileBytes(pictures);
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

std::vector<std::uint8_t> SegmentFileBytes(const std::vector<Bitmap>& pictures) {
  Bytes out;
  for (const Bitmap& p : pictures) {
    // Height goes before width, as ReadSegments expects; one byte each limits both to 255.
    out.insert(out.end(), {kSegmentMark, std::uint8_t(p.height), std::uint8_t(p.width), 0});
    const Bytes rows = PackRows(p);
    out.insert(out.end(), rows.begin(), rows.end());
    out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> NamesFileBytes(const std::vector<std::string>& names) {
  Bytes out;
  for (const std::string& name : names) {
    Bytes record(kLibraryNameBytes, 0);
    // Copies at most 15 characters, so each record ends in a NUL; longer names are cut.
    std::copy_n(name.begin(), std::min(name.size(), kLibraryNameBytes - 1), record.begin());
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

bool ParseNumberList(std::string_view text, int highest, std::vector<int>& numbers, std::string& error) {
  numbers.clear();
  auto number = [&](std::string_view part, int& out) {
    // The number must use up the whole part, so "4x" and an empty part are refused.
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size() && out >= 1 && out <= highest;
  };
  std::size_t start = 0;
  // Runs once more when start equals the size, so that an empty text or a trailing comma, as in
  // "1,", yields an empty part and is refused.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view part = text.substr(start, comma - start);
    const std::size_t dash = part.find('-');
    int low = 0, high = 0;
    // Splits at the first dash: "4-6" gives 4 and 6, "6-4" fails the order test, and "1-2-3" fails
    // because "2-3" is not a number.
    const bool ok = dash == std::string_view::npos
                        ? number(part, low) && (high = low, true)
                        : number(part.substr(0, dash), low) && number(part.substr(dash + 1), high) && low <= high;
    if (!ok) {
      error = "'" + std::string(part) + "' is not a picture number or range from 1 to " + std::to_string(highest) +
              " (for example 1,4-6)";
      return false;
    }
    // Keeps the order typed and any repeats: "3,1-3" gives 3, 1, 2, 3.
    for (int n = low; n <= high; ++n) numbers.push_back(n);
    start = comma + 1;
  }
  return true;
}

}  // namespace content
