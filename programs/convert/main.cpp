// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-convert: brings the user's own fonts, pictures and cards into the
// designer's formats and shows the designer's files as PNG images.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printable.hpp"
#include "programs/common/bitmap.hpp"
#include "programs/common/clip_art.hpp"
#include "programs/common/compose.hpp"
#include "programs/common/files.hpp"
#include "programs/common/font_render.hpp"
#include "programs/common/font_style.hpp"
#include "platform/exit_codes.hpp"
#include "programs/common/options.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::Bytes;

using platform::kExitBadCommandLine;
using platform::kExitFailed;
// Picture files read for appending or for a contact sheet; larger ones are
// refused rather than read into memory.
constexpr std::uintmax_t kMaxPictureFileRead = 256u << 20;
// Also sets how many pages ContactSheet draws on one sheet. Through kLibraryPicturesPerFile it
// decides where LibraryImport starts a new file too: 10 pages of 15 pictures make 150. The help
// text states both numbers, so a change here needs a change there.
constexpr int kSheetPages = 10;
// A library brought in is split into picture files of at most this many
// pictures: ten pages of F2, one contact sheet each.
constexpr std::size_t kLibraryPicturesPerFile = std::size_t(kSheetPages) * content::kPicturesPerPage;
// The lettering stages a glyph above its preview line; taller glyphs reach into it.
constexpr int kLetteringRows = 42;

// Printed whole for help. Limits such as 150 pictures, 10 pages and 35 files are typed in by hand
// here, while the code takes them from constants, so the two have to be kept in step.
const char* const kUsage =
    "Usage: zimbelo-convert COMMAND ARGUMENTS...\n"
    "Turns fonts, images and cards into the formats of the zimbelo designer and back.\n"
    "\n"
    "  font-import FONT --name XXXX --height H [--row-bytes W] [--smooth] [--spacing N]\n"
    "              [STYLE...] [--sample TEXT] [--out DIR] [--force]\n"
    "      Draws FONT (TrueType, OpenType, Type 1, PCF, BDF or PSF) at H rows (1 to 99) as the\n"
    "      lettering font XXXXHHxW in DIR (default .): XXXXHHxW.fon, .brt and .hbs. XXXX are four\n"
    "      letters, digits, '-' or '_'; W (1 to 9 bytes, a cell of 8*W pixels) is the smallest that\n"
    "      holds the widest glyph unless given. Characters the font lacks stay blank with width 0.\n"
    "      --smooth draws outlines anti-aliased and thresholded rather than hinted one-bit;\n"
    "      --spacing adds N columns to every width; --sample sets the first line of the sample.\n"
    "      The style options of font-style (STYLE) apply too, after drawing.\n"
    "  font-style FONT.fon --name XXXX [--scale 2|3] [--bold] [--outline] [--shadow | --3d]\n"
    "             [--spacing N] [--sample TEXT] [--out DIR] [--force]\n"
    "      A new lettering font XXXXHHxW made from a font of the designer (its .brt beside it):\n"
    "      --scale makes each pixel 2 x 2 or 3 x 3; --bold doubles every stroke one column to the\n"
    "      right; --outline makes the letters hollow, one pixel of ink around their shape; --shadow\n"
    "      adds a solid drop shadow down and right; --3d an outline with a deep shadow; --spacing\n"
    "      adds N blank columns to every width. HH and W are those of the new cell; a font of more\n"
    "      than 99 rows or 72 pixels a row is refused.\n"
    "  picture-import FILE.shp IMAGE... [--dither | --threshold N] [--margin N] [--negate]\n"
    "      Adds one picture (88 x 52) per PNG or JPEG image to FILE.shp, creating it if needed.\n"
    "      An image of exactly 88 x 52 is taken pixel for pixel; others are scaled to fit inside\n"
    "      the margin (default 2). Grey darker than N (0 to 256, default 128) is ink; --dither\n"
    "      spreads tones with Atkinson's dither instead. --negate swaps ink and paper.\n"
    "  contact-sheet FILE.shp OUT.png [--page N] [--pixel AxB]\n"
    "      Shows the pictures as F2 pages them, 15 a page in 3 columns and 5 rows, numbered from 1;\n"
    "      up to 10 pages from page N (default 1). Each pixel is drawn A x B (default 2x3).\n"
    "  library-import OUT.shp LIBRARY... [--names NAMESFILE] [--only N,M-K] [--force]\n"
    "      Brings in clip-art libraries of the 1980s card programs: DAT, POG and SHP/SDR\n"
    "      picture files (the kind told by content and size). Their 88 x 52 pictures are taken\n"
    "      bit for bit; SHP pictures of another size are centred or, when larger, scaled to fit.\n"
    "      More than 150 pictures go on into OUT-2.shp, OUT-3.shp ... The names (16-byte NAM,\n"
    "      PNM or SDR files beside the library with its name, or --names for a single library)\n"
    "      are kept in OUT.txt, one a line, and shown by contact-sheet. --only takes the\n"
    "      pictures with these numbers (from 1, over all libraries in order).\n"
    "  card-export CARD.eps OUT.png [--pixel AxB]\n"
    "      The card's 288 x 344 image, ink black on white (default 1x1 pixels).\n"
    "  card-import IMAGE CARD.eps [--dither | --threshold N] [--negate] [--force]\n"
    "      A PNG or JPEG image as a card. An image of exactly 288 x 344 is taken pixel for pixel;\n"
    "      others are scaled to fit the 280 x 344 pixels that stay on the card. A name beginning\n"
    "      with p- makes a postcard, offered for addresses when loaded.\n"
    "  font-samples DIR OUT.png [--pixel AxB]\n"
    "      The samples of every font in DIR, one under another.\n"
    "\n"
    "Images of more than 16384 pixels a side or 40 million pixels are refused. Files are written\n"
    "through a temporary file; existing fonts and cards are replaced only with --force. The\n"
    "designer lists at most 35 files of a kind in a folder, so a 36th is refused.\n"
    "Exit status: 0 done, 1 failed (the reason on standard error), 2 bad command line.\n";

