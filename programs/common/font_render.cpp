// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/font_render.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/key_script.hpp"
#include "programs/common/console_font.hpp"
#include "programs/common/cp437.hpp"
#include "programs/common/files.hpp"

namespace content {

namespace {

// Turns a font file into a code page 437 bitmap font, and single signs of an outline font into
// pictures. MakeBitmapFont reads the file, unpacks it if gzipped, and sends it down the console
// font or the FreeType path; both fill the same table of 256 placed glyphs, which BuildFont makes
// into cells. On the FreeType path the size is settled before the glyphs are placed, since a face
// has one current size and one glyph slot that the next load overwrites. Signs take their own path
// through an open SignFont.
constexpr std::uintmax_t kMaxFontFileBytes = 64u << 20;
constexpr std::size_t kMaxConsoleFontBytes = 16u << 20;

using console_font::ConsoleFont;
using console_font::IsConsoleFont;
using console_font::ParseConsoleFont;

// Owns the FreeType library; copying is barred so that FT_Done_FreeType runs once. It must outlive
// its faces, because FT_Done_FreeType releases them too.
struct Library {
  FT_Library lib = nullptr;
  Library() { FT_Init_FreeType(&lib); }
  ~Library() {
    if (lib != nullptr) FT_Done_FreeType(lib);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Declare it after its Library: locals and members are destroyed in reverse order, so the face
// goes first.
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

// Steps rows by pitch, as FreeType may pad them. In one-bit bitmaps the leftmost pixel is the top
// bit: x = 10 is byte 1, shifted by 7 - 2 = 5. Pixel modes other than these two give no ink.
bool Bit(const FT_Bitmap& bm, int x, int y, int level) {
  const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
  if (bm.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] >> (7 - x % 8)) & 1;
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) return row[x] >= level;
  return false;
}

// Loads and draws a glyph; an outline is first made heavier by `weight`
// pixels (in 1/64), across by the page's pixel shape.
bool LoadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags, int weight) {
  if (weight <= 0) return FT_Load_Glyph(face, index, flags) == 0;
  // Rendering is held back because the emboldening works on the outline, before a bitmap is made
  // of it.
  if (FT_Load_Glyph(face, index, flags & ~FT_LOAD_RENDER) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_EmboldenXY(&slot->outline, FT_Pos(weight), FT_Pos(weight));
    // Emboldening grows the outline to the right and up; moving it back by half spreads the growth
    // to both sides. A weight of 32 shifts it by 16/64 pixel.
    FT_Outline_Translate(&slot->outline, -weight / 2, -weight / 2);
  }
  const FT_Render_Mode mode = (flags & FT_LOAD_TARGET_MONO) == FT_LOAD_TARGET_MONO ? FT_RENDER_MODE_MONO
                                                                                  : FT_RENDER_MODE_LIGHT;
  return FT_Render_Glyph(slot, mode) == 0;
}

// Places the glyph in the slot with its baseline on row `baseline`.
// A joined script keeps every glyph at its pen position and its advance
// width, so strokes meet the next letter; ink left of the pen is cut.
PlacedGlyph PlaceSlot(FT_GlyphSlot slot, int baseline, const FontRequest& request, int& clipped) {
  PlacedGlyph p;
  p.present = true;
  const int height = request.height;
  const FT_Bitmap& bm = slot->bitmap;
  const int left = slot->bitmap_left;
  // Ink that starts left of the pen pushes the whole glyph right: left = -2 gives origin 2, so the
  // ink begins in column 0. A joined script must not shift, or its strokes would miss the next
  // letter.
  const int origin = request.joined ? 0 : std::max(0, -left);
  const int advance = int(std::lround(double(slot->advance.x) / 64.0));
  bool cut = false;
  for (int y = 0; y < int(bm.rows); ++y) {
    // bitmap_top counts rows from the baseline up: baseline 15 and top 9 put the first bitmap row
    // on row 6.
    const int row = baseline - slot->bitmap_top + y;
    for (int x = 0; x < int(bm.width); ++x) {
      if (!Bit(bm, x, y, request.ink_level) || origin + left + x < 0) continue;
      if (row < 0 || row >= height) {
        cut = true;
        continue;
      }
      p.ink.emplace_back(origin + left + x, row);
      p.ink_right = std::max(p.ink_right, origin + left + x + 1);
    }
  }
  if (cut) ++clipped;
  // Before spacing, an unjoined glyph is at least as wide as its ink, even where the font's
  // advance is shorter. A joined one keeps the advance, so its ink may reach past it.
  p.width = (request.joined ? advance : std::max(origin + advance, p.ink_right)) + request.spacing;
  return p;
}

// Rows above and below the baseline that the size-setting glyphs take.
bool Extent(FT_Face face, const std::array<FT_UInt, 256>& index, FT_Int32 flags, int weight, int& above, int& below) {
  above = below = 0;
  bool any = false;
  for (int c = kFirstFontCode; c < 256; ++c) {
    if (!SetsTheFontSize(c) || index[std::size_t(c)] == 0) continue;
    if (!LoadGlyph(face, index[std::size_t(c)], flags, weight)) continue;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.rows == 0) continue;
    above = std::max(above, slot->bitmap_top);
    // A glyph of 12 rows with top 8 reaches 4 rows below the baseline; one that ends above it
    // gives a negative number and changes nothing.
    below = std::max(below, int(slot->bitmap.rows) - slot->bitmap_top);
    any = true;
  }
  return any;
}

