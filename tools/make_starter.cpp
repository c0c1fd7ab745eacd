// Builds the starter disk that every new workspace receives: lettering
// fonts and the system font, picture files, sample cards and the list of
// sources and licences, all made from fonts that Debian packages install.
//
//   make_starter --urw DIR --dejavu DIR --symbola FILE --console DIR
//                --fonts DIR --clipart DIR --doc DIR --out DIR [--previews DIR]
//
// The output mirrors a workspace: a/schrift, a/bilder, a/karten, a/rand and
// quellen.txt, and a MANIFEST naming every file, written last.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "programs/common/bitmap.hpp"
#include "programs/common/compose.hpp"
#include "programs/common/cp437.hpp"
#include "programs/common/files.hpp"
#include "programs/common/font_render.hpp"
#include "programs/common/font_style.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"
#include "programs/frame/starter_frames.hpp"
#include "tools/starter_pictures.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::BitmapFont;
using content::Bytes;

struct Sources {
  fs::path urw, dejavu, symbola, console, fonts, clipart, doc, out, previews;
};

// Where a font or a sign comes from, for quellen.txt.
enum class Origin { Urw, DejaVu, Terminus, Vga, Symbola, Blankenburg, Dancing, Slab, Clipart };

struct Licence {
  Origin origin;
  const char* package;
  const char* copyright;
  const char* licence;
  const char* licence_file;  // below the documentation folder
  const char* full_text = nullptr;  // where the copyright file points to the licence's text, below the same
};

constexpr Licence kLicences[] = {
    {Origin::Urw, "fonts-urw-base35", "(URW)++ Design & Development, URW Software 2013-2015",
     "GNU Affero General Public License 3 with the font exception", "fonts-urw-base35/copyright"},
    {Origin::DejaVu, "fonts-dejavu-core, fonts-dejavu-extra", "Bitstream, Inc. 2003; DejaVu changes in the public domain",
     "Bitstream Vera Fonts licence (changed fonts carry other names)", "fonts-dejavu-core/copyright"},
    {Origin::Terminus, "console-setup-linux", "Dimitar Toshkov Zhekov 2010 (Terminus Font)",
     "SIL Open Font License 1.1 (changed fonts carry other names)", "console-setup-linux/copyright.fonts.gz"},
    {Origin::Vga, "console-data, console-setup-linux", "the Linux console font authors",
     "GNU General Public License 2; console fonts in the public domain", "console-data/copyright"},
    {Origin::Symbola, "fonts-symbola", "George Douros 2007-2015",
     "free for any use; may be opened, edited, modified, regenerated, packaged and redistributed",
     "fonts-symbola/copyright"},
    {Origin::Blankenburg, "fonts-blankenburg", "Peter Wiegel 2009", "SIL Open Font License 1.1",
     "fonts-blankenburg/copyright"},
    {Origin::Dancing, "fonts-dancingscript", "Pablo Impallari 2010", "SIL Open Font License 1.1",
     "fonts-dancingscript/copyright"},
    {Origin::Slab, "fonts-roboto-slab", "Google Inc. 2013-2017", "Apache License 2.0", "fonts-roboto-slab/copyright",
     "../common-licenses/Apache-2.0"},
    {Origin::Clipart, "openclipart-png", "the Open Clip Art Library's artists (named in each picture's entry)",
     "public domain (Creative Commons Public Domain Dedication)", "openclipart-png/copyright"},
};

const Licence& LicenceOf(Origin origin) {
  for (const Licence& l : kLicences) {
    if (l.origin == origin) return l;
  }
  return kLicences[0];
}

struct StarterFont {
  const char* stem;
  Origin origin;
  const char* file;  // below its package's folder
  int height;        // rows as drawn, before the style
  const char* shown;  // the name the sample shows
  int spacing = 1;
  bool smooth = true;
  int weight = 0;  // heavier outlines, in 1/64 pixel, where hairlines would break
  bool joined = false;
  content::FontStyle style{};
};

