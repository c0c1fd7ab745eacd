// SPDX-License-Identifier: GPL-3.0-or-later
// make_seeds OUT: writes a small seed corpus for every fuzz target into
// OUT/<target>/, made by the designer's own code where it writes the
// format (shape and card files, listings, printer streams) and from the
// layouts of the formats elsewhere. Each seed starts with the choice bytes
// its target takes first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cards/cards.hpp"
#include "fuzz_support.hpp"
#include "programs/common/clip_art.hpp"
#include "screen/shape_file.hpp"
#include "platform/printer_channel.hpp"
#include "printing/printing.hpp"
#include "escp/text_font.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Set once in main() before the first Seed() call, since each seed's path is built on it.
fs::path g_out;

// An existing seed of the same name is overwritten, so names must differ within a target.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_out / target);
  std::ofstream out(g_out / target / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A literal with the zero bytes inside it.
template <std::size_t N>
Bytes Literal(const char (&s)[N]) {
  // N counts the literal's closing zero, so N - 1 leaves it off. Text() would lose everything
  // after the first zero inside a literal, because std::string reads a plain literal only up to
  // there.
  return Bytes(s, s + N - 1);
}

// The left side comes by value and grows, so a chain such as choice + moves + listing keeps its
// parts in reading order.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A file that cannot be opened comes back as no bytes, not as an error.
Bytes ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ConfigSeeds() {
  // Ten lines: four pairs of free text and path, an empty ninth entry, and the printer type.
  Seed("config", "starter", Text("Bilder\r\na:\\bilder\\\r\nSchriften\r\na:\\schrift\\\r\nRaender\r\na:\\rand\\\r\n"
                                  "Karten\r\na:\\karten\\\r\n\r\nFX\r\n"));
  Seed("config", "odd", Text("  \"quoted, with comma\"  ,c:\\bilder\r\n\r\n\n\nx\r\nc:\\a,b\\\r\n\r\n\"open\r\n"
                              "\r\nkarten\rlast line\nLQ\x1a"));
  // 300 characters are more than the 255 of a full entry; the 255 on the path line become 256 with
  // a final backslash, the longest path the target accepts.
  Seed("config", "long", Text(std::string(300, 'x') + "\r\n" + std::string(255, 'p') + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFX"));
  Seed("config", "short", Text("a\r\nb\r\nc\r\n"));
}

// A listing as the platform writes it, of a folder holding these files.
Bytes Listing(const fuzzing::Workspace& ws, const std::vector<std::string>& files) {
  // The listing seeds share this folder, so the files of the call before, bild.dir among them,
  // must go first; only the marker file stays.
  for (const auto& e : fs::directory_iterator(ws.bilder)) {
    if (e.path().filename() != "bilder") fs::remove(e.path());
  }
  for (const std::string& f : files) fuzzing::Workspace::Write(ws.bilder / f, Bytes(10, 0));
  fuzzing::Run([] { platform::WriteListing("a:\\bilder\\", "*.shp", "bild.dir"); });
  return ReadAll(ws.bilder / "bild.dir");
}

void ListingSeeds(const fuzzing::Workspace& ws) {
  const Bytes moves = {3, 1, 3, 0};  // three moves: DOWN, RIGHT, UP
  Seed("listing", "three", Bytes{0} + moves + Listing(ws, {"blumen.shp", "tiere.shp", "ab.shp"}));
  Seed("listing", "none", Bytes{0, 0} + Listing(ws, {}));
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("bild" + std::to_string(i) + ".shp");
  // Forty files against the 35 names the target accepts at most. After the mode byte 0 come the
  // count of moves, 2, and DOWN twice.
  Seed("listing", "many", Bytes{0, 2, 1, 1} + Listing(ws, many));
  Seed("listing", "one", Bytes{0, 1, 1} + Listing(ws, {"x.shp"}));
  // 0x80 sets the top bit, which makes the target create these names as host files instead of
  // reading a listing. The last name needs no '/' after it.
  Seed("listing", "names", Bytes{0x80} + Text("blumen.shp/TIERE.SHP/tiere.shp/a b.shp/x.shp.shp/lang-name.shp/"
                                              "ohne/k\xf6nig.shp/.shp/bild,1.shp"));
}

// Four head bytes, then 577 bytes for each picture: 572 of pattern and 5 of 0x5A. size_change
// bytes are cut from the end; it must not exceed the file's size, as the subtraction is unsigned.
Bytes Pictures(int count, std::size_t size_change = 0) {
  Bytes file(4, 0xA5);
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < 572; ++i) file.push_back(std::uint8_t(k * 31 + i * 7));
    file.insert(file.end(), 5, 0x5A);
  }
  file.resize(file.size() - size_change);
  return file;
}

void PictureSeeds() {
  Seed("picture", "empty", {});
  Seed("picture", "three-bytes", Bytes{1, 2, 3});
  Seed("picture", "one", Pictures(1));
  Seed("picture", "sixteen", Pictures(16));
  // Two pictures make 4 + 2 * 577 = 1158 bytes; without the last 300, the second keeps 277 of its
  // 577.
  Seed("picture", "cut-last", Pictures(2, 300));
}

// The font target's choice bytes, then the glyph records and the widths.
Bytes FontSeed(int height, int row_bytes, const std::string& typed, int moves, const Bytes& glyphs,
               const Bytes& widths) {
  // The target adds the one back: it takes 1 + byte % 99 as the height and 1 + byte % 9 as the row
  // bytes.
  Bytes seed = {std::uint8_t(height - 1), std::uint8_t(row_bytes - 1)};
  // Must be exactly eight characters, as many as the target takes for its name check; any other
  // length would shift all that follows.
  seed = seed + Text("sys-14x1");
  // The target takes this count % 40 and the count of moves % 24, so longer lists would be cut and
  // their rest read as the next fields.
  seed.push_back(std::uint8_t(typed.size()));
  seed = seed + Text(typed);
  seed.push_back(std::uint8_t(moves));
  for (int i = 0; i < moves; ++i) seed.push_back(std::uint8_t(i % 5));
  // The target reads this count high byte first and takes four times as many glyph bytes. 256 * 14
  // = 3584 bytes give 896, sent as 3 and 0x80. Rounding up and padding with zeros keep the target
  // from taking widths as glyphs.
  const std::size_t quarters = (glyphs.size() + 3) / 4;
  seed.push_back(std::uint8_t(quarters >> 8));
  seed.push_back(std::uint8_t(quarters & 0xFF));
  Bytes padded = glyphs;
  padded.resize(quarters * 4, 0);
  return seed + padded + widths;
}

void FontSeeds() {
  // 9 and 17 are one more than the 8 and 16 bits of a glyph row.
  Bytes text_font, wide_font, widths(256, 9), wide_widths(256, 17);
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < 14; ++r) text_font.push_back(escp::kTextFont[std::size_t(c)][std::size_t(r)]);
    for (int r = 0; r < 16; ++r) {
      // Spreads 14 rows over 16: r = 0 and 1 both give row 0, r = 8 and 9 both give row 7, and r =
      // 15 gives the last, 13.
      wide_font.push_back(escp::kTextFont[std::size_t(c)][std::size_t(r * 14 / 16)]);
      wide_font.push_back(std::uint8_t(r % 2 ? 0xF0 : 0x0F));
    }
  }
  for (int c = 0; c < 32; ++c) widths[std::size_t(c)] = 0;
  Seed("font", "text-14x1", FontSeed(14, 1, "Hallo Welt", 6, text_font, widths));
  // The literal is split because c and d are hex digits and would otherwise join the escape before
  // them. The target turns the 8 into a BS key after the b.
  Seed("font", "wide-16x2", FontSeed(16, 2, std::string("ab\x08" "cd", 5), 12, wide_font, wide_widths));
  // 100 and 40 bytes, where all 256 characters would need 3584 and 256.
  Seed("font", "short", FontSeed(14, 1, "zz", 0, Bytes(100, 0xFF), Bytes(40, 3)));
}

