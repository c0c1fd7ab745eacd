// The ESC/P interpreter: one command at a time, each taken whole or not at
// all, every movement a whole number of 1/2160 inch.
#include "escp/model.hpp"

#include <algorithm>
#include <bit>
#include <optional>

#include "escp/text_font.hpp"

namespace escp {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::size_t kIncomplete = 0;  // Step: the command needs more bytes

constexpr std::int64_t kInch = kUnitsPerInch;
constexpr std::int64_t kSixthInch = kInch / 6;
constexpr std::int64_t kDefaultTabChars = 8;
constexpr std::size_t kMaxTabStops = 32;
constexpr std::size_t kMaxVerticalTabs = 16;

bool Is24(const Printer& p) { return p.setup.model == Model::Pins24; }

// ESC 3, ESC J, ESC j: n/216 inch on 9 pins, n/180 on 24.
std::int64_t FineFeedUnit(const Printer& p) { return Is24(p) ? kInch / 180 : kInch / 216; }
// ESC A: n/72 inch on 9 pins, n/60 on 24.
std::int64_t CoarseFeedUnit(const Printer& p) { return Is24(p) ? kInch / 60 : kInch / 72; }
// ESC \: relative moves in 1/120 inch on 9 pins, 1/180 on 24 (letter quality).
std::int64_t RelativeMoveUnit(const Printer& p) { return Is24(p) ? kInch / 180 : kInch / 120; }

// A bit-image mode: columns of one or three bytes (top pins in the high bits
// of the first byte), the width of a column and the distance between pins.
struct GraphicsMode {
  std::int64_t column_width;
  int bytes_per_column;
  std::int64_t pin_pitch;
  bool dense;  // the printer cannot fire a pin in two neighbouring columns
};

std::optional<GraphicsMode> ModeFor(Model model, int m) {
  // Columns per inch of the 8-pin modes 0 to 7.
  constexpr std::array<int, 8> kEightPinDensity{60, 120, 120, 240, 80, 72, 90, 144};
  if (m >= 0 && m <= 7) {
    if (model == Model::Pins24 && (m == 5 || m == 7)) return std::nullopt;  // 9-pin only
    // 8 pins 1/72 inch apart on a 9-pin head; every third of the 24 pins, 1/60 inch apart.
    const std::int64_t pitch = model == Model::Pins24 ? kInch / 60 : kInch / 72;
    return GraphicsMode{kInch / kEightPinDensity[std::size_t(m)], 1, pitch, m == 2 || m == 3};
  }
  if (model != Model::Pins24) return std::nullopt;
  switch (m) {
    case 32: return GraphicsMode{kInch / 60, 3, kInch / 180, false};
    case 33: return GraphicsMode{kInch / 120, 3, kInch / 180, false};
    case 38: return GraphicsMode{kInch / 90, 3, kInch / 180, false};
    case 39: return GraphicsMode{kInch / 180, 3, kInch / 180, false};
    case 40: return GraphicsMode{kInch / 360, 3, kInch / 180, true};
    default: return std::nullopt;
  }
}

// Bytes a column of ESC * m takes when the printer has no such mode: 8-dot
// modes one byte, 24-dot modes three, 48-dot modes six.
int BytesPerColumnOf(int m) { return m < 32 ? 1 : m < 64 ? 3 : 6; }

std::int64_t Word(std::uint8_t low, std::uint8_t high) { return std::int64_t(low) | std::int64_t(high) << 8; }

// ---------------------------------------------------------------- paper

void PutDot(Printer& p, std::int64_t x, std::int64_t down) {
  const std::int64_t height = p.sheet.height;
  if (x < 0 || x >= p.sheet.width) return;
  std::int64_t page = 0, y = 0;
  if (p.sheet.continuous) {
    page = down / height;
    y = down - page * height;
  } else {
    page = p.sheet_top / height;
    y = down - p.sheet_top;
    if (y >= height) return;  // below the sheet: the pin strikes the platen
  }
  page -= p.pages_taken;
  if (y < 0 || page < 0) return;
  if (std::size_t(page) >= p.pages.size()) p.pages.resize(std::size_t(page) + 1);
  p.pages[std::size_t(page)].dots.push_back(Dot{std::uint16_t(x), std::uint16_t(y)});
}

void NewSheet(Printer& p) {
  p.sheet_top += p.sheet.height;
  p.pos = p.sheet_top;
  p.form_top = p.pos;
}

// After the head moved down: the end of the form (less the skip over the
// perforation) starts the next form. Fanfold runs on across the fold; a
// single sheet is ejected at its bottom and the next one taken in.
void SettleBottom(Printer& p) {
  if (!p.sheet.continuous) {
    const std::int64_t limit = std::min(p.form_top + p.form_length - p.skip, p.sheet_top + p.sheet.height);
    if (p.pos >= limit) NewSheet(p);
    return;
  }
  if (p.pos >= p.form_top + p.form_length) {  // whole forms passed
    p.form_top += (p.pos - p.form_top) / p.form_length * p.form_length;
  }
  if (p.skip > 0 && p.pos >= p.form_top + p.form_length - p.skip) {  // inside the skip
    p.form_top += p.form_length;
    p.pos = p.form_top;
  }
}

void Advance(Printer& p, std::int64_t distance) {
  p.pos += distance;
  SettleBottom(p);
}

void Reverse(Printer& p, std::int64_t distance) { p.pos = std::max(p.pos - distance, p.form_top); }

void EndLine(Printer& p) {
  p.x = p.left_margin;
  p.double_width_line = false;
}

void LineFeed(Printer& p) {
  EndLine(p);
  Advance(p, p.line_spacing);
}

void FormFeed(Printer& p) {
  EndLine(p);
  if (!p.sheet.continuous) {
    NewSheet(p);
    return;
  }
  p.pos = p.form_top + p.form_length;
  p.form_top = p.pos;
}

void VerticalTab(Printer& p) {
  if (p.vertical_tabs.empty()) {
    LineFeed(p);
    return;
  }
  for (const std::int64_t stop : p.vertical_tabs) {
    if (p.form_top + stop > p.pos) {
      EndLine(p);
      Advance(p, p.form_top + stop - p.pos);
      return;
    }
  }
  FormFeed(p);
}

// ---------------------------------------------------------------- horizontal

// A character cell without double width: what margins and tabs count in.
std::int64_t CellWidth(const Printer& p) {
  if (p.pitch == 15) return kInch / 15;
  if (p.condensed) return p.pitch == 12 ? kInch / 20 : kInch * 7 / 120;  // 20 and 17.14 cpi
  return kInch / p.pitch;
}

void DefaultTabs(Printer& p) {
  p.tab_stops.clear();
  for (std::size_t k = 1; k <= kMaxTabStops; ++k) p.tab_stops.push_back(std::int64_t(k) * kDefaultTabChars * kInch / 10);
}

void Tab(Printer& p) {
  for (const std::int64_t stop : p.tab_stops) {
    const std::int64_t target = p.left_margin + stop;
    if (target > p.x) {
      if (target <= p.right_margin) p.x = target;
      return;
    }
  }
}

void Reset(Printer& p) {
  p.line_spacing = kSixthInch;
  p.pitch = 10;
  p.condensed = p.double_width = p.double_width_line = false;
  p.left_margin = 0;
  p.right_margin = p.sheet.width;
  p.x = 0;
  DefaultTabs(p);
  p.vertical_tabs.clear();
  p.graphics_modes = {0, 1, 2, 3};
  p.skip = 0;
  p.form_length = p.sheet.height;
  p.form_top = p.pos;
}

// ---------------------------------------------------------------- printing

// A simple rendering of the character: the 8 x 14 cell of the text font,
// one dot a font pixel (four on 24 pins), 1/90 inch a row.
void PrintCharacter(Printer& p, std::uint8_t code) {
  const std::int64_t width = CharacterWidth(p);
  if (p.x + width > p.right_margin && p.x > p.left_margin) LineFeed(p);
  const auto& glyph = escp::kTextFont[code];
  const int split = Is24(p) ? 2 : 1;
  const int across = split * (width > CellWidth(p) ? 2 : 1);  // double width: twice the dots
  const std::int64_t row_pitch = kInch / 90 / split;
  for (int row = 0; row < escp::kGlyphRows; ++row) {
    for (int column = 0; column < 8; ++column) {
      if ((glyph[std::size_t(row)] & (0x80 >> column)) == 0) continue;
      for (int j = 0; j < split; ++j) {
        for (int k = 0; k < across; ++k) {
          PutDot(p, p.x + (column * across + k) * width / (8 * across), p.pos + (row * split + j) * row_pitch);
        }
      }
    }
  }
  p.x += width;
}

// The pins of one column, top pin in bit 23.
std::uint32_t ColumnPins(std::span<const std::uint8_t> column) {
  if (column.size() == 3) return std::uint32_t(column[0]) << 16 | std::uint32_t(column[1]) << 8 | column[2];
  if (column.size() == 2) return std::uint32_t(column[0]) << 16 | std::uint32_t(column[1] & 0x80) << 8;
  return std::uint32_t(column[0]) << 16;
}

// Strikes the columns of a bit image from the head on. Columns past the
// right margin are not printed; the head stops there.
void PrintImage(Printer& p, const GraphicsMode& mode, std::span<const std::uint8_t> data, int bytes_per_column) {
  const std::int64_t columns = std::int64_t(data.size()) / bytes_per_column;
  const bool thin_out = mode.dense && p.setup.adjacent_dot_rule;
  std::uint32_t fired_before = 0;
  for (std::int64_t c = 0; c < columns; ++c) {
    const std::int64_t x = p.x + c * mode.column_width;
    if (x >= p.right_margin) break;
    std::uint32_t pins = ColumnPins(data.subspan(std::size_t(c * bytes_per_column), std::size_t(bytes_per_column)));
    if (thin_out) pins &= ~fired_before;
    fired_before = pins;
    while (pins != 0) {
      const int pin = std::countl_zero(pins) - 8;  // 0 = top pin
      pins &= ~(std::uint32_t(1) << (23 - pin));
      PutDot(p, x, p.pos + pin * mode.pin_pitch);
    }
  }
  p.x = std::min(p.x + columns * mode.column_width, std::max(p.x, p.right_margin));
}

// ---------------------------------------------------------------- commands

void Control(Printer& p, std::uint8_t code) {
  switch (code) {
    case 8:  // BS
      p.x = std::max(p.left_margin, p.x - CharacterWidth(p));
      break;
    case 9: Tab(p); break;
    case 10: LineFeed(p); break;
    case 11: VerticalTab(p); break;
    case 12: FormFeed(p); break;
    case 13: p.x = p.left_margin; break;
    case 14: p.double_width_line = true; break;   // SO
    case 15: p.condensed = true; break;           // SI
    case 18: p.condensed = false; break;          // DC2
    case 20: p.double_width_line = false; break;  // DC4
    default: break;                               // NUL, BEL, DC1, DC3, CAN and the rest
  }
}

// Offset of the NUL that ends a list starting at `from`, or 0 when the
// bytes end first.
std::size_t ListEnd(std::span<const std::uint8_t> s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == 0) return i;
  }
  return 0;
}

