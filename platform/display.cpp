// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>

#include "platform/frontend.hpp"

namespace platform {

namespace {
PageMemory g_page{};
Frontend g_frontend{};
bool g_display_open = false;
}  // namespace

PageMemory& Page() { return g_page; }

void UseFrontend(const Frontend& frontend) { g_frontend = frontend; }
const Frontend& CurrentFrontend() { return g_frontend; }

// Opens the display unless it is open already, then blanks the page. The flag is set only after a
// successful open, so a failed one is tried again by the next call, and the page keeps its
// contents until then.
void SelectGraphicsPage() {
  // The front end's opener notes why no window could be opened, for the
  // one line the failure is reported with.
  const FailureScope scope("open the window");
  Attempt([] {
    if (!g_display_open) {
      if (g_frontend.open_display == nullptr || !g_frontend.open_display()) return ErrorCode::InvalidArgument;
      g_display_open = true;
    }
    g_page.fill(0);
    return ErrorCode::None;
  });
}

// Clearing the flag lets the next SelectGraphicsPage open the display again, and makes a second
// call here harmless.
void RestoreVideoMode() {
  if (g_display_open && g_frontend.close_display != nullptr) g_frontend.close_display();
  g_display_open = false;
}

void TextScreenLine(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

Palette PaletteFor(Tint tint) {
  switch (tint) {
    case Tint::Amber: return {0xFF000000u, 0xFFFFB000u};
    case Tint::Green: return {0xFF000000u, 0xFF33FF66u};
    case Tint::Paper: return {0xFFF4F1E8u, 0xFF202020u};
    case Tint::White: break;
  }
  return {0xFF000000u, 0xFFE8E8E8u};
}

void PageToPixels(const PageMemory& page, Palette palette, std::uint32_t* out) {
  // Eight pixels at a time through a table of the 256 byte values.
  static thread_local std::array<std::array<std::uint32_t, 8>, 256> table;
  static thread_local Palette table_palette{0, 0};
  static thread_local bool table_ready = false;
  // Rebuilt only when the colours change; table_ready is needed because a palette of two zeros
  // would match the initial one.
  if (!table_ready || table_palette.dark != palette.dark || table_palette.lit != palette.lit) {
    for (int v = 0; v < 256; ++v) {
      // Bit 7 is the leftmost pixel: byte 0x81 lights the first and the last of eight.
      for (int bit = 0; bit < 8; ++bit) table[v][bit] = (v & (0x80 >> bit)) ? palette.lit : palette.dark;
    }
    table_palette = palette;
    table_ready = true;
  }
  for (int y = 0; y < kPageHeight; ++y) {
    // Rows lie in four interleaved banks of 8192 bytes, 90 bytes a row: row 5 is the second row of
    // bank 1, at 8192 + 90 = 8282.
    const std::uint8_t* row = page.data() + 8192 * (y % 4) + 90 * (y / 4);
    std::uint32_t* dst = out + std::size_t(y) * kPageWidth;
    for (int b = 0; b < 90; ++b) std::memcpy(dst + b * 8, table[row[b]].data(), sizeof table[0]);
  }
}

}  // namespace platform
