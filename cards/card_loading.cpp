// F4: a stored card from the card disk onto the page.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "cards/cards.hpp"
#include "screen/shape_file.hpp"
#include "screen/file_picker.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace cards {

namespace {

using screen::ListKind;

// Reads the image rows of a card file into the BlockBuffer behind its
// header. Only the bytes present are read; a file without the marker, or
// with more data than the buffer holds, is refused before anything is read.
void ReadCardFile(const std::string& dos_name) {
  auto& buffer = screen::Shared().BlockBuffer;
  std::int64_t size = 0;
  std::int64_t length = 0;
  for (;;) {
    platform::OpenFile(dos_name, platform::FileMode::Binary);
    size = platform::FileSize();
    std::array<std::uint8_t, screen::kShapeHeaderBytes> header{};
    if (size >= screen::kShapeHeaderBytes) platform::ReadBytesAt(0, header);
    length = header[5] | (header[6] << 8);
    if (size >= screen::kShapeHeaderBytes && header[0] == screen::kShapeMarker && length <= kCardRoom) break;
    // A refused file is closed before the handler takes over.
    platform::RefuseFile(platform::ErrorCode::BadFileMode);
  }
  const std::int64_t present = std::clamp<std::int64_t>(size - screen::kShapeHeaderBytes, 0, length);
  platform::ReadBytesAt(screen::kShapeHeaderBytes,
                        std::span<std::uint8_t>(buffer.data() + kBlockHeaderBytes, std::size_t(present)));
  platform::CloseFile();
}

void WriteCardHeader() {
  auto& buffer = screen::Shared().BlockBuffer;
  buffer[0] = std::uint8_t(kCardImageWidth & 0xFF);
  buffer[1] = std::uint8_t(kCardImageWidth >> 8);
  buffer[2] = std::uint8_t(kCardImageHeight & 0xFF);
  buffer[3] = std::uint8_t(kCardImageHeight >> 8);
}

// TAB in the card list: the card under the cursor stands in the card area
// until the next key; then the page and the block buffer are as before.
platform::KeyPress LookAtCard(ListKind kind, int selection) {
  struct KeepBuffer {
    std::array<std::uint8_t, screen::kBlockBufferBytes> kept = screen::Shared().BlockBuffer;
    ~KeepBuffer() { screen::Shared().BlockBuffer = kept; }
  } keep;
  const platform::PageMemory page = platform::Page();
  screen::ErrorHint() = kCardFileHint;
  PutCardFile(screen::ChosenFile(kind, selection));
  const platform::KeyPress key = platform::WaitKey();
  platform::Page() = page;
  return key;
}

}  // namespace

void PutCardFile(const std::string& dos_name) {
  ReadCardFile(dos_name);
  WriteCardHeader();
  screen::PutBlock(kCardImageLeft, kCardImageTop, screen::Shared().BlockBuffer, screen::Action::Pset);
}

void LoadCard() {
  screen::MakeListing(ListKind::Cards);
  screen::ShowStatus(screen::StatusPick);
  const std::optional<int> entry = screen::Pick(screen::ListKind::Cards, nullptr, LookAtCard);
  if (!entry) return;
  auto& names = screen::Shared().CardNames;
  const bool postcard = names[std::size_t(*entry)].starts_with("P-");
  screen::ErrorHint() = kCardFileHint;
  PutCardFile(screen::ChosenFile(ListKind::Cards, *entry));
  screen::ClearWorkArea();
  if (postcard) LabelCard();
  for (std::size_t i = 1; i < names.size(); ++i) names[i].clear();
}

}  // namespace cards