// ESC D n1 ... nk NUL: tab stops in character cells; ESC D NUL clears them.
void SetTabs(Printer& p, std::span<const std::uint8_t> list) {
  p.tab_stops.clear();
  for (const std::uint8_t n : list) {
    const std::int64_t stop = n * CellWidth(p);
    if (p.tab_stops.size() < kMaxTabStops && (p.tab_stops.empty() || stop > p.tab_stops.back())) p.tab_stops.push_back(stop);
  }
}

void SetVerticalTabs(Printer& p, std::span<const std::uint8_t> list) {
  p.vertical_tabs.clear();
  for (const std::uint8_t n : list) {
    const std::int64_t stop = n * p.line_spacing;
    if (p.vertical_tabs.size() < kMaxVerticalTabs && (p.vertical_tabs.empty() || stop > p.vertical_tabs.back()))
      p.vertical_tabs.push_back(stop);
  }
}

void SetPageLength(Printer& p, std::int64_t length) {
  if (length <= 0) return;
  p.form_length = length;
  p.form_top = p.pos;  // the current line becomes the top of form
  p.skip = 0;
}

// Length of ESC & 0 n m with its character patterns: 12 bytes a character
// on 9 pins; on 24 pins three bytes a column after the three attribute
// bytes a0 a1 a2, a1 being the number of columns.
std::size_t UserCharactersLength(const Printer& p, std::span<const std::uint8_t> s) {
  if (s.size() < 5) return kIncomplete;
  const int first = s[3], last = s[4];
  const int count = last >= first ? last - first + 1 : 0;
  if (!Is24(p)) {
    const std::size_t total = 5 + std::size_t(count) * 12;
    return s.size() >= total ? total : kIncomplete;
  }
  std::size_t at = 5;
  for (int i = 0; i < count; ++i) {
    if (s.size() < at + 3) return kIncomplete;
    at += 3 + 3 * std::size_t(s[at + 1]);
  }
  return s.size() >= at ? at : kIncomplete;
}