// Unpacks in steps of 64 KiB, growing `out` before each inflate call and trimming the unused tail
// after it. Cut input ends the loop with an error code and the size limit ends it with Z_OK, so
// only Z_STREAM_END means success.
bool Gunzip(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string& error) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error = "cannot unpack";
    return false;
  }
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  out.clear();
  int result = Z_OK;
  while (result == Z_OK) {
    if (out.size() >= kMaxConsoleFontBytes) break;
    const std::size_t at = out.size();
    out.resize(at + 65536);
    z.next_out = out.data() + at;
    z.avail_out = 65536;
    result = inflate(&z, Z_NO_FLUSH);
    out.resize(out.size() - z.avail_out);
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) {
    error = "the gzip data is damaged or too large";
    return false;
  }
  return true;
}

// The pixels are taken as they are, never scaled, so the cell needs at least the font's rows.
// Spare rows go above and below: 16 rows in a cell of 19 start at row 1, with two blank rows
// beneath.
bool ConsoleBitmapFont(const ConsoleFont& cf, const FontRequest& request, std::vector<PlacedGlyph>& placed,
                       FontReport& report, std::string& error) {
  if (cf.height > request.height) {
    error = "this console font has " + std::to_string(cf.height) + " rows; ask for a height of at least that";
    return false;
  }
  report.source_rows = cf.height;
  const int top = (request.height - cf.height) / 2;
  for (int c = kFirstFontCode; c < 256; ++c) {
    int glyph = -1;
    if (cf.has_table) {
      const char32_t shown = platform::Cp437ToUnicode(static_cast<unsigned char>(c));
      for (char32_t u : {shown, FontStandIn(shown)}) {
        const auto it = cf.by_unicode.find(u);
        if (u != 0 && it != cf.by_unicode.end() && glyph < 0) glyph = it->second;
      }
    } else if (c < cf.count) {
      glyph = c;  // no table: the glyphs stand in code page order
    }
    if (glyph < 0) continue;
    PlacedGlyph& p = placed[std::size_t(c)];
    p.present = true;
    p.width = cf.width + request.spacing;
    const std::uint8_t* rows = &cf.glyphs[std::size_t(glyph) * std::size_t(cf.height) * std::size_t(cf.row_bytes)];
    for (int y = 0; y < cf.height; ++y) {
      for (int x = 0; x < cf.width; ++x) {
        if (rows[y * cf.row_bytes + x / 8] & (0x80 >> (x % 8))) {
          p.ink.emplace_back(x, top + y);
          p.ink_right = std::max(p.ink_right, x + 1);
        }
      }
    }
  }
  report.family = "console font " + std::to_string(cf.width) + " x " + std::to_string(cf.height);
  return true;
}