// Lettering fonts, each of its own look. Heights stay at 42 rows or less:
// the lettering stages each glyph above its preview line, and taller glyphs
// reach into it.
const StarterFont kFonts[] = {
    {.stem = "frak", .origin = Origin::Blankenburg, .file = "truetype/blankenburg/Blankenburg_UNZ1A.ttf", .height = 34,
     .shown = "Fraktur", .weight = 24},
    {.stem = "schr", .origin = Origin::Dancing, .file = "opentype/dancingscript/DancingScript-Bold.otf", .height = 38,
     .shown = "Schreibschrift", .spacing = 0, .joined = true},
    {.stem = "chan", .origin = Origin::Urw, .file = "Z003-MediumItalic.otf", .height = 38, .shown = "Kanzlei",
     .spacing = 0, .weight = 40, .joined = true},
    {.stem = "buch", .origin = Origin::Urw, .file = "C059-Roman.otf", .height = 24, .shown = "Buchschrift",
     .weight = 16},
    {.stem = "fest", .origin = Origin::Urw, .file = "C059-BdIta.otf", .height = 36, .shown = "Festlich", .spacing = 0},
    {.stem = "roma", .origin = Origin::Urw, .file = "NimbusRoman-Bold.otf", .height = 40, .shown = "Antiqua"},
    {.stem = "slab", .origin = Origin::Slab, .file = "opentype/roboto/slab/RobotoSlab-Bold.otf", .height = 28,
     .shown = "Egyptienne"},
    {.stem = "grot", .origin = Origin::Urw, .file = "NimbusSans-Bold.otf", .height = 28, .shown = "Grotesk"},
    {.stem = "kond", .origin = Origin::DejaVu, .file = "DejaVuSansCondensed-Bold.ttf", .height = 36,
     .shown = "Schmal"},
    {.stem = "mono", .origin = Origin::Urw, .file = "NimbusMonoPS-Bold.otf", .height = 22,
     .shown = "Schreibmaschine", .spacing = 0},
    {.stem = "serf", .origin = Origin::DejaVu, .file = "DejaVuSerif.ttf", .height = 16, .shown = "Serif klein",
     .smooth = false},
    {.stem = "pixl", .origin = Origin::Terminus, .file = "Uni2-TerminusBold32x16.psf.gz", .height = 32,
     .shown = "Pixel", .spacing = 0, .smooth = false},
    {.stem = "pix1", .origin = Origin::Terminus, .file = "Uni2-TerminusBold16.psf.gz", .height = 16,
     .shown = "Pixel klein", .spacing = 0, .smooth = false},
    {.stem = "blok", .origin = Origin::Vga, .file = "Uni2-VGA14.psf.gz", .height = 14, .shown = "Riesenpixel",
     .spacing = 0, .smooth = false, .style = {.scale = 3}},
    {.stem = "umri", .origin = Origin::Urw, .file = "NimbusSans-Bold.otf", .height = 34, .shown = "Umriss",
     .style = {.outline = true}},
    {.stem = "scha", .origin = Origin::Urw, .file = "URWBookman-Demi.otf", .height = 32, .shown = "Schatten",
     .style = {.shadow = 2}},
    {.stem = "plas", .origin = Origin::Urw, .file = "URWGothic-Demi.otf", .height = 30, .shown = "Plastisch",
     .style = {.outline = true, .shadow = 4, .solid_shadow = true}},
};

struct Made {
  std::vector<std::string> files;  // relative to the output folder
  std::string sources;             // the text of quellen.txt before the licences
  bool ok = true;
};