// Length of ESC . c v h m nL nH (raster graphics): m rows of nL + 256 nH dots,
// plain (c = 0) or run-length coded (c = 1).
std::size_t RasterLength(std::span<const std::uint8_t> s) {
  if (s.size() < 8) return kIncomplete;
  const std::size_t raw = std::size_t(s[5]) * ((std::size_t(Word(s[6], s[7])) + 7) / 8);
  if (s[2] == 0) return s.size() >= 8 + raw ? 8 + raw : kIncomplete;
  if (s[2] != 1) return 8;
  std::size_t at = 8, decoded = 0;
  while (decoded < raw) {
    if (s.size() <= at) return kIncomplete;
    const std::uint8_t counter = s[at];
    const std::size_t run = counter < 128 ? std::size_t(counter) + 1 : 257 - std::size_t(counter);
    at += counter < 128 ? 1 + run : 2;
    decoded += run;
  }
  return s.size() >= at ? at : kIncomplete;
}

// ESC K, L, Y, Z, ESC * m and ESC ^ m: the bit images.
std::size_t BitImage(Printer& p, std::span<const std::uint8_t> s, int m, std::size_t header, bool nine_pin_image) {
  if (s.size() < header) return kIncomplete;
  const std::int64_t columns = Word(s[header - 2], s[header - 1]);
  std::optional<GraphicsMode> mode;
  int bytes_per_column = 0;
  if (nine_pin_image) {  // ESC ^: two bytes a column, the ninth pin in bit 7 of the second
    bytes_per_column = 2;
    if (!Is24(p) && (m == 0 || m == 1)) mode = GraphicsMode{m == 0 ? kInch / 60 : kInch / 120, 2, kInch / 72, false};
  } else {
    mode = ModeFor(p.setup.model, m);
    bytes_per_column = mode ? mode->bytes_per_column : BytesPerColumnOf(m);
  }
  const std::size_t total = header + std::size_t(columns) * std::size_t(bytes_per_column);
  if (s.size() < total) return kIncomplete;
  if (mode) PrintImage(p, *mode, s.subspan(header, total - header), bytes_per_column);
  return total;
}