using Args = content::ToolArgs;

// Reading starts at index 2, after the program name and the command. The first list holds options
// that take a value and end up in args.values, the second those that stand alone and end up in
// args.flags. One pair of lists serves all commands, so a new option has to be entered here before
// a command can look it up.
bool Parse(int argc, char** argv, Args& args, std::string& error) {
  return content::ParseToolArgs(argc, argv, 2, {"--name", "--height", "--row-bytes", "--spacing", "--sample", "--out", "--threshold", "--margin", "--page", "--pixel", "--scale", "--names", "--only"},
                                {"--smooth", "--force", "--dither", "--negate", "--bold", "--outline", "--shadow", "--3d"}, args, error);
}

// An option that was not given leaves out untouched and counts as success, so whatever the caller
// put there beforehand is the default. Both ends of the range are allowed.
bool Number(const Args& args, const std::string& name, int low, int high, int& out, std::string& error) {
  const auto it = args.values.find(name);
  if (it == args.values.end()) return true;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // The test of *end refuses trailing text: "12x" stops at the x. A number too big for long comes
  // back from strtol as its largest or smallest value, which lies outside the ranges asked for
  // here, so the range test catches it before the cast to int.
  if (it->second.empty() || *end != '\0' || v < low || v > high) {
    error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = int(v);
  return true;
}

// Like Number, leaves across and down at the caller's defaults when the option is absent. They are
// also unchanged after an error, since they are set only once both values have passed.
bool Pixel(const Args& args, int& across, int& down, std::string& error) {
  const auto it = args.values.find("--pixel");
  if (it == args.values.end()) return true;
  int a = 0, b = 0;
  char extra = 0;
  // The %c is there to catch anything after the second number. "2x3" fills two fields and passes,
  // "2x3x" fills three and "2x" only one, so both of those are refused.
  if (std::sscanf(it->second.c_str(), "%dx%d%c", &a, &b, &extra) != 2 || a < 1 || b < 1 || a > 8 || b > 8) {
    error = "--pixel needs AxB with A and B from 1 to 8, for example 2x3";
    return false;
  }
  across = a;
  down = b;
  return true;
}

// Dither and threshold exclude each other because a dithered image has no single cut-off to set.
// With neither option the choice keeps the defaults of ToneChoice.
bool Tones(const Args& args, content::ToneChoice& choice, std::string& error) {
  if (args.flags.count("--dither") && args.values.count("--threshold")) {
    error = "choose either --dither or --threshold";
    return false;
  }
  if (args.flags.count("--dither")) choice.tones = content::Tones::Dither;
  return Number(args, "--threshold", 0, 256, choice.level, error);
}

// The result is false in every case, so a command can tell the reason and give up in one
// statement: return Fail(...). Used for failures at work; main turns them into kExitFailed unless
// BadLine was called.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "zimbelo-convert: %s\n", platform::PrintableText(message).c_str());
  return false;
}

// A command line that does not say what to do (a missing argument, a bad
// value): its one line, where the help is, and exit status 2.
bool g_bad_command_line = false;
// Commands return only a bool, so the flag is what lets main tell a bad command line from a
// failure. Return its result at once: a command that called this and then went on to fail
// otherwise would still end with kExitBadCommandLine.
bool BadLine(const std::string& message) {
  g_bad_command_line = true;
  std::fprintf(stderr, "zimbelo-convert: %s\nTry 'zimbelo-convert --help'.\n", platform::PrintableText(message).c_str());
  return false;
}

// A line of what was done, on standard output, cleaned as the error lines are.
void Say(const std::string& line) { std::printf("%s\n", platform::PrintableText(line).c_str()); }

// Does not touch the result: a command that only warns still succeeds. It goes to standard error
// so that the lines of Say stay alone on standard output.
void Warn(const std::string& message) { std::fprintf(stderr, "zimbelo-convert: warning: %s\n", platform::PrintableText(message).c_str()); }