// The two dots of Ä Ö Ü ä ö ü apart. Some faces set them so close, or so
// near the letter, that at lettering size they read as one blot. The dots
// are the rows of ink from the glyph's top down to the first blank row;
// where that band is not short, or its columns do not fall into two parts at
// least `gap` columns apart, or fewer than `above` blank rows part them from
// the letter, the umlaut is drawn again: its base letter with two square dots
// `above` blank rows over it, centred over the letter's top.
void SeparateUmlautDots(BitmapFont& font, int gap, int above) {
  auto first_ink_row = [](const Bitmap& b) {
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        if (b.At(x, y)) return y;
      }
    }
    return b.height;
  };
  auto ink_columns = [](const Bitmap& b, int y0, int y1) {
    std::vector<bool> inked(std::size_t(b.width), false);
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < b.width; ++x) inked[std::size_t(x)] = inked[std::size_t(x)] || b.At(x, y);
    }
    return inked;
  };
  const int dot = std::max(2, (font.height + 6) / 12);
  for (const auto& [code, base] : {std::pair{132, 'a'}, {148, 'o'}, {129, 'u'}, {142, 'A'}, {153, 'O'}, {154, 'U'}}) {
    const Bitmap umlaut = font.Glyph(code);
    const int first = first_ink_row(umlaut);
    int end = first;
    while (end < umlaut.height && ink_columns(umlaut, end, end + 1) != std::vector<bool>(std::size_t(umlaut.width))) ++end;
    int blank = 0;
    while (end + blank < umlaut.height &&
           ink_columns(umlaut, end + blank, end + blank + 1) == std::vector<bool>(std::size_t(umlaut.width))) {
      ++blank;
    }
    if (end < umlaut.height && end - first <= font.height / 4 && blank >= above) {
      const std::vector<bool> inked = ink_columns(umlaut, first, end);
      int widest = 0, run = 0, seen = 0;
      for (int x = 0; x < umlaut.width; ++x) {
        if (inked[std::size_t(x)]) {
          if (seen++ > 0) widest = std::max(widest, run);
          run = 0;
        } else {
          ++run;
        }
      }
      if (widest >= gap) continue;
    }
    Bitmap cell = font.Glyph(base);
    int top = first_ink_row(cell);
    int rows = dot;
    if (top - above - dot < 0) {
      // No room over the base letter: the umlaut's own letter stays, and its
      // dots are drawn again in their own rows, only further apart.
      if (end >= umlaut.height || end - first > font.height / 4) continue;
      cell = umlaut;
      for (int y = first; y < end; ++y) {
        for (int x = 0; x < cell.width; ++x) cell.Set(x, y, false);
      }
      rows = end - first;
      top = end + above;
    }
    // The centre of the letter's top third (so italics get their dots where
    // the letter leans).
    const std::vector<bool> upper = ink_columns(cell, top, top + std::max(1, (cell.height - top) / 3));
    int left = 0, right = cell.width - 1;
    while (left < right && !upper[std::size_t(left)]) ++left;
    while (right > left && !upper[std::size_t(right)]) --right;
    const int space = std::max(gap, dot);
    const int start = std::max(0, (left + right + 1 - (2 * dot + space)) / 2);
    for (const int x0 : {start, start + dot + space}) {
      for (int y = top - above - rows; y < top - above; ++y) {
        for (int x = x0; x < x0 + dot; ++x) cell.Set(x, y);
      }
    }
    font.SetGlyph(code, cell);
  }
}

void Fail(Made& made, const std::string& what) {
  std::fprintf(stderr, "make_starter: %s\n", what.c_str());
  made.ok = false;
}

void Write(Made& made, const Sources& src, const std::string& relative, const Bytes& bytes) {
  std::string error;
  if (!content::WriteFileAtomic(src.out / relative, bytes, error)) {
    Fail(made, error);
    return;
  }
  made.files.push_back(relative);
}

fs::path FontSource(const Sources& src, const StarterFont& f) {
  switch (f.origin) {
    case Origin::DejaVu: return src.dejavu / f.file;
    case Origin::Terminus:
    case Origin::Vga: return src.console / f.file;
    case Origin::Urw: return src.urw / f.file;
    default: return src.fonts / f.file;
  }
}

std::string Cp(std::string_view utf8) {
  int missing = 0;
  return content::Utf8ToCp437(utf8, missing);
}

void WriteFont(Made& made, const Sources& src, const std::string& base, const BitmapFont& font,
               const std::vector<std::string>& sample_lines) {
  Write(made, src, "a/schrift/" + base + ".fon", font.records);
  Write(made, src, "a/schrift/" + base + ".brt", content::WidthFileBytes(font));
  Write(made, src, "a/schrift/" + base + ".hbs", content::SampleFileBytes(content::SampleStrip(font, sample_lines)));
}

std::string StyleWords(const content::FontStyle& style) {
  std::string words;
  if (style.scale > 1) words += ", each pixel " + std::to_string(style.scale) + " x " + std::to_string(style.scale);
  if (style.outline) words += ", outlined";
  if (style.shadow > 0) words += style.solid_shadow ? ", with depth" : ", with a drop shadow";
  return words;
}