// A shape file as the capture writes it.
Bytes Shape(const fuzzing::Workspace& ws, int width, int height, std::size_t n) {
  // n includes the four size bytes and must be at least 4. Width and height go in low byte first:
  // 280 becomes 0x18, 0x01.
  Bytes data(n, 0x5A);
  data[0] = std::uint8_t(width & 0xFF), data[1] = std::uint8_t(width >> 8);
  data[2] = std::uint8_t(height & 0xFF), data[3] = std::uint8_t(height >> 8);
  fuzzing::Run([&] { screen::SaveShapeFile("a:\\schrift\\seed.hbs", data); });
  return ReadAll(ws.schrift / "seed.hbs");
}

void ShapeSeeds(const fuzzing::Workspace& ws) {
  Seed("shape", "capture", Shape(ws, 280, 52, 2000));
  // 10 bytes are the four of the size and 3 rows of 2, since 9 pixels need 2 bytes.
  Seed("shape", "small", Shape(ws, 9, 3, 10));
  Bytes no_marker = Shape(ws, 8, 1, 5);
  no_marker[0] = 0xFC;
  Seed("shape", "no-marker", no_marker);
}

// A card as F5 stores it, of a page with a pattern.
Bytes Card(const fuzzing::Workspace& ws) {
  fuzzing::PatternPage();
  // The keys answer SaveCard()'s question for a name; the file is read back below under the name
  // in capitals.
  fuzzing::UseKeys("\"seed\" CR");
  fuzzing::Run([] { cards::SaveCard(); });
  return ReadAll(ws.karten / "SEED.eps");
}