// FT_New_Memory_Face reads from `bytes` without copying them, so they must stay in place until the
// face is gone.
bool FreeTypeBitmapFont(const std::vector<std::uint8_t>& bytes, const FontRequest& request,
                        std::vector<PlacedGlyph>& placed, FontReport& report, std::string& error) {
  Library library;
  Face face;
  if (library.lib == nullptr || FT_New_Memory_Face(library.lib, bytes.data(), FT_Long(bytes.size()), 0, &face.face) != 0) {
    error = "not a font FreeType can read";
    return false;
  }
  if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) != 0) {
    error = "the font has no Unicode character map";
    return false;
  }
  report.family = std::string(face.face->family_name ? face.face->family_name : "?") + " " +
                  (face.face->style_name ? face.face->style_name : "");
  std::array<FT_UInt, 256> index{};
  for (int c = kFirstFontCode; c < 256; ++c) {
    const char32_t shown = platform::Cp437ToUnicode(static_cast<unsigned char>(c));
    index[std::size_t(c)] = FT_Get_Char_Index(face.face, shown);
    if (index[std::size_t(c)] == 0 && FontStandIn(shown) != 0) {
      index[std::size_t(c)] = FT_Get_Char_Index(face.face, FontStandIn(shown));
    }
  }
  const int H = request.height;
  int baseline = 0;
  FT_Int32 flags = FT_LOAD_RENDER;
  if (FT_IS_SCALABLE(face.face)) {
    flags |= request.smooth ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
    // At 72 dots per inch a point is one pixel, so sizes count in 1/64 pixel. Only the horizontal
    // resolution carries the aspect: 1.5 would give 108.
    const FT_UInt hres = FT_UInt(std::lround(72.0 * request.aspect));
    // The largest size (in 1/64 pixel) at which the size-setting glyphs fit.
    FT_F26Dot6 low = 64, high = FT_F26Dot6(H) * 64 * 4;
    int above = 0, below = 0;
    auto fits = [&](FT_F26Dot6 size) {
      if (FT_Set_Char_Size(face.face, 0, size, hres, 72) != 0) return false;
      if (!Extent(face.face, index, flags, request.weight, above, below)) return false;
      return above + below <= H;
    };
    if (!fits(low)) {
      error = "the font has none of the letters and digits of code page 437, or cannot be drawn at " +
              std::to_string(H) + " rows";
      return false;
    }
    // `low` is known to fit and `high` is taken not to, so halving the gap closes in on the limit.
    // For H = 20 the search starts with 1 and 80 pixels and stops within 4/64 of a pixel.
    while (high - low > 4) {
      const FT_F26Dot6 mid = (low + high) / 2;
      if (fits(mid)) {
        low = mid;
      } else {
        high = mid;
      }
    }
    // The last probe may have been a size too large; this sets the face, `above` and `below` back
    // to the chosen one.
    fits(low);
    // Spare rows are split: H = 20, above = 14 and below = 4 put the baseline on row 14 + 1 = 15.
    baseline = above + (H - above - below) / 2;
  } else {
    if (face.face->num_fixed_sizes <= 0) {
      error = "the font has neither outlines nor bitmaps";
      return false;
    }
    int best = -1;
    std::string sizes;
    for (int i = 0; i < face.face->num_fixed_sizes; ++i) {
      const int h = face.face->available_sizes[i].height;
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(h);
      // Fixed sizes are not scaled, so the tallest that fits wins: of 12, 16 and 24 rows, H = 20
      // takes 16.
      if (h <= H && (best < 0 || h > face.face->available_sizes[best].height)) best = i;
    }
    if (best < 0 || FT_Select_Size(face.face, best) != 0) {
      error = "this bitmap font has sizes of " + sizes + " rows; ask for a height of at least the smallest";
      return false;
    }
    report.source_rows = face.face->available_sizes[best].height;
    const int ascender = int(face.face->size->metrics.ascender / 64);
    baseline = (H - report.source_rows) / 2 + ascender;
    flags |= FT_LOAD_TARGET_MONO;
  }
  for (int c = kFirstFontCode; c < 256; ++c) {
    // A code skipped here stays absent in `placed`, and BuildFont lists it as missing.
    if (index[std::size_t(c)] == 0 || !LoadGlyph(face.face, index[std::size_t(c)], flags, request.weight)) continue;
    placed[std::size_t(c)] = PlaceSlot(face.face->glyph, baseline, request, report.clipped);
  }
  return true;
}

}  // namespace

// Each pass takes one run, j moving on while the next code is one higher: 127, 176, 177, 178 gives
// "127, 176-178". Runs form only from ascending codes, the order in which BuildFont lists them.
std::string CodeRanges(const std::vector<int>& codes) {
  std::string out;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(codes[i]);
    if (j > i) out += "-" + std::to_string(codes[j]);
    i = j + 1;
  }
  return out;
}