std::map<std::string, BitmapFont> MakeFonts(Made& made, const Sources& src) {
  std::map<std::string, BitmapFont> fonts;
  const BitmapFont sys = content::SystemFont();
  WriteFont(made, src, "sys-14x1", sys, {"sys-14x1 Systemschrift", "ÄÖÜ äöü ß ½ ¼ £ ░▒▓", "Absender Anschrift"});
  fonts["sys-14x1"] = sys;
  made.sources += "Schriften (a/schrift):\n";
  made.sources += "  sys-14x1: the 8 x 14 code page 437 font of the text grid, from console-data's cp865-8x14 and\n"
                  "            console-setup-linux's Uni2-VGA14 (" + std::string(LicenceOf(Origin::Vga).licence) + ")\n";
  // Each font is drawn on its own thread; they are written in the table's order.
  struct Drawn {
    BitmapFont font;
    content::FontReport report;
    std::string error;
  };
  std::vector<std::future<Drawn>> drawing;
  for (const StarterFont& f : kFonts) {
    drawing.push_back(std::async(std::launch::async, [&src, &f] {
      content::FontRequest request;
      request.file = FontSource(src, f);
      request.height = f.height;
      request.smooth = f.smooth;
      request.spacing = f.spacing;
      request.weight = f.weight;
      request.joined = f.joined;
      Drawn d;
      if (!content::MakeBitmapFont(request, d.font, d.report, d.error)) return d;
      // Dots a sixteenth of the finished height apart, and as much more as an
      // outline and a shadow will take of the gap.
      const int finished = (f.height + (f.style.outline ? 2 : 0) + f.style.shadow) * std::max(1, f.style.scale);
      const int gap = (std::max(1, finished / 16) + std::max(1, f.style.scale) - 1) / std::max(1, f.style.scale) +
                      (f.style.outline ? 2 : 0) + f.style.shadow;
      SeparateUmlautDots(d.font, gap, 1 + (f.style.outline ? 2 : 0) + f.style.shadow);
      if (f.style.scale > 1 || f.style.outline || f.style.shadow > 0) {
        BitmapFont styled;
        if (content::StyleFont(d.font, f.style, styled, d.error)) d.font = std::move(styled);
      }
      return d;
    }));
  }
  for (std::size_t i = 0; i < drawing.size(); ++i) {
    const StarterFont& f = kFonts[i];
    Drawn d = drawing[i].get();
    if (!d.error.empty()) {
      Fail(made, d.error);
      continue;
    }
    const BitmapFont& font = d.font;
    const content::FontReport& report = d.report;
    const std::string base = content::FontBaseName(f.stem, font.height, font.row_bytes);
    WriteFont(made, src, base, font, {std::string(f.shown) + " Ää Öö Üü ß", "ÄÖÜ äöü ß 1234", "Frohe Feiertage!"});
    fonts[base] = font;
    const Licence& l = LicenceOf(f.origin);
    made.sources += "  " + base + ": drawn from " + fs::path(f.file).filename().string() + " (" + report.family + ")" +
                    StyleWords(f.style) + ", Debian package " + l.package + "\n            (c) " + l.copyright + "; " +
                    l.licence + "\n";
  }
  return fonts;
}

std::map<std::string, std::vector<Bitmap>> MakePictures(Made& made, const Sources& src, starter::MadePictures& art) {
  std::map<std::string, std::vector<Bitmap>> files;
  std::string error;
  if (!starter::MakePictureFiles(src.symbola, src.clipart, art, error)) {
    Fail(made, error);
    return files;
  }
  const Licence& sym = LicenceOf(Origin::Symbola);
  const Licence& clip = LicenceOf(Origin::Clipart);
  made.sources += "\nBilder (a/bilder): drawn from the signs of the font Symbola (" + src.symbola.filename().string() +
                  "), Debian package " + sym.package + ",\n  (c) " + sym.copyright + "; " + sym.licence +
                  ",\n  and from the clip art of the Debian package " + clip.package + " (" + clip.licence +
                  "),\n  below " + src.clipart.string() + ". Each picture with its source:\n";
  for (const starter::PictureFile& file : art.files) {
    Write(made, src, "a/bilder/" + file.file, content::PictureFileBytes(file.pictures));
    made.sources += "  " + file.file + ": " + file.title + ", " + std::to_string(file.pictures.size()) + " Bilder\n" +
                    file.sources;
    files[file.file] = file.pictures;
  }
  return files;
}

