/*
 * Turns the argument strings into an Options value and supplies the help text. ParseCommandLine
 * walks the arguments once, left to right; options with a value fetch it through TakeValue, which
 * moves the shared index onto a separate value so the loop does not read it as an option. Values
 * with a fixed form are checked before they are stored, except that ParseSize writes its numbers
 * while checking them. The first bad argument ends the walk with a message in error and false,
 * leaving options filled up to that point.
 */
#include "platform/command_line.hpp"

#include <cctype>
#include <charconv>
#include <string_view>

#include "platform/printer_channel.hpp"

namespace platform {

namespace {

// Fetches the value of the option at args[i], from "--lang=de" or from the pair "--lang" "de". The
// first form leaves i alone; the second steps it onto the value, and the caller's loop then steps
// past it. The next argument is taken whatever it looks like, so "-" works for --keys, but
// "--workdir --headless" makes --headless the folder. "--workdir=" gives an empty value and still
// succeeds.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error) {
  const std::string& arg = args[i];
  const std::size_t eq = arg.find('=');
  if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    // Only the first '=' splits, so "--drive=a=/disk" gives "a=/disk".
    value = arg.substr(eq + 1);
    return true;
  }
  if (i + 1 >= args.size()) {
    error = arg + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

// A whole number from kMinWindowSide to kMaxWindowSide filling text.
bool WindowSide(std::string_view text, int& side) {
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, side);
  // from_chars stops at the first character that does not belong to the number, so stop must be
  // the end: "740px" fails there. The length limit also turns away zero-padded numbers such as
  // "000740". side may already be changed when this returns false.
  return !text.empty() && text.size() <= 5 && ec == std::errc() && stop == end && side >= kMinWindowSide &&
         side <= kMaxWindowSide;
}

// Splits at the first x or X: "1020x740" gives 1020 and 740, while "1020x740x2" fails because the
// second half, "740x2", is not wholly a number. A bad height leaves width already set.
bool ParseSize(std::string_view value, int& width, int& height) {
  const std::size_t x = value.find_first_of("xX");
  return x != std::string_view::npos && WindowSide(value.substr(0, x), width) && WindowSide(value.substr(x + 1), height);
}

}  // namespace

// The limit 16 of --scale is written out here and in the parser's message, while the check uses
// kMaxScale; a change has to reach all three.
std::string UsageText() {
  return "Usage: zimbelo [OPTION]...\n"
         "Design postcards in monochrome pixel art and print them on 9-pin and 24-pin printers.\n"
         "\n"
         "  --workdir DIR       the current directory, where config.zmb lives\n"
         "                      (default: $XDG_DATA_HOME/zimbelo or ~/.local/share/zimbelo)\n"
         "  --drive L=DIR       drive L: is the folder DIR (repeatable; default WORKDIR/l)\n"
         "  --printer TARGET    where printing goes (default preview:WORKDIR/druck):\n"
         "                      preview:DIR writes each print to DIR as NNNN.prn (the printer's\n"
         "                      bytes), NNNN.pdf and NNNN-P.png (the sheets as printed),\n"
         "                      file:PATH appends to the file PATH,\n"
         "                      device:PATH writes to a printer device (/dev/usb/lp0, /dev/lp0),\n"
         "                      cups:QUEUE sends each print as one job to a CUPS queue: the\n"
         "                      printer's bytes to a dot-matrix queue, else its sheets as a PDF\n"
         "                      at true size (cups:QUEUE?raw, cups:QUEUE?pdf force either),\n"
         "                      pdf:FILE writes the sheets as a PDF at true size to FILE\n"
         "  --look L            how the sheets look in pdf: and on ordinary printers: dots\n"
         "                      (round, as the dot-matrix printer strikes them; the default)\n"
         "                      or crisp (square pixels, sharp edges)\n"
         "  --headless          no window and no sound; keys come from --keys\n"
         "  --keys FILE         a key script ('-' for standard input)\n"
         "  --dump FILE         at the end, write the page as .pbm or .png\n"
         "  --scale N           window pixels per page pixel across, 1 to 16, the page\n"
         "                      shown 1.5 times as tall (default: the largest window\n"
         "                      that fits the screen; 2 for --dump)\n"
         "  --size WxH          the first window's size in window pixels\n"
         "  --tint T            white, amber, green or paper\n"
         "  --fullscreen        start in full screen (Alt+Enter toggles)\n"
         "  --realtime          headless pauses take real time\n"
         "  --lang de|en        the designer's language (default: German, or English when\n"
         "                      LC_ALL, LC_MESSAGES or LANG asks for English)\n"
         "  --no-history        neither read nor keep the card's undo history in\n"
         "                      WORKDIR/history.zmb\n"
         "  --init-workspace DIR  create a new workspace in DIR with the starter disk's fonts,\n"
         "                      pictures and cards, and exit\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n"
         "\n"
         "Fonts, pictures and cards of your own: see 'zimbelo-convert --help';\n"
         "frames of your own: 'zimbelo-frame --help'; print runs again: 'zimbelo-preview --help';\n"
         "folded cards: 'zimbelo-print --help'; banners: 'zimbelo-banner --help'.\n"
         "a postcard for every address of an address book: 'zimbelo-serie --help'.\n";
}