void CardSeeds(const fuzzing::Workspace& ws) {
  const Bytes card = Card(ws);
  // The braces matter: Bytes{0} is one byte of value 0, while Bytes(0) would be empty.
  Seed("card", "card", Bytes{0} + card);
  Seed("card", "postcard", Bytes{1} + card);
  Bytes cut(card.begin(), card.begin() + 1000);
  Seed("card", "cut", Bytes{0} + cut);
  Bytes long_field = card;
  // Low byte first, so the two read as 0x5DC0; the file itself keeps its length.
  long_field[5] = 0xC0, long_field[6] = 0x5D;  // 24000
  Seed("card", "too-long", Bytes{0} + long_field);
}

void KeyScriptSeeds() {
  Seed("key_script", "menu", Text("F2 CR RIGHT*3 CR j n DOWN CR ESC ESC # pictures\nF3 CR \"Hallo\" CR UP*4 IDLE CR ESC ESC\n"));
  Seed("key_script", "all", Text("F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 ESC CR ENTER BS TAB SPACE UP DOWN LEFT RIGHT PGUP "
                                  "PGDN HOME END INS DEL ALT+0 ALT+255 ALT+65 \"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\" \xc3\x84 "
                                  "x*10 { a b c } { F2 CR }*2 IDLE*3\n"));
  Seed("key_script", "bad", Text("F11 \"open\n{ x { y } }"));
}

// The drawing functions: the first byte chooses drawing on the card, a
// part of the card or the picture editor; then key tokens (below 192) and
// pointer events with two bytes of place.
void DrawingSeeds() {
  // Key tokens are places in the drawing target's kKeys: 8 is SPACE, 16 is r, 17 is e. Reordering
  // that table changes what these seeds do.
  Seed("drawing", "shapes", Bytes{0, 10, 8, 3, 8, 16, 8, 6, 5, 8, 17, 8, 7, 8, 18, 20, 8, 21, 8, 5, 8});
  // 193, 194 and 195 are PRESS, DRAG and RELEASE, chosen by token % 6. The two bytes after each
  // are 256ths of the page's width and height, so 60 lies just under a quarter of the way.
  Seed("drawing", "mouse", Bytes{0, 15, 193, 60, 60, 194, 90, 120, 195, 200, 200, 17, 193, 20, 20, 195, 250, 250});
  Seed("drawing", "region", Bytes{1, 8, 4, 7, 8, 22, 7, 9, 23, 24, 25, 26, 11, 8, 4, 8, 21, 27, 0, 9, 10});
  Seed("drawing", "editor", Bytes{2, 16, 8, 4, 7, 8, 29, 30, 23, 26, 28, 9, 36, 37, 12, 9, 10, 33});
}