void Line(Bitmap& b, int x0, int y0, int x1, int y1) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) b.Set(x, y);
  }
}

void Box(Bitmap& b, int x0, int y0, int x1, int y1) {
  Line(b, x0, y0, x1, y0);
  Line(b, x0, y1, x1, y1);
  Line(b, x0, y0, x0, y1);
  Line(b, x1, y0, x1, y1);
}

// Text centred across the card's visible columns with its top on row y.
void Centre(Bitmap& card, const BitmapFont& font, int y, std::string_view utf8) {
  const std::string text = Cp(utf8);
  content::DrawText(card, font, content::kCardInkLeft + (content::kCardInkWidth - content::TextWidth(font, text)) / 2,
                    y, text);
}

// Pictures of the starter disk by their sign.
using SignPictures = std::map<std::string, Bitmap>;

const Bitmap& Sign(const SignPictures& signs, const char* name) {
  static const Bitmap blank(content::kPictureWidth, content::kPictureHeight);
  const auto it = signs.find(name);
  if (it == signs.end()) std::fprintf(stderr, "make_starter: no picture named %s\n", name);
  return it == signs.end() ? blank : it->second;
}

// The first of the fonts (by base-name prefix) in which the text fits the width.
const BitmapFont& Fitting(const std::map<std::string, BitmapFont>& fonts, std::initializer_list<const char*> prefixes,
                          std::string_view utf8, int width) {
  const BitmapFont* last = &fonts.begin()->second;
  for (const char* prefix : prefixes) {
    for (const auto& [name, font] : fonts) {
      if (name.rfind(prefix, 0) != 0) continue;
      last = &font;
      if (content::TextWidth(font, Cp(utf8)) <= width) return font;
    }
  }
  return *last;
}

Bitmap ChristmasCard(const std::map<std::string, BitmapFont>& fonts, const SignPictures& signs) {
  Bitmap card(content::kCardWidth, content::kCardHeight);
  Box(card, 6, 3, 279, 340);
  Box(card, 9, 6, 276, 337);
  Centre(card, Fitting(fonts, {"chan38"}, "Frohe", 250), 16, "Frohe");
  Centre(card, Fitting(fonts, {"chan38"}, "Weihnachten", 250), 60, "Weihnachten");
  content::OrInto(card, Sign(signs, "Kerze"), 18, 122);   // candle
  content::OrInto(card, Sign(signs, "Weihnachtsbaum"), 99, 116);   // tree
  content::OrInto(card, Sign(signs, "Geschenk"), 180, 122);  // present
  content::OrInto(card, Sign(signs, "Schneeflocke"), 18, 186);    // snowflakes
  content::OrInto(card, Sign(signs, "Glocke"), 99, 180);   // bell
  content::OrInto(card, Sign(signs, "Funkeln"), 180, 186);
  Centre(card, Fitting(fonts, {"buch24"}, "und ein gutes", 250), 256, "und ein gutes");
  Centre(card, Fitting(fonts, {"buch24"}, "neues Jahr!", 250), 284, "neues Jahr!");
  return card;
}

Bitmap BirthdayCard(const std::map<std::string, BitmapFont>& fonts, const SignPictures& signs) {
  Bitmap card(content::kCardWidth, content::kCardHeight);
  Box(card, 6, 3, 279, 340);
  Centre(card, Fitting(fonts, {"umri36"}, "Alles Gute", 260), 16, "Alles Gute");
  Centre(card, Fitting(fonts, {"buch24"}, "zum", 260), 56, "zum");
  Centre(card, Fitting(fonts, {"umri36", "grot28"}, "Geburtstag!", 240), 86, "Geburtstag!");
  content::OrInto(card, Sign(signs, "Luftballon"), 16, 130);   // balloons
  content::OrInto(card, Sign(signs, "Geburtstagstorte"), 99, 140);   // cake
  content::OrInto(card, Sign(signs, "Luftballon"), 182, 130);
  content::OrInto(card, Sign(signs, "Partyknaller"), 16, 196);   // party popper
  content::OrInto(card, Sign(signs, "Geschenk"), 99, 206);   // present
  content::OrInto(card, Sign(signs, "Sektgläser"), 182, 196);  // glasses
  Centre(card, Fitting(fonts, {"buch24"}, "Viel Glück und", 260), 272, "Viel Glück und");
  Centre(card, Fitting(fonts, {"buch24"}, "Gesundheit!", 260), 300, "Gesundheit!");
  return card;
}