// A later argument overrides an earlier one for the same option, and --drive does so per letter.
// --help and --version only set a flag and do not end the walk, so a bad option after them still
// fails.
bool ParseCommandLine(const std::vector<std::string>& args, Options& options, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options with a value are matched by the part before '='; flags are matched by the whole
    // argument, so "--headless=1" ends up as an unknown option.
    const std::string name = arg.substr(0, arg.find('='));
    std::string value;
    auto take = [&] { return TakeValue(args, i, value, error); };
    if (name == "--workdir") {
      if (!take()) return false;
      options.workdir = value;
    } else if (name == "--drive") {
      if (!take()) return false;
      // The shortest value accepted has three characters, such as "a=b". The length test comes
      // first and keeps value[1] in range.
      if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "--drive needs L=DIR, for example a=/home/me/disk";
        return false;
      }
      // Keyed in upper case because ResolveDosPath looks drives up that way; "a=" and "A=" set the
      // same drive.
      options.drives[char(std::toupper(static_cast<unsigned char>(value[0])))] = value.substr(2);
    } else if (name == "--printer") {
      if (!take()) return false;
      // Parsed here just to reject a bad target early; options keeps the text itself.
      if (platform::ParsePrinterTarget(value).kind == platform::PrinterKind::None) {
        error = "unknown printer target '" + value + "' (use preview:DIR, file:PATH, device:PATH, cups:QUEUE[?raw|?pdf] or pdf:FILE)";
        return false;
      }
      options.printer = value;
    } else if (name == "--keys") {
      if (!take()) return false;
      options.keys = value;
    } else if (name == "--dump") {
      if (!take()) return false;
      const std::filesystem::path p = value;
      // The comparison is exact, so ".PNG" is refused.
      if (p.extension() != ".pbm" && p.extension() != ".png") {
        error = "--dump needs a file ending in .pbm or .png";
        return false;
      }
      options.dump = p;
    } else if (name == "--scale") {
      if (!take()) return false;
      int scale = 0;
      const char* const end = value.data() + value.size();
      const auto [stop, ec] = std::from_chars(value.data(), end, scale);
      // The length test refuses "016", which from_chars would read as 16.
      if (value.size() > 2 || ec != std::errc() || stop != end || scale < 1 || scale > kMaxScale) {
        error = "--scale needs a whole number from 1 to 16";
        return false;
      }
      options.scale = scale;
      options.scale_given = true;
    } else if (name == "--size") {
      if (!take()) return false;
      if (!ParseSize(value, options.width, options.height)) {
        error = "--size needs WIDTHxHEIGHT in window pixels, each from " + std::to_string(kMinWindowSide) + " to " +
                std::to_string(kMaxWindowSide) + ", for example 1020x740";
        return false;
      }
    } else if (name == "--tint") {
      if (!take()) return false;
      if (value == "white") {
        options.tint = platform::Tint::White;
      } else if (value == "amber") {
        options.tint = platform::Tint::Amber;
      } else if (value == "green") {
        options.tint = platform::Tint::Green;
      } else if (value == "paper") {
        options.tint = platform::Tint::Paper;
      } else {
        error = "--tint needs white, amber, green or paper";
        return false;
      }
    } else if (name == "--look") {
      if (!take()) return false;
      if (value == "dots") {
        options.look = platform::PrintLook::Dots;
      } else if (value == "crisp") {
        options.look = platform::PrintLook::Crisp;
      } else {
        error = "--look needs dots or crisp";
        return false;
      }
    } else if (name == "--lang") {
      if (!take()) return false;
      if (value != "de" && value != "en") {
        error = "--lang needs de or en";
        return false;
      }
      options.lang = value;
    } else if (name == "--init-workspace") {
      if (!take()) return false;
      options.init_workspace = value;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--realtime") {
      options.realtime = true;
    } else if (arg == "--no-history") {
      options.no_history = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (options.scale_given && options.width > 0) {
    error = "--scale and --size cannot be used together";
    return false;
  }
  return true;
}

}  // namespace platform
