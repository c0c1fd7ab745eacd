// The ESC/P printer model: a 9-pin (FX class) or 24-pin (LQ class) dot-matrix
// printer that takes the bytes of a print run and lays their dots on paper.
//
// Every position is a whole number of 1/2160 inch. That unit divides every
// step either printer makes (1/60, 1/72, 1/90, 1/120, 1/180, 1/216, 1/240,
// 1/360 inch, and the character widths at 10, 12, 15 and 17.14 characters
// per inch), so no sum of steps ever drifts: 66 line feeds of 1/6 inch are
// exactly 11 inches.
//
// The model is pure: bytes in, dots out. It never touches a file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace escp {

constexpr int kUnitsPerInch = 2160;

enum class Model { Pins9, Pins24 };
enum class Paper { A4, Letter, Fanfold12 };

struct Setup {
  Model model = Model::Pins9;
  Paper paper = Paper::A4;
  // Many printers cannot fire a pin in two neighbouring columns of their
  // densest modes (ESC * 40 on 24 pins; ESC Y, ESC Z and ESC * 2, 3 on
  // either): with the rule on, such a dot is left out.
  bool adjacent_dot_rule = false;
};

// The setup a printer of that model has out of the box: the adjacent dot
// rule is on for 24 pins, off for 9.
Setup DefaultSetup(Model model, Paper paper = Paper::A4);
// "LQ" (exactly) is the 24-pin printer; every other printer type is 9-pin.
Model ModelForPrinterType(std::string_view printer_type);

struct SheetSize {
  int width;         // units
  int height;        // units
  bool continuous;   // fanfold: the sheets hang together
};
SheetSize SheetOf(Paper paper);
// The diameter of one dot on paper, in units: about 0.33 mm for 9 pins, 0.2 mm for 24.
int DotDiameter(Model model);

// The centre of one dot, in units from the top left corner of its sheet.
// No sheet is more than 12 inches (25,920 units) wide or high, so each
// takes 16 bits: a dense sheet holds millions of dots.
struct Dot {
  std::uint16_t x;
  std::uint16_t y;
};
static_assert(12 * kUnitsPerInch <= 0xFFFF);

struct Page {
  std::vector<Dot> dots;  // in the order the head struck them
};

struct Printout {
  Setup setup;
  SheetSize sheet{};
  int dot_diameter = 0;
  // Up to the last sheet that took ink; an empty list when nothing was
  // printed. A blank sheet between printed ones stays, as it would come out
  // of the printer.
  std::vector<Page> pages;
};

// Everything the printer holds between two bytes. Vertical positions run
// down the paper from the top of the first sheet: sheet k begins at
// k * sheet.height, so a fanfold page break is just a multiple of it.
struct Printer {
  Setup setup;
  SheetSize sheet{};
  std::int64_t x = 0;             // the head, from the left edge of the paper
  std::int64_t pos = 0;           // the head, down the paper
  std::int64_t sheet_top = 0;     // top of the sheet in the printer
  std::int64_t form_top = 0;      // the top-of-form position (ESC C, ESC @)
  std::int64_t form_length = 0;   // page length (ESC C)
  std::int64_t skip = 0;          // skip over the perforation (ESC N); 0 = none
  std::int64_t line_spacing = 0;  // ESC 0, 1, 2, 3, A, +
  std::int64_t left_margin = 0;   // ESC l
  std::int64_t right_margin = 0;  // ESC Q
  int pitch = 10;                 // characters per inch: ESC P, M, g
  bool condensed = false;         // SI, ESC SI, ESC !
  bool double_width = false;      // ESC W, ESC !
  bool double_width_line = false; // SO, ESC SO: until the end of the line
  std::array<std::uint8_t, 4> graphics_modes{};  // ESC K, L, Y, Z (ESC ?)
  std::vector<std::int64_t> tab_stops;            // from the left margin
  std::vector<std::int64_t> vertical_tabs;        // from the top of form
  std::vector<std::uint8_t> pending;  // a command cut by the end of a piece
  std::vector<Page> pages;            // from sheet pages_taken on
  std::int64_t pages_taken = 0;       // sheets handed out by TakeFinishedPages
};

Printer PowerOn(const Setup& setup);
// Feeds the next bytes of the stream. A command split between two pieces is
// completed by the next piece; the model never reads beyond the bytes given.
void Feed(Printer& printer, std::span<const std::uint8_t> bytes);
// Ends the stream: a command still incomplete is dropped, as a printer that
// never receives the rest of it prints nothing of it.
// The printout holds the sheets not yet taken.
Printout Finish(Printer printer);
// Takes out the sheets that no later byte can put ink on any more, in
// order, blank ones between printed ones included: a long run goes on to
// be drawn sheet by sheet while the printer holds only the sheet it is on.
// Those Finish returns follow them.
std::vector<Page> TakeFinishedPages(Printer& printer);
Printout Interpret(std::span<const std::uint8_t> bytes, const Setup& setup);

// Width of one character at the current pitch, in units.
std::int64_t CharacterWidth(const Printer& printer);

}  // namespace escp
