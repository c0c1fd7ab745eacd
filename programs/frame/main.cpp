// SPDX-License-Identifier: GPL-3.0-or-later
// zimbelo-frame: makes the frames that F1 "Rand" puts around the card, from
// a picture of the card's size or from a corner tile and edge tiles, and
// shows frame files as PNG images.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printable.hpp"
#include "programs/common/bitmap.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"
#include "programs/frame/frame_art.hpp"
#include "programs/frame/starter_frames.hpp"
#include "platform/exit_codes.hpp"
#include "programs/common/options.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::Bytes;

using platform::kExitBadCommandLine;
using platform::kExitFailed;
// Runs one command per call: main parses the options, finds the command in kCommands and turns the
// handler's bool into the exit status. Handlers report their own errors through Fail or BadLine,
// which print the message and return false; BadLine also sets g_bad_command_line, which is how
// main tells status 2 from status 1. The commands that make a single frame check options and
// target name before they read any image, and write only as their last step. The pixel work itself
// is left to frame_art and the content helpers.
constexpr std::uintmax_t kMaxFrameFileRead = 1u << 20;
// Used both for checking a new name and for counting the folder, so the two agree on what a frame
// file is.
constexpr const char* kExtension = ".rnd";

// Goes to standard output when asked for and to standard error when no command is given. Limits
// and defaults are spelled out as text here, so a change to a range in the handlers has to be
// repeated by hand.
const char* const kUsage =
    "Usage: zimbelo-frame COMMAND ARGUMENTS...\n"
    "Makes frame files (.rnd) for F1 \"Rand\" of the zimbelo designer. A frame is the ink of a frame\n"
    "around the whole card, 280 x 344 pixels; F1 puts it on the card over what is there.\n"
    "\n"
    "  picture IMAGE FRAME.rnd [--dither | --threshold N] [--negate] [--force]\n"
    "      A PNG or JPEG image of exactly 280 x 344 pixels as a frame, pixel for pixel. Grey darker\n"
    "      than N (0 to 256, default 128) is ink; --dither spreads tones with Atkinson's dither.\n"
    "      The card's pixels are about a quarter taller than wide: draw the picture 280 x 430 and\n"
    "      scale it to 280 x 344 for round shapes to stay round.\n"
    "  tiles --corner IMAGE --edge IMAGE [--side IMAGE] [--inset X,Y] FRAME.rnd\n"
    "        [--threshold N] [--negate] [--force]\n"
    "      Builds a frame from small tiles (PNG or JPEG, dark is ink). The corner tile is the\n"
    "      top-left corner and is mirrored into the other three. The edge tile is a piece of the\n"
    "      top edge, its top row outermost: it is repeated from corner to corner and mirrored for\n"
    "      the bottom edge. The side tile is a piece of the left edge, its left column outermost,\n"
    "      mirrored for the right edge; without it the edge tile turned a quarter serves. The tiles\n"
    "      stand X columns and Y rows inside the card's edge (default 0,0). Pieces run from corner\n"
    "      to corner without a gap; where an edge is not a whole number of pieces long they overlap\n"
    "      a little. Lengths that divide exactly (280 - 2*X - 2*corner width for the top, 344 -\n"
    "      2*Y - 2*corner height for the side) make patterns such as waves join seamlessly.\n"
    "  export FRAME.rnd OUT.png [--pixel AxB] [--half]\n"
    "      The frame as a PNG, ink black on white, each pixel drawn A x B (default 1x1); --half\n"
    "      shows it as F1's preview does, every second pixel of every second row.\n"
    "  sheet OUT.png FRAME.rnd...\n"
    "      Frames side by side, four to a row, each with its name.\n"
    "  starter DIR [--previews DIR]\n"
    "      Writes the frames of the starter disk into DIR/a/rand (and a sheet of them, rand.png,\n"
    "      into the previews folder).\n"
    "\n"
    "Frame names are 1 to 8 letters, digits, '-' or '_' before .rnd, as the designer lists them; it\n"
    "lists at most 35 frames in a folder, so a 36th is refused. Files are written through a\n"
    "temporary file; an existing frame is replaced only with --force.\n"
    "Exit status: 0 done, 1 failed (the reason on standard error), 2 bad command line.\n";

