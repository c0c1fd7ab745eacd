#include "pictures/picture_file.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

constexpr int kNoteRow = 23;
constexpr int kNoteColumn = 52;
constexpr char kLoadingNote[] = "-DATEN LADEN-";
constexpr char kLoadingNoteGone[] = "             ";  // 13 blanks

// The page position after the last page must stay a 32-bit number.
constexpr std::int32_t kHighestIndex = std::numeric_limits<std::int32_t>::max() - kSlotCount;

// Stores the first `count` bytes of a picture into the slot, row by row
// down the interleaved banks.
void StorePicture(int slot, std::span<const std::uint8_t> bytes) {
  auto& page = platform::Page();
  int address = screen::SlotAt(slot, 2);
  for (std::size_t done = 0; done < bytes.size(); done += kPictureRowBytes) {
    const std::size_t n = std::min<std::size_t>(kPictureRowBytes, bytes.size() - done);
    std::copy_n(bytes.data() + done, n, page.data() + address);
    address = screen::LineStep(address);
  }
}

// Reads picture `index` into the slot. The bytes a short last picture
// holds are stored; the first missing one is a failure of reading past
// the end.
void LoadPicture(int slot, std::int64_t index) {
  std::array<std::uint8_t, kPictureBytes> picture{};
  const std::int64_t position = kFirstPictureOffset + kPictureStride * index;
  for (;;) {
    const std::int64_t present = std::clamp<std::int64_t>(platform::FileSize() - position, 0, kPictureBytes);
    const auto bytes = std::span(picture).first(std::size_t(present));
    if (!bytes.empty()) platform::ReadBytesAt(position, bytes);
    StorePicture(slot, bytes);
    if (present == kPictureBytes) return;
    platform::Raise(platform::ErrorCode::PastEnd);
  }
}

}  // namespace

std::int32_t LastPictureIndex(std::int64_t file_size) {
  // Every size from 2^42 bytes on gives the highest index anyway (that is
  // reached from about 1.24 * 10^12 bytes); clamped first, a size near the
  // 64-bit limit cannot overflow the sums below.
  file_size = std::clamp<std::int64_t>(file_size, 0, std::int64_t{1} << 42);
  // round(n / 577) with n = size - 4 - 577, as floor((2n + 577) / 1154);
  // 577 is odd, so the quotient never lies exactly halfway.
  const std::int64_t twice = 2 * (file_size - kFirstPictureOffset - kPictureStride) + kPictureStride;
  const std::int64_t divisor = 2 * kPictureStride;
  std::int64_t index = twice / divisor;
  if (twice % divisor != 0 && twice < 0) --index;
  return std::int32_t(std::clamp<std::int64_t>(index, -1, kHighestIndex));
}

std::int32_t WritePicture(const std::string& file_name, std::int32_t index, std::span<const std::uint8_t> rows) {
  screen::ErrorHint() = kPictureDiskHint;
  std::vector<std::uint8_t> file(kFirstPictureOffset, 0);
  if (platform::FileExists(file_name)) {
    platform::OpenFile(file_name, platform::FileMode::Binary);
    const std::int64_t size = platform::FileSize();
    if (size > kMaxEditedFileBytes) {
      platform::CloseFile();
      return -1;
    }
    file.resize(std::size_t(size));
    if (size > 0) platform::ReadBytesAt(0, file);
    platform::CloseFile();
    if (index < 0) index = LastPictureIndex(size) + 1;
  }
  index = std::max(index, 0);
  const std::size_t at = std::size_t(kFirstPictureOffset + kPictureStride * index);
  // The picture and the bytes after it that are never read: the file ends
  // where the next picture would begin.
  file.resize(std::max(file.size(), at + std::size_t(kPictureStride)), 0);
  std::copy_n(rows.data(), kPictureBytes, file.begin() + long(at));
  platform::OpenFile(file_name, platform::FileMode::Output);
  platform::WriteBytes(file);
  platform::CloseFile();
  return index;
}

void WriteSlotTable() {
  for (int s = 1; s <= kSlotCount; ++s) {
    screen::SlotAt(s, 0) = std::int16_t(SlotX(s));
    screen::SlotAt(s, 1) = std::int16_t(SlotY(s));
    screen::SlotAt(s, 2) = std::int16_t(SlotAddress(s));
  }
}

std::int32_t CountPictures(const std::string& file_name) {
  screen::ErrorHint() = kPictureDiskHint;
  platform::OpenFile(file_name, platform::FileMode::Binary);
  const std::int64_t size = platform::FileSize();
  platform::CloseFile();
  return LastPictureIndex(size);
}

std::int32_t LoadPage(const std::string& file_name, std::int32_t first, std::int32_t last) {
  screen::PrintAt(kNoteRow, kNoteColumn, kLoadingNote);
  screen::ErrorHint() = kPictureDiskHint;
  platform::OpenFile(file_name, platform::FileMode::Binary);
  for (int s = 1; s <= kSlotCount; ++s) {
    const std::int64_t index = std::int64_t(first) + s - 1;
    if (index > last) {
      const int x = screen::SlotAt(s, 0), y = screen::SlotAt(s, 1);
      screen::FillRect(x, y, x + kPictureWidth, y + kPictureHeight);
    } else {
      LoadPicture(s, index);
    }
  }
  platform::CloseFile();
  screen::PrintAt(kNoteRow, kNoteColumn, kLoadingNoteGone);
  return first + kSlotCount;
}

}  // namespace pictures