// A failure leaves `font` as it was, since BuildFont assigns it only after its own check.
bool MakeBitmapFont(const FontRequest& request, BitmapFont& font, FontReport& report, std::string& error) {
  report = FontReport();
  if (request.height < 1 || request.height > kMaxFontHeight) {
    error = "the height must be 1 to " + std::to_string(kMaxFontHeight) + " rows";
    return false;
  }
  if (request.row_bytes < 0 || request.row_bytes > kMaxRowBytes) {
    error = "the row width must be 1 to " + std::to_string(kMaxRowBytes) + " bytes";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(request.file, kMaxFontFileBytes, bytes, error)) return false;
  std::vector<PlacedGlyph> placed(256);
  bool ok = false;
  std::vector<std::uint8_t> unpacked;
  const bool gzipped = bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
  if (gzipped && !Gunzip(bytes, unpacked, error)) {
    error = request.file.string() + ": " + error;
    return false;
  }
  const std::vector<std::uint8_t>& data = gzipped ? unpacked : bytes;
  if (IsConsoleFont(data)) {
    ConsoleFont cf;
    ok = ParseConsoleFont(data, cf, error) && ConsoleBitmapFont(cf, request, placed, report, error);
  } else {
    ok = FreeTypeBitmapFont(data, request, placed, report, error);
  }
  if (!ok) {
    error = request.file.string() + ": " + error;
    return false;
  }
  if (!BuildFont(placed, request.height, request.row_bytes, font, report, error)) {
    error = request.file.string() + ": " + error;
    return false;
  }
  return true;
}

struct SignFont {
  Library library;
  Face face;
};

// Defined here, where SignFont is complete: the header shows only its name, and a delete there
// could not run the destructor.
void SignFontDeleter::operator()(SignFont* font) const { delete font; }

SignFontHandle OpenSignFont(const std::filesystem::path& file, std::string& error) {
  SignFontHandle font(new SignFont);
  if (font->library.lib == nullptr || FT_New_Face(font->library.lib, file.c_str(), 0, &font->face.face) != 0 ||
      FT_Select_Charmap(font->face.face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(font->face.face)) {
    error = file.string() + ": not an outline font with a Unicode map";
    return nullptr;
  }
  return font;
}

bool HasSign(SignFont& font, char32_t sign) { return FT_Get_Char_Index(font.face.face, sign) != 0; }

namespace {

// The sign drawn large and smooth, widened by aspect, as grey.
bool RenderSign(SignFont& font, char32_t sign, double aspect, Grey& drawn) {
  const FT_UInt index = FT_Get_Char_Index(font.face.face, sign);
  if (index == 0) return false;
  constexpr int kDrawRows = 384;
  const FT_UInt hres = FT_UInt(std::lround(72.0 * aspect));
  if (FT_Set_Char_Size(font.face.face, 0, kDrawRows * 64, hres, 72) != 0 ||
      FT_Load_Glyph(font.face.face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
    return false;
  }
  const FT_Bitmap& bm = font.face.face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.rows == 0 || bm.width == 0) return false;
  drawn = Grey(int(bm.width), int(bm.rows));
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      // FreeType gives coverage, 255 for full ink; Grey holds brightness, so full ink becomes 0
      // and bare paper 255.
      drawn.level[std::size_t(y) * std::size_t(drawn.width) + std::size_t(x)] =
          std::uint8_t(255 - bm.buffer[std::ptrdiff_t(y) * bm.pitch + x]);
    }
  }
  return true;
}

}  // namespace

bool SignImage(SignFont& font, char32_t sign, Grey& image) { return RenderSign(font, sign, 1.0, image); }

bool SignPicture(SignFont& font, char32_t sign, int width, int height, const SignStyle& style, Bitmap& picture) {
  // Drawn large, then shrunk by area: the grey edges then tell how much of
  // each small pixel the sign covers.
  Grey drawn;
  if (!RenderSign(font, sign, style.aspect, drawn)) return false;
  const Grey ink = TrimToInk(drawn, 255);
  if (ink.width == 0) return false;
  // The margin comes off both sides: 100 x 60 with margin 3 leaves 94 x 54 for the sign.
  const Grey small = ScaleToFit(ink, width - 2 * style.margin, height - 2 * style.margin, 1.0);
  picture = Centred(ToOneBit(small, style.tones), width, height);
  return true;
}

}  // namespace content