void MasterSelect(Printer& p, std::uint8_t n) {
  p.pitch = (n & 1) != 0 ? 12 : 10;
  p.condensed = (n & 4) != 0;
  p.double_width = (n & 32) != 0;
}

// One ESC command at the start of s; returns the bytes it takes, or
// kIncomplete when s ends inside it.
std::size_t Escape(Printer& p, std::span<const std::uint8_t> s) {
  if (s.size() < 2) return kIncomplete;
  const std::uint8_t command = s[1];
  auto arguments = [&](std::size_t n) { return s.size() >= 2 + n; };

  switch (command) {
    // ---- bit images
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': {
      const std::size_t which = command == 'K' ? 0 : command == 'L' ? 1 : command == 'Y' ? 2 : 3;
      return BitImage(p, s, p.graphics_modes[which], 4, false);
    }
    case '*':
      if (!arguments(1)) return kIncomplete;
      return BitImage(p, s, s[2], 5, false);
    case '^':
      if (!arguments(1)) return kIncomplete;
      return BitImage(p, s, s[2], 5, true);

    // ---- lists ended by NUL
    case 'D': {
      const std::size_t end = ListEnd(s, 2);
      if (end == 0) return kIncomplete;
      SetTabs(p, s.subspan(2, end - 2));
      return end + 1;
    }
    case 'B': {
      const std::size_t end = ListEnd(s, 2);
      if (end == 0) return kIncomplete;
      SetVerticalTabs(p, s.subspan(2, end - 2));
      return end + 1;
    }
    case 'b': {  // vertical tabs of a channel: taken, not used
      if (!arguments(1)) return kIncomplete;
      const std::size_t end = ListEnd(s, 3);
      return end == 0 ? kIncomplete : end + 1;
    }

    // ---- variable length
    case 'C':
      if (!arguments(1)) return kIncomplete;
      if (s[2] != 0) {
        SetPageLength(p, s[2] * p.line_spacing);
        return 3;
      }
      if (!arguments(2)) return kIncomplete;
      SetPageLength(p, s[3] * kInch);
      return 4;
    case '&': return UserCharactersLength(p, s);
    case '(':  // extended commands: ESC ( c nL nH and nL + 256 nH bytes
      if (!arguments(3)) return kIncomplete;
      return arguments(3 + std::size_t(Word(s[3], s[4]))) ? 5 + std::size_t(Word(s[3], s[4])) : kIncomplete;
    case '.': return RasterLength(s);

    // ---- no argument
    case '@': Reset(p); return 2;
    case 'O': p.skip = 0; return 2;
    case 'P': p.pitch = 10; return 2;
    case 'M': p.pitch = 12; return 2;
    case 'g': p.pitch = 15; return 2;
    case '0': p.line_spacing = kInch / 8; return 2;
    case '1':
      if (!Is24(p)) p.line_spacing = kInch * 7 / 72;
      return 2;
    case '2': p.line_spacing = kSixthInch; return 2;
    case 14: p.double_width_line = true; return 2;  // ESC SO
    case 15: p.condensed = true; return 2;          // ESC SI
    case '#': case '4': case '5': case '6': case '7': case '8': case '9': case '<': case '=': case '>':
    case 'E': case 'F': case 'G': case 'H': case 'T':
      return 2;  // character styles and switches that move nothing

    default: break;
  }

  // ---- one argument
  switch (command) {
    case '3': case 'A': case '+': case 'J': case 'j': case 'N': case 'Q': case 'l': case 'W': case '!':
    case ' ': case '-': case '/': case '%': case 'I': case 'R': case 'S': case 'U': case 'a': case 'h':
    case 'i': case 'k': case 'm': case 'p': case 'q': case 'r': case 's': case 't': case 'w': case 'x':
    case 25: {
      if (!arguments(1)) return kIncomplete;
      const std::uint8_t n = s[2];
      switch (command) {
        case '3': p.line_spacing = n * FineFeedUnit(p); break;
        case 'A': p.line_spacing = n * CoarseFeedUnit(p); break;
        case '+':
          if (Is24(p)) p.line_spacing = n * (kInch / 360);
          break;
        case 'J': Advance(p, n * FineFeedUnit(p)); break;
        case 'j': Reverse(p, n * FineFeedUnit(p)); break;
        case 'N':
          if (n >= 1 && n * p.line_spacing < p.form_length) p.skip = n * p.line_spacing;
          break;
        case 'Q':
          if (n * CellWidth(p) > p.left_margin) p.right_margin = n * CellWidth(p);
          break;
        case 'l':
          if (n * CellWidth(p) < p.right_margin) {
            p.left_margin = n * CellWidth(p);
            p.x = std::max(p.x, p.left_margin);
          }
          break;
        case 'W': p.double_width = n == 1 || n == '1'; break;
        case '!': MasterSelect(p, n); break;
        default: break;
      }
      return 3;
    }
    default: break;
  }

  // ---- two and three arguments
  switch (command) {
    case '$': case '\\': case '?': case 'e': case 'f': case 'c': {
      if (!arguments(2)) return kIncomplete;
      if (command == '$') {
        const std::int64_t target = p.left_margin + Word(s[2], s[3]) * (kInch / 60);
        if (target <= p.right_margin) p.x = target;
      } else if (command == '\\') {
        const std::int64_t target = p.x + std::int16_t(Word(s[2], s[3])) * RelativeMoveUnit(p);
        if (target >= p.left_margin && target <= p.right_margin) p.x = target;
      } else if (command == '?') {
        const std::string_view letters = "KLYZ";
        const std::size_t which = letters.find(char(s[2]));
        if (which != std::string_view::npos) p.graphics_modes[which] = s[3];
      } else if (command == 'f') {
        if (s[2] == 0) p.x += s[3] * CharacterWidth(p);
        if (s[2] == 1) {
          for (int i = 0; i < s[3]; ++i) LineFeed(p);
        }
      }
      return 4;
    }
    case ':':
    case 'X':
      return arguments(3) ? 5 : kIncomplete;
    default:
      return 2;  // unknown: the command letter alone
  }
}