// A picture of the disk drawn large for a card.
Bitmap Large(const Sources& src, content::SignFont& symbola, const char* name, int width, int height) {
  Bitmap b;
  std::string error;
  if (!starter::DrawLarge(symbola, src.clipart, name, width, height, b, error)) {
    std::fprintf(stderr, "make_starter: %s\n", error.c_str());
    return Bitmap(width, height);
  }
  return b;
}

// A Christmas card greeting in Fraktur, the Advent wreath large.
Bitmap FrakturCard(const Sources& src, content::SignFont& symbola, const std::map<std::string, BitmapFont>& fonts,
                   const SignPictures& signs) {
  Bitmap card(content::kCardWidth, content::kCardHeight);
  Box(card, 6, 3, 279, 340);
  Box(card, 9, 6, 276, 337);
  const BitmapFont& frak = Fitting(fonts, {"frak"}, "Weihnachten", 250);
  Centre(card, frak, 16, "Frohe");
  Centre(card, frak, 52, "Weihnachten");
  content::OrInto(card, Large(src, symbola, "Adventskranz", 176, 104), 3 + (280 - 176) / 2, 98);
  content::OrInto(card, Sign(signs, "Leuchtender Stern"), 14, 210);
  content::OrInto(card, Sign(signs, "Krippe"), 99, 210);
  content::OrInto(card, Sign(signs, "Christbaumkugeln"), 184, 210);
  const BitmapFont& book = Fitting(fonts, {"buch24"}, "und ein gesegnetes", 250);
  Centre(card, book, 274, "und ein gesegnetes");
  Centre(card, book, 300, "neues Jahr");
  return card;
}

// A wedding card with outlined lettering: the rings large, nothing else
// between the words.
Bitmap WeddingCard(const Sources& src, content::SignFont& symbola, const std::map<std::string, BitmapFont>& fonts) {
  Bitmap card(content::kCardWidth, content::kCardHeight);
  Box(card, 6, 3, 279, 340);
  Box(card, 9, 6, 276, 337);
  const BitmapFont& outline = Fitting(fonts, {"umri"}, "Alles Liebe", 244);
  Centre(card, outline, 22, "Alles Liebe");
  Centre(card, Fitting(fonts, {"buch24"}, "zur Hochzeit", 244), 70, "zur Hochzeit");
  content::OrInto(card, Large(src, symbola, "Eheringe", 200, 120), 3 + (280 - 200) / 2, 124);
  Centre(card, Fitting(fonts, {"schr"}, "Viel Glück!", 244), 270, "Viel Glück!");
  return card;
}

// What a postcard's address side shows besides the lines.
struct PostcardDesign {
  char32_t stamp;
  fs::path font;
  int font_height;
  const char* greeting;
  char32_t left, right;
};