using Args = content::ToolArgs;

// Parsing starts at index 2, after the program and command names. The first list holds the options
// that take a value, the second the plain flags. All commands share these lists, so a handler must
// itself refuse an option that does not suit it, as Tiles does with --dither.
bool Parse(int argc, char** argv, Args& args, std::string& error) {
  return content::ParseToolArgs(argc, argv, 2, {"--corner", "--edge", "--side", "--inset", "--threshold", "--pixel", "--previews"},
                                {"--force", "--dither", "--negate", "--half"}, args, error);
}

// Returns false so that a handler can report and leave in one statement. It leaves
// g_bad_command_line alone, which makes the exit status 1.
bool Fail(const std::string& message) {
  std::fprintf(stderr, "zimbelo-frame: %s\n", platform::PrintableText(message).c_str());
  return false;
}

// A command line that does not say what to do (a missing argument, a bad
// value): its one line, where the help is, and exit status 2.
bool g_bad_command_line = false;
// The flag is never cleared, which is enough because a run carries out a single command.
bool BadLine(const std::string& message) {
  g_bad_command_line = true;
  std::fprintf(stderr, "zimbelo-frame: %s\nTry 'zimbelo-frame --help'.\n", platform::PrintableText(message).c_str());
  return false;
}

// Without either option `choice` keeps the defaults it came with.
bool Tones(const Args& args, content::ToneChoice& choice) {
  if (args.flags.count("--dither") && args.values.count("--threshold")) return BadLine("choose either --dither or --threshold");
  if (args.flags.count("--dither")) choice.tones = content::Tones::Dither;
  const auto it = args.values.find("--threshold");
  if (it == args.values.end()) return true;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // The empty value needs its own test, because strtol then stops at the terminator and returns 0,
  // which would pass as a number. *end catches trailing text such as "12a", and a number too big
  // for long comes back as LONG_MAX or LONG_MIN and fails the range check.
  if (it->second.empty() || *end != '\0' || v < 0 || v > 256) return BadLine("--threshold needs a whole number from 0 to 256");
  choice.level = int(v);
  return true;
}

bool Pair(const Args& args, const char* name, char separator, int low, int high, int& a, int& b) {
  const auto it = args.values.find(name);
  // A missing option is no error: a and b keep the defaults the caller put in them.
  if (it == args.values.end()) return true;
  // The separator goes straight into the scanf format, so it must be an ordinary character, not
  // '%' or a space. For ',' the format is "%d,%d%c".
  const std::string format = std::string("%d") + separator + "%d%c";
  int x = 0, y = 0;
  char extra = 0;
  // The closing %c is there to catch leftovers: "4,3" converts 2 items and passes, "4,3z" converts
  // 3 and "4" only 1, and both are refused.
  if (std::sscanf(it->second.c_str(), format.c_str(), &x, &y, &extra) != 2 || x < low || y < low || x > high ||
      y > high) {
    return BadLine(std::string(name) + " needs two whole numbers from " + std::to_string(low) + " to " +
                std::to_string(high) + " like 4" + separator + "3");
  }
  a = x;
  b = y;
  return true;
}