std::size_t Step(Printer& p, std::span<const std::uint8_t> s) {
  const std::uint8_t code = s[0];
  if (code == kEsc) return Escape(p, s);
  if (code < 32 || code == 127) {
    Control(p, code);
  } else {
    PrintCharacter(p, code);
  }
  return 1;
}

// Interprets whole commands; returns how many bytes they took.
std::size_t Run(Printer& p, std::span<const std::uint8_t> s) {
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t used = Step(p, s.subspan(at));
    if (used == kIncomplete) break;
    at += used;
  }
  return at;
}

}  // namespace

Setup DefaultSetup(Model model, Paper paper) { return Setup{model, paper, model == Model::Pins24}; }

Model ModelForPrinterType(std::string_view printer_type) {
  return printer_type == "LQ" ? Model::Pins24 : Model::Pins9;
}

SheetSize SheetOf(Paper paper) {
  switch (paper) {
    case Paper::Letter: return SheetSize{kUnitsPerInch * 17 / 2, kUnitsPerInch * 11, false};
    case Paper::Fanfold12: return SheetSize{kUnitsPerInch * 17 / 2, kUnitsPerInch * 12, true};
    case Paper::A4: break;
  }
  // 210 x 297 mm, to the nearest unit.
  return SheetSize{(210 * kUnitsPerInch * 10 + 127) / 254, (297 * kUnitsPerInch * 10 + 127) / 254, false};
}