// The printer streams of the layouts, of a card with a pattern.
// Clip-art libraries: the first byte chooses the extension (.dat .pog .shp
// .sdr .lib).
void ClipArtSeeds() {
  // 88 x 52 pixels take 11 * 52 = 572 bytes, as much as the pattern of one picture in Pictures().
  content::Bitmap a(88, 52), b(40, 17);
  for (int i = 0; i < 52; ++i) a.Set(i, i), a.Set(87 - i, i);
  for (int i = 0; i < 17; ++i) b.Set(i * 2, i);
  Seed("clip_art", "dat", Bytes{0} + content::DatFileBytes({a, a}));
  Seed("clip_art", "pog", Bytes{1} + content::PogFileBytes({a}));
  Seed("clip_art", "shp", Bytes{2} + content::SegmentFileBytes({a, b}));
  Seed("clip_art", "names", Bytes{4} + content::NamesFileBytes({"Baum", "Stern mit Licht"}));
}

void EscpSeeds() {
  struct Layout {
    const char* name;
    std::uint8_t choice;  // bit 0: 24 pins
    void (*print)(const std::string& margin);
  };
  // The choices follow the escp target's bits: 1 and 2 give the paper, 3 the adjacent dot rule, 4
  // round dots. So 9 is 24 pins with the adjacent dot rule, and 17 is 24 pins with round dots.
  const Layout layouts[] = {
      {"pins9-tall", 0, printing::PrintTallCardPins9},       {"pins9-postcard", 2, printing::PrintPostcardPins9},
      {"pins9-poster", 4, printing::PrintPosterA4},          {"pins24-poster", 1, printing::PrintPosterA4Pins24},
      {"pins24-across", 3, printing::PrintPostcardAcrossPins24}, {"pins24-tall", 9, printing::PrintTallCardPins24},
      {"pins24-midi", 17, printing::PrintMidiCard},          {"pins24-mini", 1, printing::PrintMiniCardPins24},
  };
  // Static, so that the printer double can fill it without a capture.
  static Bytes sent;
  platform::UsePrinterDouble([](std::span<const std::uint8_t> piece) {
    sent.insert(sent.end(), piece.begin(), piece.end());
    return platform::ErrorCode::None;
  });
  for (const Layout& l : layouts) {
    fuzzing::Fresh();
    // Has to follow Fresh(), which clears the page.
    fuzzing::PatternPage();
    sent.clear();
    fuzzing::Run([&] { l.print("   "); });
    if (sent.empty()) continue;  // a layout not built yet
    // A print run's beginning holds every kind of command it sends.
    if (sent.size() > 6000) sent.resize(6000);
    // The 40 makes the target cut the stream into pieces of 1 + 40 % 97 = 41 bytes.
    Seed("escp", l.name, Bytes{l.choice, 40} + sent);
  }
  platform::UsePrinterDouble(nullptr);
  // Literal() keeps the zero byte in the middle. The splits before breit and 3 stop b and 3 from
  // joining the hex escapes.
  Seed("escp", "text", Bytes{0, 5} + Literal("\x1b@Hallo\r\n\x1bW\x01" "breit\x1bW\x00\x0f" "schmal\x12\x1b" "3\x18\n\x0c"));
}

}  // namespace

