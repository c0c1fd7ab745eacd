// The text grid: 80 x 25 cells of 9 x 14 pixels over the page.
#include "screen/screen_page.hpp"

#include <string>

#include "screen/catalogue.hpp"
#include "escp/text_font.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

int g_row = 1;
int g_column = 1;

// The block and line-drawing codes carry their eighth pixel column into
// the ninth, so that frames drawn with them join up.
constexpr bool ExtendsNinthColumn(unsigned char code) { return code >= 176 && code <= 223; }

}  // namespace

void Locate(int row, int column) {
  g_row = row;
  g_column = column;
}

int CursorRow() { return g_row; }
int CursorColumn() { return g_column; }

void DrawCell(int row, int column, unsigned char code) {
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  const auto& glyph = escp::kTextFont[code];
  for (int r = 0; r < kCellHeight; ++r) {
    const int y = y0 + r;
    if (y < 0 || y >= kPageHeight) continue;
    const unsigned bits = glyph[std::size_t(r)];
    for (int c = 0; c < 8; ++c) SetPixel(x0 + c, y, int((bits >> (7 - c)) & 1u));
    SetPixel(x0 + 8, y, ExtendsNinthColumn(code) ? int(bits & 1u) : 0);
  }
}

void Print(std::string_view text, bool line_end) {
  // Every text of the designer reaches the page here, so here it takes the
  // language's words (German, the source text, passes untouched).
  std::string shown;
  if (!SpeaksGerman()) {
    shown = Shown(text);
    text = shown;
  }
  for (char ch : text) {
    if (g_column > kTextColumns) {
      g_column = 1;
      ++g_row;
    }
    DrawCell(g_row, g_column, static_cast<unsigned char>(ch));
    ++g_column;
  }
  if (line_end) {
    g_column = 1;
    ++g_row;
  }
}

void PrintAt(int row, int column, std::string_view text, bool line_end) {
  Locate(row, column);
  Print(text, line_end);
}

}  // namespace screen
