// SPDX-License-Identifier: GPL-3.0-or-later
#include "lettering/font_file.hpp"

#include <algorithm>
#include <span>

#include "lettering/lettering.hpp"
#include "screen/shape_file.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace lettering {

namespace {

using screen::kMaxFontHeight;
using screen::kMaxRowBytes;

// A plain range test, which unlike std::isdigit is also defined for negative char values, so any
// byte of a file name may be passed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Taking a byte that a short file did not deliver: the general error. The
// handler never repeats it; if one did, the step would simply end.
void MissingByte() { platform::Raise(platform::ErrorCode::PastEnd); }

}  // namespace

// Looks only at fixed positions: "fzz-14x1" has '1' and '4' at indexes 4 and 5 and '1' at index 7,
// giving 14 rows of 1 byte. The other characters, and any after the eighth, are not checked.
std::optional<GlyphSize> GlyphSizeOf(std::string_view base_name) {
  if (base_name.size() < kBaseNameLength) return std::nullopt;
  const char h1 = base_name[4], h2 = base_name[5], w = base_name[7];
  if (!IsDigit(h1) || !IsDigit(h2) || !IsDigit(w)) return std::nullopt;
  GlyphSize size{10 * (h1 - '0') + (h2 - '0'), w - '0'};
  if (size.height == 0 || size.row_bytes == 0) return std::nullopt;
  return size;
}

std::string FontFileName(const std::string& base_name, const char* extension) {
  return screen::ConfigEntry(screen::kFontPath) + base_name + extension;
}

void DrawGlyph(const FontFile& font, int code, int x, int y) {
  const int h = font.height, w = font.row_bytes;
  // A cell that would leave the page is refused like any drawing outside it.
  platform::Attempt([&] {
    // x must be a multiple of 8 because whole bytes are stored, with no shifting. The limits on h
    // and w also keep h * w within the record array.
    const bool fits = h >= 1 && h <= kMaxFontHeight && w >= 1 && w <= kMaxRowBytes && x >= 0 && x % 8 == 0 &&
                      y >= 0 && x + 8 * w <= screen::kPageWidth && y + h <= screen::kPageHeight;
    return fits ? platform::ErrorCode::None : platform::ErrorCode::InvalidArgument;
  });
  screen::ErrorHint() = kGlyphHint;
  std::array<std::uint8_t, kMaxFontHeight * kMaxRowBytes> record{};
  const std::int64_t offset = RecordOffset(code, h, w);
  const int record_bytes = h * w;
  // Clamping gives 0 when the record starts past the end. With 14 x 1 cells and a file of 20
  // bytes, code 1 starts at 14, so 6 bytes are present: rows 0 to 5 are stored and row 6 raises
  // the error.
  platform::OpenFile(font.name, platform::FileMode::Binary);
  // Reading past the end yields fewer bytes; only taking one fails.
  const std::int64_t present = std::clamp<std::int64_t>(platform::FileSize() - offset, 0, record_bytes);
  platform::ReadBytesAt(offset, std::span<std::uint8_t>(record.data(), std::size_t(present)));
  platform::CloseFile();
  auto& page = platform::Page();
  int address = screen::PixelAddress(x, y);
  for (int r = 0; r < h; ++r, address = screen::LineStep(address)) {
    for (int k = 0; k < w; ++k) {
      const int i = r * w + k;
      if (i >= present) {
        MissingByte();
        return;
      }
      page[std::size_t(address + k)] = record[std::size_t(i)];
    }
  }
}

void LoadWidths(const std::string& dos_name, WidthTable& table) {
  platform::OpenFile(dos_name, platform::FileMode::Binary);
  const std::int64_t present = std::min<std::int64_t>(platform::FileSize(), kCodeCount);
  table.bytes.fill(0);
  platform::ReadBytesAt(0, std::span<std::uint8_t>(table.bytes.data(), std::size_t(present)));
  platform::CloseFile();
  // Kept apart from the zero fill, so that AdvanceWidth can tell a stored 0 from a byte the file
  // lacks.
  table.stored = int(present);
}

int AdvanceWidth(const WidthTable& table, int code) {
  if (code < 0 || code >= table.stored) {
    MissingByte();
    return 0;
  }
  // A stored 9 gives 8 pixels; a stored 0 would give -1 and move the line backwards, hence the
  // floor.
  return std::max(int(table.bytes[std::size_t(code)]) - 1, 0);
}

// Goes through the shared BlockBuffer, so whatever block was kept there is lost.
void ShowFontSample(const std::string& base_name) {
  screen::LoadShapeFile(FontFileName(base_name, kSampleExtension));
  screen::PutBlock(kSampleX, kSampleY, screen::Shared().BlockBuffer, screen::Action::Pset);
}

}  // namespace lettering