// The address side of a postcard. It is read with the page turned a
// quarter clockwise, so it is drawn on a landscape canvas and turned back.
// The labelling writes the sender at the top left and the recipient in the
// right half below it; the stamp goes top right, the greeting bottom left.
// Seen turned, the page's pixels lie on their side: pictures and lettering
// for this side are drawn narrower across for that shape.
Bitmap Postcard(const Sources& src, content::SignFont& symbola, const PostcardDesign& design) {
  constexpr int kW = content::kCardHeight, kH = content::kCardWidth;
  Bitmap land(kW, kH);
  auto land_x = [](int page_y) { return content::kCardHeight - 1 - page_y; };
  auto turned_font = [&](const fs::path& file, int height) {
    content::FontRequest request;
    request.file = file;
    request.height = height;
    request.smooth = true;
    request.aspect = 1.0 / content::kPixelAspect;
    BitmapFont font;
    content::FontReport report;
    std::string error;
    if (!content::MakeBitmapFont(request, font, report, error)) std::fprintf(stderr, "make_starter: %s\n", error.c_str());
    return font;
  };
  content::SignStyle turned;
  turned.margin = 0;
  turned.aspect = 1.0 / content::kPixelAspect;
  auto picture = [&](char32_t sign, int w, int h) {
    Bitmap b;
    content::SignPicture(symbola, sign, w, h, turned, b);
    return b;
  };
  // The stamp, with a perforated edge and a picture.
  Box(land, 270, 10, 334, 84);
  for (int x = 273; x <= 331; x += 3) land.Set(x, 13), land.Set(x, 81);
  for (int y = 13; y <= 81; y += 3) land.Set(273, y), land.Set(331, y);
  content::OrInto(land, picture(design.stamp, 50, 60), 278, 17);
  const BitmapFont title = turned_font(src.urw / "C059-Roman.otf", 20);
  const std::string postkarte = Cp("Postkarte");
  content::DrawText(land, title, 176 + (90 - content::TextWidth(title, postkarte)) / 2, 16, postkarte);
  // Rules under the recipient's lines: the glyphs of an answer on line x
  // take page columns x to x + 13.
  for (int line_x : {146, 169, 192, 242}) {
    for (int x = land_x(168); x <= land_x(4); x += 2) land.Set(x, line_x + 16);
  }
  for (int y = 104; y <= 274; ++y) land.Set(172, y);  // message side | address side
  const BitmapFont script = turned_font(design.font, design.font_height);
  const std::string greeting = Cp(design.greeting);
  content::DrawText(land, script, 4 + (164 - content::TextWidth(script, greeting)) / 2, 140, greeting);
  content::OrInto(land, picture(design.left, 100, 86), 8, 186);
  content::OrInto(land, picture(design.right, 50, 80), 114, 190);
  return content::TurnLeft(land);
}

bool CopyLicence(const fs::path& file, std::string& text) {
  Bytes raw;
  std::string error;
  if (!content::ReadWholeFile(file, 16u << 20, raw, error)) return false;
  if (raw.size() >= 2 && raw[0] == 0x1F && raw[1] == 0x8B) {
    gzFile gz = gzopen(file.c_str(), "rb");
    if (gz == nullptr) return false;
    char chunk[65536];
    int n = 0;
    while ((n = gzread(gz, chunk, sizeof chunk)) > 0) text.append(chunk, std::size_t(n));
    gzclose(gz);
    return true;
  }
  text.append(raw.begin(), raw.end());
  return true;
}