int DotDiameter(Model model) {
  // 0.20 mm and 0.33 mm (1 unit = 0.01176 mm). A 9-pin band struck twice
  // 1/216 inch apart, 1/120 inch a column, then closes up without pinholes.
  return model == Model::Pins24 ? 17 : 28;
}

std::int64_t CharacterWidth(const Printer& printer) {
  return CellWidth(printer) * (printer.double_width || printer.double_width_line ? 2 : 1);
}

Printer PowerOn(const Setup& setup) {
  Printer p;
  p.setup = setup;
  p.sheet = SheetOf(setup.paper);
  Reset(p);
  return p;
}

void Feed(Printer& printer, std::span<const std::uint8_t> bytes) {
  if (printer.pending.empty()) {
    const std::size_t used = Run(printer, bytes);
    printer.pending.assign(bytes.begin() + std::ptrdiff_t(used), bytes.end());
    return;
  }
  std::vector<std::uint8_t> buffer;
  buffer.swap(printer.pending);
  buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  const std::size_t used = Run(printer, buffer);
  if (used == 0) {
    buffer.swap(printer.pending);
  } else {
    printer.pending.assign(buffer.begin() + std::ptrdiff_t(used), buffer.end());
  }
}

Printout Finish(Printer printer) {
  Printout out;
  out.setup = printer.setup;
  out.sheet = printer.sheet;
  out.dot_diameter = DotDiameter(printer.setup.model);
  out.pages = std::move(printer.pages);
  return out;
}

std::vector<Page> TakeFinishedPages(Printer& printer) {
  // Single sheets: every sheet before the one in the printer. Continuous
  // paper: the head never goes back above the top of the form.
  const std::int64_t top = printer.sheet.continuous ? printer.form_top : printer.sheet_top;
  const std::int64_t finished = top / printer.sheet.height - printer.pages_taken;
  const std::size_t n = std::size_t(std::clamp<std::int64_t>(finished, 0, std::int64_t(printer.pages.size())));
  std::vector<Page> taken(std::make_move_iterator(printer.pages.begin()),
                          std::make_move_iterator(printer.pages.begin() + std::ptrdiff_t(n)));
  printer.pages.erase(printer.pages.begin(), printer.pages.begin() + std::ptrdiff_t(n));
  printer.pages_taken += std::int64_t(n);
  return taken;
}

Printout Interpret(std::span<const std::uint8_t> bytes, const Setup& setup) {
  Printer printer = PowerOn(setup);
  Feed(printer, bytes);
  return Finish(std::move(printer));
}

}  // namespace escp