// A bare name such as cards.shp has an empty parent path, which cannot be listed as a folder, so
// the current folder stands in for it.
fs::path Folder(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// A new file of a kind must still fit the designer's list of the folder.
bool RoomInList(const fs::path& file, std::string_view extension) {
  std::error_code ec;
  // Replacing a file adds nothing to the list, so it is allowed even in a full folder. Because of
  // the error code, a failed look-up counts as "not there" instead of throwing, and the count
  // below then decides.
  if (fs::exists(file, ec)) return true;
  // The new file is not in the count yet, so the test is "at least": with the limit already
  // reached, one more would be too many.
  if (content::CountListedFiles(Folder(file), extension) >= content::kMaxListedFiles) {
    return Fail(Folder(file).string() + " already holds " + std::to_string(content::kMaxListedFiles) + " " +
                std::string(extension) + " files, all the designer can list; use another folder");
  }
  return true;
}

// The style options of font-import and font-style.
bool StyleOptions(const Args& args, content::FontStyle& style, std::string& error) {
  // The value "1" is accepted too and means no scaling; Styled does not count it as a change.
  if (args.values.count("--scale")) {
    const std::string& v = args.values.at("--scale");
    if (v != "1" && v != "2" && v != "3") {
      error = "--scale needs 2 or 3";
      return false;
    }
    // Only the one-character strings "1", "2" and "3" get this far, so the first character is the
    // whole number: '3' - '0' is 3.
    style.scale = v[0] - '0';
  }
  if (args.flags.count("--shadow") && args.flags.count("--3d")) {
    error = "choose either --shadow or --3d";
    return false;
  }
  style.bold = args.flags.count("--bold") > 0;
  // --3d is built from two settings, an outline and a solid shadow, so it turns on the outline
  // even without --outline. The size of the shadow is not set here because it needs the font's
  // height; SetShadow adds it later. Spacing is left to the callers as well, which store it in
  // different places.
  style.outline = args.flags.count("--outline") > 0 || args.flags.count("--3d") > 0;
  style.solid_shadow = args.flags.count("--3d") > 0;
  return true;
}

// Tells whether StyleFont has anything to do. Call it after SetShadow, since a plain --shadow
// shows up only in style.shadow. FontImport uses it to skip a needless pass, FontStyleCommand to
// refuse a command that would change nothing, such as --scale 1 or --spacing 0 alone.
bool Styled(const content::FontStyle& style) {
  return style.scale > 1 || style.bold || style.outline || style.shadow > 0 || style.solid_shadow ||
         style.spacing > 0;
}

// The shadow's offset follows the height the font has once scaled.
void SetShadow(const Args& args, int height, content::FontStyle& style) {
  // StyleOptions must have run before, as both scale and solid_shadow go into the offset. A font
  // of 32 rows with --scale 2 asks for the offset of 64 rows. Without either option shadow keeps
  // its default.
  if (args.flags.count("--shadow") || args.flags.count("--3d")) {
    style.shadow = content::ShadowOffset(height * style.scale, style.solid_shadow);
  }
}

// Writes XXXXHHxW.fon, .brt and .hbs into the folder of --out; false (with
// the reason told) when one exists without --force or cannot be written.
bool WriteLetteringFont(const Args& args, const std::string& stem, const content::BitmapFont& font,
                        const std::string& sample, const std::string& from) {
  std::string error;
  const fs::path out = content::OptionValue(args, "--out").value_or(".");
  std::error_code ec;
  // FontImport has tested this already, before drawing; FontStyleCommand has not, so the test is
  // needed here as well.
  if (!fs::is_directory(out, ec)) return Fail(out.string() + " is not a folder");
  // The name is built from the finished font, not from the options, so it fits the cell that
  // styling produced. The designer's fonts carry their size in the name alone, and
  // FontStyleCommand reads it back from there: chan32x4 is 32 rows of 4 bytes, a cell 32 pixels
  // wide.
  const std::string base = content::FontBaseName(stem, font.height, font.row_bytes);
  const bool force = args.flags.count("--force") > 0;
  // All three names are tested before the first write, so a leftover .hbs alone is enough to stop
  // the command while nothing has been replaced yet.
  for (const char* ext : {".fon", ".brt", ".hbs"}) {
    if (!force && fs::exists(out / (base + ext), ec)) {
      return Fail((out / (base + ext)).string() + " exists; add --force to replace the font");
    }
  }
  // Only the .fon is counted. With --force and an existing .fon this passes at once, because the
  // font already has its place in the list.
  if (!RoomInList(out / (base + ".fon"), ".fon")) return false;
  if (font.height > kLetteringRows) {
    Warn("glyphs of more than 42 rows reach into the lettering's preview line while they are drawn");
  }
  // Without --sample the caller's text is used: the family name for an imported font, the old
  // font's base name for a styled one.
  const std::string first = content::OptionValue(args, "--sample").value_or(sample);
  const Bitmap strip = content::SampleStrip(font, content::FontSampleLines(first));
  // The chain stops at the first write that fails, so error holds the reason of exactly that one.
  if (!content::WriteFileAtomic(out / (base + ".fon"), font.records, error) ||
      !content::WriteFileAtomic(out / (base + ".brt"), content::WidthFileBytes(font), error) ||
      !content::WriteFileAtomic(out / (base + ".hbs"), content::SampleFileBytes(strip), error)) {
    return Fail(error);
  }
  Say((out / base).string() + ": " + std::to_string(font.height) + " rows, " + std::to_string(font.row_bytes) +
      " bytes a row (cell " + std::to_string(8 * font.row_bytes) + " pixels wide), from " + from);
  return true;
}

bool FontImport(const Args& args) {
  std::string error;
  if (args.plain.size() != 1) return BadLine("font-import needs one font file");
  const auto name = args.values.find("--name");
  if (name == args.values.end()) return BadLine("font-import needs --name with four characters, for example --name brief");
  if (!args.values.count("--height")) return BadLine("font-import needs --height, the rows of the glyphs (1 to 99)");
  if (!content::ValidFontStem(name->second, error)) return BadLine(error);
  content::FontRequest request;
  request.file = args.plain[0];
  content::FontStyle style;
  // Number leaves request.row_bytes alone when --row-bytes is missing, and its default then stands
  // for a width to be found from the glyphs. The spacing goes into the request, not into the
  // style, so here it is added while drawing and StyleFont does not add it a second time.
  if (!Number(args, "--height", 1, content::kMaxFontHeight, request.height, error) ||
      !Number(args, "--row-bytes", 1, content::kMaxRowBytes, request.row_bytes, error) ||
      !Number(args, "--spacing", 0, 16, request.spacing, error) || !StyleOptions(args, style, error)) {
    return BadLine(error);
  }
  request.smooth = args.flags.count("--smooth") > 0;
  const fs::path out = content::OptionValue(args, "--out").value_or(".");
  std::error_code ec;
  // Tested before the font is drawn, so that a mistyped folder is reported without doing that work
  // first.
  if (!fs::is_directory(out, ec)) return Fail(out.string() + " is not a folder");

  content::BitmapFont font;
  content::FontReport report;
  if (!content::MakeBitmapFont(request, font, report, error)) return Fail(error);
  // Takes the height of the drawn font before scaling, since SetShadow multiplies by the scale
  // itself. It has to come before Styled, which looks at the shadow.
  SetShadow(args, font.height, style);
  if (Styled(style)) {
    content::BitmapFont styled;
    if (!content::StyleFont(font, style, styled, error)) return Fail(error);
    // From here on font is the styled one, so its new height and row bytes decide the file names.
    // The report still describes the drawing before styling.
    font = std::move(styled);
  }
  if (!report.missing.empty()) {
    Warn(std::to_string(report.missing.size()) + " of 224 characters are not in the font and stay blank with width 0: " +
         "codes " + content::CodeRanges(report.missing));
  }
  if (report.clipped > 0) Warn(std::to_string(report.clipped) + " glyphs reach past the cell and are cut");
  return WriteLetteringFont(args, name->second, font, report.family, report.family);
}

bool FontStyleCommand(const Args& args) {
  std::string error;
  if (args.plain.size() != 1) return BadLine("font-style needs one font file of the designer (XXXXHHxW.fon)");
  const auto name = args.values.find("--name");
  if (name == args.values.end()) return BadLine("font-style needs --name with four characters, for example --name umri");
  if (!content::ValidFontStem(name->second, error)) return BadLine(error);
  content::FontStyle style;
  // Unlike in FontImport the spacing belongs to the style here, because the glyphs exist already
  // and StyleFont is the only step that can widen them.
  if (!StyleOptions(args, style, error) || !Number(args, "--spacing", 0, 16, style.spacing, error)) return BadLine(error);
  const fs::path fon = args.plain[0];
  int height = 0, row_bytes = 0;
  // The file name is the only source of the cell size passed to ReadFont, so a font that was
  // renamed out of the pattern cannot be read. For chan32x4 this gives height 32 and row_bytes 4.
  if (!content::ParseFontBaseName(fon.stem().string(), height, row_bytes)) {
    return BadLine(fon.string() + ": not a font of the designer; its name must read XXXXHHxW, e.g. chan32x4.fon");
  }
  // Needs the height just read from the name, and must precede the test of Styled, or --shadow
  // alone would look like no style at all.
  SetShadow(args, height, style);
  if (!Styled(style)) return BadLine("font-style needs at least one of --scale, --bold, --outline, --shadow, --3d, --spacing");
  fs::path brt = fon;
  brt.replace_extension(".brt");
  Bytes records, widths;
  content::BitmapFont font, styled;
  // Both files are needed: the .fon holds the glyph records and the .brt their widths. Each is
  // read only up to 1 MiB.
  if (!content::ReadWholeFile(fon, 1u << 20, records, error) || !content::ReadWholeFile(brt, 1u << 20, widths, error)) {
    return Fail(error);
  }
  if (!content::ReadFont(records, widths, height, row_bytes, font, error)) return Fail(fon.string() + ": " + error);
  if (!content::StyleFont(font, style, styled, error)) return Fail(error);
  return WriteLetteringFont(args, name->second, styled, fon.stem().string(), fon.filename().string());
}

// Works on the whole file in memory: the old contents are read, the new pictures made and
// appended, and the result written once at the end. An image that cannot be read therefore ends
// the command with the picture file as it was.
bool PictureImport(const Args& args) {
  std::string error;
  if (args.plain.size() < 2) return BadLine("picture-import needs a picture file and at least one image");
  const fs::path shp = args.plain[0];
  if (!content::ValidDosFileName(shp.filename().string(), ".shp", error)) return BadLine(error);
  content::ToneChoice tones;
  int margin = content::kPictureMargin;
  if (!Tones(args, tones, error) || !Number(args, "--margin", 0, 20, margin, error)) return BadLine(error);
  const bool negate = args.flags.count("--negate") > 0;

  Bytes file;
  std::error_code ec;
  // For a new file the bytes stay empty and AppendPictures starts from nothing. Only then is a
  // free place in the folder's list needed, hence the else branch.
  if (fs::exists(shp, ec)) {
    if (!content::ReadWholeFile(shp, kMaxPictureFileRead, file, error)) return Fail(error);
  } else if (!RoomInList(shp, ".shp")) {
    return false;
  }
  std::vector<Bitmap> pictures;
  for (std::size_t i = 1; i < args.plain.size(); ++i) {
    content::Grey image;
    if (!content::ReadImage(args.plain[i], image, error)) return Fail(error + "; nothing was added");
    pictures.push_back(content::FitImage(image, content::kPictureWidth, content::kPictureHeight, margin, 0, tones, negate,
                                content::kPictureWidth));
  }
  if (!content::AppendPictures(file, pictures, error)) return Fail(shp.string() + ": " + error);
  if (!content::WriteFileAtomic(shp, file, error)) return Fail(error);
  // The count is worked out from the size of the file after appending, so it covers the old
  // pictures as well as the new ones. Indexes start at 0, which is why 1 is added.
  const long long count = content::LastPictureIndex(file.size()) + 1;
  // Pages are rounded up: with 15 a page, 31 pictures give (31 + 14) / 15 = 3 pages.
  Say(shp.string() + ": " + std::to_string(count) + " pictures, " +
      std::to_string((count + content::kPicturesPerPage - 1) / content::kPicturesPerPage) + " pages in F2");
  return true;
}

// The names of a picture file kept beside it (FILE.txt, one a line).
fs::path NamesBeside(const fs::path& shp) {
  // A copy, because replace_extension changes the path it is called on. LibraryImport writes to
  // this name and ContactSheet looks for it, so both have to go through this function.
  fs::path txt = shp;
  return txt.replace_extension(".txt");
}

// A names file beside a library: its stem with .nam, .pnm or .sdr in any
// letter case, holding names (an SDR may hold pictures instead).
std::optional<fs::path> NamesFileFor(const fs::path& library) {
  std::error_code ec;
  const std::string stem = library.stem().string();
  // A folder that cannot be opened gives an empty loop and so no names file, which is not an
  // error: the pictures are then taken without names.
  for (const auto& entry : fs::directory_iterator(Folder(library), ec)) {
    const fs::path p = entry.path();
    std::string ext = p.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The library itself is passed over, since an .sdr given as the library would otherwise be
    // considered as its own names file.
    if ((ext != ".nam" && ext != ".pnm" && ext != ".sdr") || p.filename() == library.filename()) continue;
    std::string a = p.stem().string(), b = stem;
    for (char& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (a != b) continue;
    Bytes bytes;
    std::string error;
    // A matching name is not enough; the contents must look like names too. A file that fails
    // either test is skipped and the search goes on. If several would do, the first one the folder
    // listing yields is taken, and that order is not defined.
    if (content::ReadWholeFile(p, 1u << 20, bytes, error) && content::LooksLikeNames(bytes)) return p;
  }
  return std::nullopt;
}

// A picture of a library as the designer's 88 x 52.
Bitmap AsPicture(const Bitmap& picture) {
  // Both sides must fit for the pixels to be kept as they are; a picture of 88 x 60 is scaled
  // because of its height alone. One of exactly 88 x 52 already fills the frame.
  if (picture.width <= content::kPictureWidth && picture.height <= content::kPictureHeight) {
    return content::Centred(picture, content::kPictureWidth, content::kPictureHeight);
  }
  // Scaling needs shades between ink and paper, so the picture goes to grey first and back to one
  // bit afterwards, with the default tones as library-import has no tone options. The result may
  // be smaller than the frame on one side, so it is centred as well.
  const content::Grey fitted =
      content::ScaleToFit(content::ToGrey(picture), content::kPictureWidth, content::kPictureHeight, 1.0);
  return content::Centred(content::ToOneBit(fitted, content::ToneChoice{}), content::kPictureWidth,
                          content::kPictureHeight);
}

// OUT.shp, then OUT-2.shp ...: the stem shortened so that the name stays 8.3.
fs::path PartFile(const fs::path& out, std::size_t part) {
  if (part == 0) return out;
  // Parts count from 0 but the names from 1, and the first has no number, so part 1 becomes "-2".
  const std::string suffix = "-" + std::to_string(part + 1);
  const std::string stem = out.stem().string();
  // The suffix takes its room from the eight characters of the stem. LIBRARY1 gives LIBRAR-2 for
  // part 1 and LIBRA-10 for part 9, while a short stem such as CATS is kept whole: CATS-2.
  return Folder(out) / (stem.substr(0, 8 - std::min<std::size_t>(8, suffix.size())) + suffix + ".shp");
}

// Runs in stages: read all libraries into two parallel lists, pictures and names, then apply
// --only, then look for files in the way, and only then write. Entry k of names belongs to entry k
// of pictures throughout, so any step that drops or reorders one has to do the same to the other.
bool LibraryImport(const Args& args) {
  std::string error;
  if (args.plain.size() < 2) return BadLine("library-import needs a picture file to write and at least one library");
  const fs::path out = args.plain[0];
  if (!content::ValidDosFileName(out.filename().string(), ".shp", error)) return BadLine(error);
  const auto names_option = content::OptionValue(args, "--names");
  if (names_option && args.plain.size() > 2) {
    return BadLine("--names goes with a single library; with several, keep each names file beside its library");
  }

  std::vector<Bitmap> pictures;
  std::vector<std::string> names;
  bool any_names = false;
  for (std::size_t i = 1; i < args.plain.size(); ++i) {
    const fs::path file = args.plain[i];
    Bytes bytes;
    content::Library library;
    if (!content::ReadWholeFile(file, content::kMaxLibraryFileBytes, bytes, error)) return Fail(error);
    if (!content::ReadLibrary(bytes, file.extension().string(), library, error)) {
      return Fail(file.string() + ": " + error + "; nothing was written");
    }
    std::vector<std::string> own;
    // An explicit --names takes the place of the search beside the library. Its file is used as
    // given, so a failure to read it ends the command.
    const std::optional<fs::path> names_file = names_option ? std::optional<fs::path>(*names_option) : NamesFileFor(file);
    if (names_file) {
      Bytes name_bytes;
      if (!content::ReadWholeFile(*names_file, 1u << 20, name_bytes, error) ||
          !content::ReadLibraryNames(name_bytes, own, error)) {
        return Fail(names_file->string() + ": " + error + "; nothing was written");
      }
      if (own.size() != library.pictures.size()) {
        Warn(names_file->string() + " holds " + std::to_string(own.size()) + " names for " +
             std::to_string(library.pictures.size()) + " pictures; they are matched in order");
      }
      any_names = true;
    }
    // Makes own[k] valid for every picture below: missing names become empty strings and surplus
    // ones are dropped. With 40 names for 50 pictures the last 10 stay unnamed. It also covers a
    // library without a names file.
    own.resize(library.pictures.size());
    int fitted = 0;
    for (std::size_t k = 0; k < library.pictures.size(); ++k) {
      const Bitmap& p = library.pictures[k];
      // Counted by exact size, so smaller pictures that were merely centred are included in the
      // warning as well as scaled ones.
      if (p.width != content::kPictureWidth || p.height != content::kPictureHeight) ++fitted;
      pictures.push_back(AsPicture(p));
      names.push_back(own[k]);
    }
    Say(file.string() + ": " + std::to_string(library.pictures.size()) + " " + std::string(content::KindName(library.kind)) +
        (names_file ? ", names from " + names_file->string() : ""));
    if (fitted > 0) Warn(file.string() + ": " + std::to_string(fitted) + " pictures are not 88 x 52 and were fitted");
    if (content::HasPictureFileLayout(library)) {
      Say(file.string() + " already has the layout of the designer's picture files (all " +
          std::to_string(library.pictures.size()) + " pictures checked): copied or renamed to .shp it can be used as it is");
    }
  }
  if (const auto only = content::OptionValue(args, "--only")) {
    std::vector<int> numbers;
    // Can be checked only now, because the highest number allowed is the total over all libraries.
    // With 100 pictures in the first library, number 101 is the first picture of the second.
    if (!content::ParseNumberList(*only, int(pictures.size()), numbers, error)) return Fail("--only: " + error);
    std::vector<Bitmap> chosen;
    std::vector<std::string> chosen_names;
    for (const int n : numbers) {
      // The numbers start at 1 and the list at 0. This relies on ParseNumberList letting through
      // only numbers from 1 to the count it was given.
      chosen.push_back(pictures[std::size_t(n - 1)]);
      chosen_names.push_back(names[std::size_t(n - 1)]);
    }
    pictures = std::move(chosen);
    names = std::move(chosen_names);
  }

  // Rounded up: 320 pictures give (320 + 149) / 150 = 3 files, of 150, 150 and 20 pictures.
  const std::size_t parts = (pictures.size() + kLibraryPicturesPerFile - 1) / kLibraryPicturesPerFile;
  std::error_code ec;
  // A loop of its own ahead of the writing, so that an existing OUT-3.shp stops the command before
  // OUT.shp is written. Joining the two loops would make the message untrue.
  for (std::size_t part = 0; part < parts; ++part) {
    const fs::path shp = PartFile(out, part);
    if (fs::exists(shp, ec) && !args.flags.count("--force")) {
      return Fail(shp.string() + " exists; add --force to replace it; nothing was written");
    }
  }
  for (std::size_t part = 0; part < parts; ++part) {
    const fs::path shp = PartFile(out, part);
    // Asked again for each part, since the parts written just before have taken places in the list
    // themselves.
    if (!RoomInList(shp, ".shp")) return false;
    const std::size_t first = part * kLibraryPicturesPerFile;
    const std::size_t last = std::min(pictures.size(), first + kLibraryPicturesPerFile);
    const std::vector<Bitmap> slice(pictures.begin() + long(first), pictures.begin() + long(last));
    std::string list;
    // An unnamed picture still gets its empty line. The line number is the only link between a
    // name and its picture, so leaving one out would shift all names after it.
    for (std::size_t k = first; k < last; ++k) list += names[k] + "\n";
    if (!content::WriteFileAtomic(shp, content::PictureFileBytes(slice), error) ||
        (any_names && !content::WriteFileAtomic(NamesBeside(shp), list, error))) {
      return Fail(error);
    }
    Say(shp.string() + ": " + std::to_string(slice.size()) + " pictures, " +
        std::to_string((slice.size() + content::kPicturesPerPage - 1) / content::kPicturesPerPage) + " pages in F2" +
        (any_names ? ", names in " + NamesBeside(shp).string() : ""));
  }
  return true;
}

bool ContactSheet(const Args& args) {
  std::string error;
  if (args.plain.size() != 2) return BadLine("contact-sheet needs a picture file and a PNG file");
  int page = 1, across = 2, down = 3;
  // The upper limit of 1 << 30 keeps the later sum page - 1 + kSheetPages within an int. The real
  // limit, the number of pages, is known only once the file has been read.
  if (!Number(args, "--page", 1, 1 << 30, page, error) || !Pixel(args, across, down, error)) return BadLine(error);
  Bytes file;
  std::vector<Bitmap> pictures;
  if (!content::ReadWholeFile(args.plain[0], kMaxPictureFileRead, file, error)) return Fail(error);
  if (!content::ReadPictures(file, pictures, error)) return Fail(args.plain[0] + ": " + error);
  const int pages = int((pictures.size() + content::kPicturesPerPage - 1) / content::kPicturesPerPage);
  // Page 1 is let through even for a file without pictures, where pages is 0.
  if (page > std::max(pages, 1)) return Fail(args.plain[0] + " has " + std::to_string(pages) + " pages");
  // Page counts from 1, so the sheet ends at page - 1 + 10. Of 12 pages, a sheet from page 1 ends
  // at 10 and warns; one from page 3 ends at 12 and does not.
  if (page - 1 + kSheetPages < pages) {
    Warn("the sheet shows pages " + std::to_string(page) + " to " + std::to_string(page - 1 + kSheetPages) + " of " +
         std::to_string(pages) + "; --page shows others");
  }
  const std::string title =
      fs::path(args.plain[0]).filename().string() + ": " + std::to_string(pictures.size()) + " Bilder";
  // The names kept by library-import, when they are there.
  std::vector<std::string> names;
  Bytes list;
  std::string unused;
  // The names are optional, so a failed read is passed over and the sheet is drawn with an empty
  // list.
  if (content::ReadWholeFile(NamesBeside(args.plain[0]), 1u << 20, list, unused)) {
    std::string line;
    for (const std::uint8_t c : list) {
      // A name is stored when its newline comes, and LibraryImport ends each name with one. Empty
      // lines are stored too, to keep names and pictures in step. Carriage returns are dropped so
      // that a list saved with CR LF line ends reads the same.
      if (c == '\n') {
        names.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += char(c);
      }
    }
  }
  const Bitmap sheet = content::ContactSheet(pictures, title, page, kSheetPages, names);
  // Fail runs only when the write returned false; it then prints the reason and its own false
  // becomes the result.
  return content::WriteBitmapPng(args.plain[1], sheet, across, down, error) || Fail(error);
}

bool CardExport(const Args& args) {
  std::string error;
  if (args.plain.size() != 2) return BadLine("card-export needs a card file and a PNG file");
  int across = 1, down = 1;
  if (!Pixel(args, across, down, error)) return BadLine(error);
  Bytes file;
  Bitmap card;
  if (!content::ReadWholeFile(args.plain[0], 1u << 20, file, error)) return Fail(error);
  // Only a file that ReadCard accepts is exported; its message gets the file name in front, which
  // the reader does not know.
  if (!content::ReadCard(file, card, error)) return Fail(args.plain[0] + ": " + error);
  return content::WriteBitmapPng(args.plain[1], card, across, down, error) || Fail(error);
}

bool CardImport(const Args& args) {
  std::string error;
  if (args.plain.size() != 2) return BadLine("card-import needs an image and a card file");
  const fs::path eps = args.plain[1];
  if (!content::ValidDosFileName(eps.filename().string(), ".eps", error)) return BadLine(error);
  content::ToneChoice tones;
  if (!Tones(args, tones, error)) return BadLine(error);
  std::error_code ec;
  // The name, the existing card and the room in the folder are all checked before the image is
  // read, so a refusal costs no work and leaves the card alone.
  if (fs::exists(eps, ec) && !args.flags.count("--force")) {
    return Fail(eps.string() + " exists; add --force to replace the card");
  }
  if (!RoomInList(eps, ".eps")) return false;
  content::Grey image;
  if (!content::ReadImage(args.plain[0], image, error)) return Fail(error);
  // The image is fitted to the inked part of the card, narrower than the card itself, and moved
  // right by kCardInkLeft; kCardWidth is the full width. PictureImport passes the same width twice
  // and no offset, as a picture has no such border.
  const Bitmap card = content::FitImage(image, content::kCardInkWidth, content::kCardHeight, 0, content::kCardInkLeft, tones,
                               args.flags.count("--negate") > 0, content::kCardWidth);
  if (!content::WriteFileAtomic(eps, content::CardFileBytes(card), error)) return Fail(error);
  Say(eps.string() + ": card of " + std::to_string(content::kCardWidth) + " x " + std::to_string(content::kCardHeight) +
      " pixels");
  return true;
}

// The .fon files decide which fonts are listed, but the picture of each comes from the .hbs of the
// same name. An .hbs without its font is therefore not shown.
bool FontSamples(const Args& args) {
  std::string error;
  if (args.plain.size() != 2) return BadLine("font-samples needs a font folder and a PNG file");
  int across = 2, down = 3;
  if (!Pixel(args, across, down, error)) return BadLine(error);
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(args.plain[0], ec)) {
    const fs::path p = entry.path();
    int h = 0, w = 0;
    std::string ext = p.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".fon" && content::ParseFontBaseName(p.stem().string(), h, w)) names.push_back(p.stem().string());
  }
  // Tested after the loop: a folder that cannot be opened makes the loop run zero times and leaves
  // its reason in ec.
  if (ec) return Fail(args.plain[0] + ": " + ec.message());
  // A folder listing comes in no defined order; sorting makes the sheet the same on each run.
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, Bitmap>> samples;
  for (const std::string& name : names) {
    Bytes file, data;
    Bitmap strip;
    const fs::path hbs = fs::path(args.plain[0]) / (name + ".hbs");
    // Three steps, each needing the one before: read the file, take the data out of its wrapping,
    // turn that into a bitmap. A font that fails at one of them is warned about and left out, and
    // the command fails only if no sample remains.
    if (!content::ReadWholeFile(hbs, 1u << 20, file, error) || !content::ShapeFileData(file, data, error) ||
        !content::BitBlockImage(data, strip, error)) {
      Warn(hbs.string() + ": " + error);
      continue;
    }
    samples.emplace_back(name, strip);
  }
  if (samples.empty()) return Fail("no font samples in " + args.plain[0]);
  return content::WriteBitmapPng(args.plain[1], content::SampleSheet(samples), across, down, error) || Fail(error);
}