bool ParseArgs(int argc, char** argv, Sources& src) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const fs::path value = argv[i + 1];
    if (name == "--urw") src.urw = value;
    else if (name == "--dejavu") src.dejavu = value;
    else if (name == "--symbola") src.symbola = value;
    else if (name == "--console") src.console = value;
    else if (name == "--fonts") src.fonts = value;
    else if (name == "--clipart") src.clipart = value;
    else if (name == "--doc") src.doc = value;
    else if (name == "--out") src.out = value;
    else if (name == "--previews") src.previews = value;
    else return false;
  }
  return argc % 2 == 1 && !src.urw.empty() && !src.dejavu.empty() && !src.symbola.empty() && !src.console.empty() &&
         !src.fonts.empty() && !src.clipart.empty() && !src.doc.empty() && !src.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Sources src;
  if (!ParseArgs(argc, argv, src)) {
    std::fprintf(stderr,
                 "usage: make_starter --urw DIR --dejavu DIR --symbola FILE --console DIR --fonts DIR --clipart DIR "
                 "--doc DIR --out DIR "
                 "[--previews DIR]\n");
    return 2;
  }
  std::error_code ec;
  for (const char* folder : {"a/schrift", "a/bilder", "a/karten"}) fs::create_directories(src.out / folder, ec);
  if (!src.previews.empty()) fs::create_directories(src.previews, ec);

  Made made;
  const auto fonts = MakeFonts(made, src);
  starter::MadePictures art;
  const auto pictures = MakePictures(made, src, art);
  const SignPictures& signs = art.by_name;
  std::string error;
  const content::SignFontHandle symbola = content::OpenSignFont(src.symbola, error);
  if (made.ok && symbola) {
    Write(made, src, "a/karten/weihnach.eps", content::CardFileBytes(ChristmasCard(fonts, signs)));
    Write(made, src, "a/karten/geburt.eps", content::CardFileBytes(BirthdayCard(fonts, signs)));
    Write(made, src, "a/karten/p-ostern.eps",
          content::CardFileBytes(Postcard(src, *symbola, {0x1F425, src.urw / "Z003-MediumItalic.otf", 32, "Frohe Ostern!",
                                                          0x1F407, 0x1F337})));
    Write(made, src, "a/karten/winter.eps", content::CardFileBytes(FrakturCard(src, *symbola, fonts, signs)));
    Write(made, src, "a/karten/trauung.eps", content::CardFileBytes(WeddingCard(src, *symbola, fonts)));
    Write(made, src, "a/karten/p-urlaub.eps",
          content::CardFileBytes(Postcard(src, *symbola, {0x2600, src.fonts / "opentype/dancingscript/DancingScript-Bold.otf",
                                                          34, "Urlaubsgrüße!", 0x26F5, 0x1F334})));
    made.sources += "\nKarten (a/karten): weihnach.eps, winter.eps, geburt.eps, trauung.eps and the postcards p-ostern.eps\n"
                    "and p-urlaub.eps, composed of the\n"
                    "pictures and fonts above.\n";
  }
  // The frames of F1, drawn by the frame tool's tile builder (programs/frame).
  if (made.ok && !frames::WriteStarterFrames(src.out, src.previews, made.files, made.sources, error)) {
    Fail(made, error);
  }
  if (!made.ok) return 1;

  std::string text =
      "ZIMBELO starter disk: sources and licences\n"
      "==========================================\n\n"
      "Every font, picture and card of this disk was drawn by ZIMBELO's generator (tools/make_starter.cpp)\n"
      "from the freely licensed fonts and clip art named below; the licence texts follow at the end.\n\n" +
      made.sources + "\n\nLicence texts\n=============\n";
  for (const Licence& l : kLicences) {
    text += "\n----- " + std::string(l.package) + " (" + l.licence_file + ") -----\n\n";
    if (!CopyLicence(src.doc / l.licence_file, text)) {
      std::fprintf(stderr, "make_starter: cannot read %s\n", (src.doc / l.licence_file).c_str());
      return 1;
    }
    if (l.full_text != nullptr && !CopyLicence(src.doc / l.full_text, text.append("\n"))) {
      std::fprintf(stderr, "make_starter: cannot read %s\n", (src.doc / l.full_text).c_str());
      return 1;
    }
  }
  if (!content::WriteFileAtomic(src.out / "quellen.txt", text, error)) {
    std::fprintf(stderr, "make_starter: %s\n", error.c_str());
    return 1;
  }
  made.files.push_back("quellen.txt");

  if (!src.previews.empty()) {
    for (const auto& [file, list] : pictures) {
      const Bitmap sheet = content::ContactSheet(list, file);
      if (!content::WriteBitmapPng(src.previews / (fs::path(file).stem().string() + ".png"), sheet, 2, 3, error)) {
        std::fprintf(stderr, "make_starter: %s\n", error.c_str());
      }
    }
    std::vector<std::pair<std::string, Bitmap>> samples;
    for (const auto& [name, font] : fonts) {
      Bytes data;
      Bytes file;
      content::ReadWholeFile(src.out / "a/schrift" / (name + ".hbs"), 1u << 20, file, error);
      Bitmap strip;
      if (content::ShapeFileData(file, data, error) && content::BitBlockImage(data, strip, error)) {
        samples.emplace_back(name, strip);
      }
    }
    content::WriteBitmapPng(src.previews / "fonts.png", content::SampleSheet(samples), 2, 3, error);
    for (const char* card : {"weihnach", "geburt", "p-ostern", "winter", "trauung", "p-urlaub"}) {
      Bytes file;
      Bitmap image;
      if (content::ReadWholeFile(src.out / "a/karten" / (std::string(card) + ".eps"), 1u << 20, file, error) &&
          content::ReadCard(file, image, error)) {
        content::WriteBitmapPng(src.previews / (std::string("card-") + card + ".png"), image, 2, 3, error);
      }
    }
  }

  std::string manifest;
  for (const std::string& f : made.files) manifest += f + "\n";
  if (!content::WriteFileAtomic(src.out / "MANIFEST", manifest, error)) {
    std::fprintf(stderr, "make_starter: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
