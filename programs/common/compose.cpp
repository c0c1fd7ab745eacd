/*
 * Sets text in bitmap fonts and arranges pictures and font samples on larger bitmaps. All
 * lettering goes through DrawText, which takes code page 437; SampleStrip and the two sheet
 * functions take UTF-8 and convert it with Cp437 before measuring or drawing. The sheets label
 * with SystemFont, while SampleStrip uses the font it is given. Apart from DrawText and Frame,
 * which add to the caller's canvas, each function returns a new bitmap.
 */
#include "programs/common/compose.hpp"

#include <algorithm>

#include "escp/text_font.hpp"
#include "programs/common/cp437.hpp"

namespace content {

namespace {

constexpr int kPageColumns = 3, kPageRows = 5, kPerPage = kPicturesPerPage;

// Both corners are inclusive. The callers pass x - 2 and x + width + 1, which leaves one blank
// pixel between picture and frame.
void Frame(Bitmap& canvas, int x0, int y0, int x1, int y1) {
  for (int x = x0; x <= x1; ++x) {
    canvas.Set(x, y0);
    canvas.Set(x, y1);
  }
  for (int y = y0; y <= y1; ++y) {
    canvas.Set(x0, y);
    canvas.Set(x1, y);
  }
}

// Characters the code page lacks show as '?'; their count is dropped.
std::string Cp437(std::string_view utf8) {
  int missing = 0;
  return Utf8ToCp437(utf8, missing);
}

}  // namespace

BitmapFont SystemFont() {
  BitmapFont font(escp::kGlyphRows, 1);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < escp::kGlyphRows; ++r) {
      font.records[std::size_t(c) * escp::kGlyphRows + std::size_t(r)] = escp::kTextFont[std::size_t(c)][std::size_t(r)];
    }
    // Width 0 makes control codes draw nothing and leave the pen where it is.
    font.widths[std::size_t(c)] = c < 32 ? 0 : 8;
  }
  return font;
}

int TextWidth(const BitmapFont& font, std::string_view text) {
  int width = 0;
  // The unsigned loop variable matters: with a signed char, codes from 128 up would index before
  // the table.
  for (unsigned char c : text) width += font.widths[c];
  return width;
}

int DrawText(Bitmap& canvas, const BitmapFont& font, int x, int y, std::string_view text) {
  const int start = x;
  for (unsigned char c : text) {
    const int w = font.widths[c];
    const Bitmap glyph = font.Glyph(c);
    for (int gy = 0; gy < glyph.height; ++gy) {
      // An advance narrower than the cell clips the glyph; a wider one leaves blank columns after
      // it.
      for (int gx = 0; gx < std::min(w, glyph.width); ++gx) {
        if (glyph.At(gx, gy)) canvas.Set(x + gx, y + gy);
      }
    }
    x += w;
  }
  return x - start;
}

Bitmap TextImage(const BitmapFont& font, std::string_view text) {
  // Empty text still gives a bitmap one pixel wide.
  Bitmap out(std::max(1, TextWidth(font, text)), font.height);
  DrawText(out, font, 0, 0, text);
  return out;
}

Bitmap SampleStrip(const BitmapFont& font, const std::vector<std::string>& lines) {
  Bitmap strip(kSampleWidth, kSampleHeight);
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    // Stops before a line that would not fit whole: at 14 rows a line, three take 42 of the 52
    // rows and a fourth would need 56.
    if (int(shown.size() + 1) * font.height > kSampleHeight) break;
    std::string text = Cp437(line);
    // Too long: drop whole words from the end, or characters of a single word.
    while (!text.empty() && TextWidth(font, text) > kSampleWidth - 4) {
      const std::size_t blank = text.find_last_of(' ');
      text.erase(blank == std::string::npos ? text.size() - 1 : blank);
    }
    // An empty line is kept too and takes up its row.
    shown.push_back(text);
  }
  // A font taller than the strip shows the top of its first line.
  if (shown.empty() && !lines.empty()) {
    std::string text = Cp437(lines.front());
    while (!text.empty() && TextWidth(font, text) > kSampleWidth - 4) text.pop_back();
    DrawText(strip, font, (kSampleWidth - TextWidth(font, text)) / 2, 0, text);
    return strip;
  }
  // Shares the spare rows above, between and below the lines: three lines of 14 leave 10 rows, a
  // gap of 2, and start at 2, 18 and 34.
  const int gap = shown.empty() ? 0 : (kSampleHeight - int(shown.size()) * font.height) / int(shown.size() + 1);
  int y = gap;
  for (const std::string& text : shown) {
    DrawText(strip, font, (kSampleWidth - TextWidth(font, text)) / 2, y, text);
    y += font.height + gap;
  }
  return strip;
}