// A choice byte (pins, frame, picture), then the text.
void BannerSeeds() {
  Seed("banner", "frohe", Bytes{0} + Text("Frohe Weihnachten"));
  // 3 sets the two lowest bits, pins and frame; 4 below is the picture alone, and 7 is all three.
  Seed("banner", "short-24-frame", Bytes{3} + Text("Hi!"));
  Seed("banner", "umlauts-picture", Bytes{4} + Text("Grüße"));
  Seed("banner", "blank", Bytes{0} + Text("   "));
  Seed("banner", "controls", Bytes{7} + Literal("a\x1b[2J\x00\xff"));
}

void SenderSeeds() {
  Seed("sender", "full", Text("# Absender\nVorwahl: 030\nTelefon: 1234567\nZeile 1: Otto Sender\nZeile 2: Am Bach 3\n"
                              "Zeile 3: Hinterhaus\nPLZ: 12345\nOrt: Dorf\n"));
  Seed("sender", "crlf-1252", Text("Zeile 1: J\xfcrgen\r\nOrt: K\xf6ln\r\n"));
  Seed("sender", "bad", Text("Strasse: 1\nZeile 1: " + std::string(80, 'x') + "\nOrt: \x1b[2J\n"));
  // UTF-16 with the low byte first, after its byte order mark. The digit 1 is written as \x31
  // because right after \0 it would be read as part of an octal escape.
  Seed("sender", "utf16", Literal("\xff\xfeZ\0e\0i\0l\0e\0 \0\x31\0:\0 \0A\0"));
}

// Argument words separated by NUL.
void CommandLineSeeds() {
  const auto words = [](std::initializer_list<std::string> list) {
    std::string out;
    // The last word gets its NUL too. Text() keeps these zeros, since it is given a std::string
    // with its length.
    for (const std::string& w : list) out += w + std::string(1, '\0');
    return Text(out);
  };
  Seed("command_line", "designer", words({"--headless", "--keys", "-", "--printer", "pdf:x.pdf", "--scale", "3"}));
  Seed("command_line", "convert", words({"font-import", "x.ttf", "--name", "brie", "--height", "20", "--bold"}));
  Seed("command_line", "print", words({"klappkarte", "a.eps", "b.eps", "--margin", "2.5", "--printer=cups:Q?raw"}));
  Seed("command_line", "banner", words({"Frohe Weihnachten", "--pins", "24", "--frame", "--picture", "a.shp:3"}));
  Seed("command_line", "serie", words({"p-test.eps", "--addresses", "b.csv", "--sender-from-card", "--only",
                                       "2,5-9", "--columns", "plz=3,ort=Wohnort", "--margin", "-3"}));
  Seed("command_line", "bad", words({"--", "-x", "--workdir", "--drive", "Q", "--only=9999999-1"}));
  Seed("preview_command_line", "all", words({"run.prn", "--pins", "24", "--paper", "fanfold", "--dpi", "120x72",
                                             "--dots", "square", "--adjacent", "off", "--strip", "--no-pdf"}));
  Seed("preview_command_line", "stdin", words({"-", "--out=sheets/lauf", "--printer=9", "--no-png"}));
  Seed("preview_command_line", "bad", words({"--dpi", "+360", "a.prn", "b.prn", "--paper", "A4", "--", "--help"}));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUT\n");
    return 2;
  }
  g_out = argv[1];
  // Everything OUT held before is deleted, not only old seeds.
  fs::remove_all(g_out);
  // Later calls of Fresh() reset the designer but return this same workspace, so ws stays valid to
  // the end.
  fuzzing::Workspace& ws = fuzzing::Fresh();
  ConfigSeeds();
  ListingSeeds(ws);
  PictureSeeds();
  FontSeeds();
  fuzzing::Fresh();
  ShapeSeeds(ws);
  fuzzing::Fresh();
  CardSeeds(ws);
  KeyScriptSeeds();
  DrawingSeeds();
  EscpSeeds();
  ClipArtSeeds();
  BannerSeeds();
  SenderSeeds();
  CommandLineSeeds();
  return 0;
}
