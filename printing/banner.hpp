// Banners ("Spruchband"): a line of text in huge letters along continuous
// fanfold paper. The line is set in one of the lettering fonts (or a
// picture takes its place), enlarged four times with smoothed edges,
// turned a quarter turn so that it runs down the paper, and scaled so
// that the letters fill the 8 inches the head reaches across: the tops of
// the letters towards the right edge, the first letter first out of the
// printer. Held with the start on the left, the banner reads left to
// right.
//
// The run: ESC "O" (no skip over the perforation), then band after band
// with its line spacing across every perforation, and one form feed at the
// end, where the paper is torn off.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/dot_grid.hpp"

namespace printing {

// A lettering font: 256 glyph records of `height` rows of `row_bytes`
// bytes (the leftmost pixel in bit 7), and each code's advance width.
struct BannerFont {
  int height = 0;
  int row_bytes = 0;
  std::vector<std::uint8_t> records;
  std::array<int, 256> widths{};
};

struct BannerOptions {
  platform::PrinterPins pins = platform::PrinterPins::Nine;
  bool frame = false;                     // a line along both edges of the paper
  std::optional<CardPicture> end_picture; // at both ends of the text
};

// Where the parts of a banner lie, in dots of its grid.
struct BannerLayout {
  DotGrid grid;
  int letters_across;  // the columns the letters fill (all but the frame)
  int first_column;    // of the letters
  int text_rows;       // the rows the text takes down the paper
  int text_row;        // where it begins
  std::vector<int> letter_rows;  // where each character of the text begins
};

// A banner ready to be drawn a band at a time: where its parts lie and what
// they are made of, but not the strip itself, so that printing a banner of
// any length takes the memory of a band.
struct BannerPlan {
  BannerLayout layout;
  int columns = 0;  // the strip: across the paper
  int rows = 0;     // and down it
  // The text set as one line in the font: the rows that hold ink, its
  // width, and the column where each character begins.
  std::string text;
  BannerFont font;
  int line_top = 0, line_height = 0, line_width = 0;
  std::vector<int> starts;
  std::optional<CardPicture> end_picture;  // smoothed
  int picture_rows = 0;
  int lead = 0;
  int frame = 0;  // columns of the frame's line at each edge
};

struct Banner {
  BannerLayout layout;
  CardPicture dots;  // the whole strip: columns across, rows down the paper
};

// The longest text a banner takes: 2,000 characters, about 56 m of paper
// in a condensed face. It is printed band by band, so memory stays the
// same whatever its length.
constexpr std::size_t kMaxBannerCharacters = 2000;

// Code page 437 text in the font. Nothing when no character of the text
// has ink in the font, or when the text is longer than
// kMaxBannerCharacters.
std::optional<BannerPlan> PlanBanner(std::string_view text, const BannerFont& font, const BannerOptions& options);
// Rows first .. first + count - 1 of the strip, plan.columns bytes each
// (1 for ink), into out.
void DrawBannerRows(const BannerPlan& plan, int first, int count, std::vector<std::uint8_t>& out);
// The whole strip at once.
std::optional<Banner> ComposeBanner(std::string_view text, const BannerFont& font, const BannerOptions& options);

// The run through the printer channel, on fanfold paper. A plan's strip is
// drawn band by band as the run is sent.
void PrintBanner(const Banner& banner);
void PrintBanner(const BannerPlan& plan);

}  // namespace printing