Bitmap ContactSheet(const std::vector<Bitmap>& pictures, std::string_view title, int first_page, int pages,
                    const std::vector<std::string>& names) {
  const BitmapFont sys = SystemFont();
  // Names take a second line under the number, up to 15 characters wide.
  constexpr int kNameChars = 15;
  const bool named = !names.empty();
  const int kCellW = named ? 8 * kNameChars + 8 : kPictureWidth + 16;
  const int kCellH = kPictureHeight + (named ? 36 : 20);
  const int kPageW = kPageColumns * kCellW + 8, kPageH = 24 + kPageRows * kCellH;
  // Rounds up, so 31 pictures make 3 pages; no pictures still make one.
  const int all_pages = std::max<int>(1, int((pictures.size() + kPerPage - 1) / kPerPage));
  // Has to be clamped before pages, whose upper limit depends on it and is then at least 1. From
  // page 3 of 3, the default of 1000 becomes 1.
  first_page = std::clamp(first_page, 1, all_pages);
  pages = std::clamp(pages, 1, all_pages - first_page + 1);
  Bitmap sheet(std::max(pages * kPageW + 8, 8 * int(title.size()) + 16), kPageH + 24);
  DrawText(sheet, sys, 8, 4, Cp437(title));
  for (int k = 0; k < pages; ++k) {
    const int p = first_page - 1 + k;
    const int left = 8 + k * kPageW, top = 24;
    DrawText(sheet, sys, left, top, Cp437("Seite " + std::to_string(p + 1)));
    for (int s = 0; s < kPerPage; ++s) {
      // Counts through the whole list, so numbers stay the same whichever page comes first: slot 4
      // of page 2 is index 19, in the second column and second row, numbered 20.
      const std::size_t i = std::size_t(p * kPerPage + s);
      if (i >= pictures.size()) break;
      const int x = left + (s % kPageColumns) * kCellW, y = top + 20 + (s / kPageColumns) * kCellH;
      Frame(sheet, x - 2, y - 2, x + kPictureWidth + 1, y + kPictureHeight + 1);
      OrInto(sheet, pictures[i], x, y);
      const std::string number = std::to_string(i + 1);
      DrawText(sheet, sys, x + (kPictureWidth - 8 * int(number.size())) / 2, y + kPictureHeight + 3, number);
      if (i < names.size()) {
        // Converted before cutting, so the limit counts characters and no UTF-8 sequence is split.
        const std::string name = Cp437(names[i]).substr(0, kNameChars);
        DrawText(sheet, sys, x + (kPictureWidth - 8 * int(name.size())) / 2, y + kPictureHeight + 19, name);
      }
    }
  }
  return sheet;
}

Bitmap SampleSheet(const std::vector<std::pair<std::string, Bitmap>>& samples) {
  const BitmapFont sys = SystemFont();
  constexpr int kRowH = kSampleHeight + 8, kLabelW = 8 * 10;
  Bitmap sheet(kLabelW + kSampleWidth + 12, int(samples.size()) * kRowH + 8);
  int y = 6;
  for (const auto& [name, strip] : samples) {
    // Centres the 14-row label on the 52-row strip, 19 rows down. Starting at column 4, nine
    // characters fit before the frame.
    DrawText(sheet, sys, 4, y + (kSampleHeight - 14) / 2, Cp437(name));
    Frame(sheet, kLabelW - 2, y - 2, kLabelW + strip.width + 1, y + strip.height + 1);
    OrInto(sheet, strip, kLabelW, y);
    y += kRowH;
  }
  return sheet;
}

}  // namespace content