// A bare "x.rnd" has an empty parent path; "." lets the folder be counted all the same.
fs::path Folder(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// The frame file to be written: a name the designer lists, room in the
// folder's list, and no frame replaced without --force.
bool Writable(const Args& args, const fs::path& file) {
  std::string error;
  // A bad name counts as a command line error (status 2), while an existing file or a full folder
  // is a failure (status 1).
  if (!content::ValidDosFileName(file.filename().string(), kExtension, error)) return BadLine(error);
  std::error_code ec;
  if (fs::exists(file, ec)) {
    if (!args.flags.count("--force")) return Fail(file.string() + " exists; add --force to replace the frame");
    // Leaves before the count below, since replacing a frame adds no entry and must still work in
    // a full folder.
    return true;
  }
  if (content::CountListedFiles(Folder(file), kExtension) >= content::kMaxListedFiles) {
    return Fail(Folder(file).string() + " already holds " + std::to_string(content::kMaxListedFiles) +
                " frames, all the designer can list; use another folder");
  }
  return true;
}

// Does not look for an existing file itself; callers must have passed Writable first.
bool WriteFrame(const fs::path& file, const Bitmap& frame) {
  std::string error;
  if (!content::WriteFileAtomic(file, frames::FrameFileBytes(frame), error)) return Fail(error);
  return true;
}

// A tile, ink and paper swapped with --negate.
bool ReadTile(const Args& args, const char* option, const content::ToneChoice& tones, Bitmap& out) {
  // at() throws when the option is missing, so the caller must have checked that it was given.
  const fs::path file = args.values.at(option);
  content::Grey grey;
  std::string error;
  if (!content::ReadImage(file, grey, error)) return Fail(error);
  out = content::ToOneBit(grey, tones);
  // Negated per tile, before the frame is built. Negating the finished frame instead would fill
  // the blank middle of the card with ink.
  if (args.flags.count("--negate")) out = content::Negated(out);
  return true;
}

bool ReadFrame(const fs::path& file, Bitmap& frame) {
  Bytes bytes;
  std::string error;
  // The limit of 1 MiB is far above the 12052 bytes of a frame, so a file of slightly wrong size
  // still reaches ReadFrameFile, which names both sizes in its message.
  if (!content::ReadWholeFile(file, kMaxFrameFileRead, bytes, error)) return Fail(error);
  if (!frames::ReadFrameFile(bytes, frame, error)) return Fail(file.string() + ": not a frame: " + error);
  return true;
}

bool Picture(const Args& args) {
  if (args.plain.size() != 2) return BadLine("picture needs an image and a frame file");
  const fs::path out = args.plain[1];
  content::ToneChoice tones;
  // Tones comes first and Writable second, both before the image is read, so a refused target
  // costs no decoding.
  if (!Tones(args, tones) || !Writable(args, out)) return false;
  content::Grey grey;
  Bitmap frame;
  std::string error;
  if (!content::ReadImage(args.plain[0], grey, error)) return Fail(error);
  if (!frames::FrameFromPicture(grey, tones, frame, error)) return Fail(args.plain[0] + ": " + error);
  // The picture covers the whole card, so here the finished frame can be negated as it is.
  if (args.flags.count("--negate")) frame = content::Negated(frame);
  return WriteFrame(out, frame);
}

bool Tiles(const Args& args) {
  if (args.plain.size() != 1) return BadLine("tiles needs one frame file");
  if (!args.values.count("--corner") || !args.values.count("--edge")) return BadLine("tiles needs --corner and --edge");
  if (args.flags.count("--dither")) return BadLine("tiles are line art: use --threshold, not --dither");
  const fs::path out = args.plain[0];
  content::ToneChoice tones;
  frames::FrameTiles tiles;
  // One range serves both directions. 139 is the widest inset that leaves room for a corner one
  // pixel wide, as 2 * (139 + 1) = 280; whether the real tiles fit is checked in FrameFromTiles.
  if (!Tones(args, tones) || !Pair(args, "--inset", ',', 0, 139, tiles.inset_x, tiles.inset_y) ||
      !Writable(args, out)) {
    return false;
  }
  if (!ReadTile(args, "--corner", tones, tiles.corner) || !ReadTile(args, "--edge", tones, tiles.edge)) return false;
  // Without --side the tile stays empty, which tells FrameFromTiles to turn the edge tile instead.
  if (args.values.count("--side") && !ReadTile(args, "--side", tones, tiles.side)) return false;
  Bitmap frame;
  std::string error;
  if (!frames::FrameFromTiles(tiles, frame, error)) return Fail(error);
  return WriteFrame(out, frame);
}

bool Export(const Args& args) {
  if (args.plain.size() != 2) return BadLine("export needs a frame file and a PNG file");
  int across = 1, down = 1;
  if (!Pair(args, "--pixel", 'x', 1, 8, across, down)) return false;
  Bitmap frame;
  if (!ReadFrame(args.plain[0], frame)) return false;
  // Halved before the PNG is scaled, so --half with --pixel 2x2 draws 140 x 172 pixels, each 2 x
  // 2, and comes out at 280 x 344.
  if (args.flags.count("--half")) frame = frames::HalfSize(frame);
  std::string error;
  if (!content::WriteBitmapPng(args.plain[1], frame, across, down, error)) return Fail(error);
  return true;
}

bool Sheet(const Args& args) {
  if (args.plain.size() < 2) return BadLine("sheet needs a PNG file and at least one frame file");
  std::vector<std::pair<std::string, Bitmap>> list;
  // Starts at 1 because the first plain argument is the PNG to write. One unreadable frame ends
  // the command before any sheet is written.
  for (std::size_t i = 1; i < args.plain.size(); ++i) {
    Bitmap frame;
    if (!ReadFrame(args.plain[i], frame)) return false;
    // The label is the file name without folder and extension: "a/rand/punkte.rnd" becomes
    // "punkte".
    list.emplace_back(fs::path(args.plain[i]).stem().string(), frame);
  }
  std::string error;
  if (!content::WriteBitmapPng(args.plain[0], frames::FrameSheet(list), 1, 1, error)) return Fail(error);
  return true;
}

bool Starter(const Args& args) {
  if (args.plain.size() != 1) return BadLine("starter needs the folder to write into");
  const fs::path preview_dir = content::OptionValue(args, "--previews").value_or("");
  std::error_code ec;
  if (!preview_dir.empty()) fs::create_directories(preview_dir, ec);
  std::vector<std::string> files;
  std::string sources, error;
  if (!frames::WriteStarterFrames(args.plain[0], preview_dir, files, sources, error)) return Fail(error);
  // The names are relative to DIR, such as a/rand/punkte.rnd, and are printed only after the whole
  // set was written.
  for (const std::string& f : files) std::printf("%s\n", f.c_str());
  return true;
}

// `run` returns true when done; on false it must already have printed the reason, since main adds
// none.
struct Command {
  std::string_view name;
  bool (*run)(const Args&);
};
// A new command needs its entry here and its paragraph in kUsage; main finds it by name without
// further changes.
constexpr Command kCommands[] = {
    {"picture", Picture}, {"tiles", Tiles}, {"export", Export}, {"sheet", Sheet}, {"starter", Starter},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitBadCommandLine;
  }
  const std::string command = argv[1];
  // Handled before Parse, which skips argv[1] and so would not see an option standing in the
  // command's place.
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("zimbelo-frame %s\n", ZIMBELO_VERSION);
    return 0;
  }
  Args args;
  std::string error;
  // Options are parsed before the command is looked up, so with both wrong the option error is the
  // one reported.
  if (!Parse(argc, argv, args, error)) {
    std::fprintf(stderr, "zimbelo-frame: %s\nTry 'zimbelo-frame --help'.\n", platform::PrintableText(error).c_str());
    return kExitBadCommandLine;
  }
  for (const Command& c : kCommands) {
    if (c.name != command) continue;
    // Help or version after a command name is answered before the handler runs, so "tiles --help"
    // does not complain about missing tiles.
    if (args.help || args.version) {
      if (args.help) std::fputs(kUsage, stdout);
      else std::printf("zimbelo-frame %s\n", ZIMBELO_VERSION);
      return platform::kExitDone;
    }
    if (c.run(args)) return platform::kExitDone;
    return g_bad_command_line ? kExitBadCommandLine : kExitFailed;
  }
  // Reached only when no table entry matched, because a matching one returns inside the loop.
  std::fprintf(stderr, "zimbelo-frame: unknown command '%s'\nTry 'zimbelo-frame --help'.\n", platform::PrintableText(command).c_str());
  return kExitBadCommandLine;
}