// A command returns true when done. Before returning false it has to have told the reason through
// Fail or BadLine, because main prints nothing more.
struct Command {
  std::string_view name;
  bool (*run)(const Args&);
};
constexpr Command kCommands[] = {
    {"font-import", FontImport},   {"font-style", FontStyleCommand}, {"picture-import", PictureImport},
    {"contact-sheet", ContactSheet}, {"card-export", CardExport},    {"card-import", CardImport},
    {"font-samples", FontSamples},   {"library-import", LibraryImport},
};

}  // namespace

// Help and version are answered first when they stand in place of a command. Otherwise the command
// is looked up, its options parsed, and its function called, whose bool and g_bad_command_line
// together give the exit status.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("zimbelo-convert %s\n", ZIMBELO_VERSION);
    return 0;
  }
  const auto known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const Command& c) { return c.name == command; });
  Args args;
  std::string error;
  // The command is tested before the options are parsed, so an unknown command is reported as such
  // whatever follows it. Each branch leaves a text that is not empty, which is what the test below
  // relies on; past that test known points to a real entry.
  if (known == std::end(kCommands)) {
    error = command.empty() ? "no command given" : "unknown command '" + command + "'";
  } else if (!Parse(argc, argv, args, error)) {
    error = command + ": " + error;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "zimbelo-convert: %s\nTry 'zimbelo-convert --help'.\n", platform::PrintableText(error).c_str());
    return kExitBadCommandLine;
  }
  // Help asked for after a command, as in "card-export --help", is answered before the command
  // runs and could complain about missing arguments. If both are given, help wins.
  if (args.help || args.version) {
    if (args.help) std::fputs(kUsage, stdout);
    else std::printf("zimbelo-convert %s\n", ZIMBELO_VERSION);
    return platform::kExitDone;
  }
  if (known->run(args)) return platform::kExitDone;
  return g_bad_command_line ? kExitBadCommandLine : kExitFailed;
}
