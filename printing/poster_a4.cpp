// SPDX-License-Identifier: GPL-3.0-or-later
// "Poster DIN A4" for 9-pin printers: the card upright on an A4 sheet, each
// screen pixel 3 printer columns wide and 2 pin rows high, every band of 4
// pixel rows struck twice, the second strike 1/216 inch lower to close the
// gaps between the dot rows.
#include <array>
#include <vector>

#include "printing/printing.hpp"
#include "screen/screen_page.hpp"

namespace printing {

namespace {

constexpr int kBandRows = 4;
constexpr int kColumnsPerPixel = 3;        // printer columns per pixel column
constexpr int kLeadInColumns = 60; // half an inch at 120 columns per inch
constexpr int kCardColumns = screen::kCardWidth;  // 280
constexpr int kLineColumns = kLeadInColumns + kColumnsPerPixel * kCardColumns;         // 900

// Pin pairs, top pins first: each pixel row of a band fires two pins.
constexpr std::array<std::uint8_t, kBandRows> kPinPair{192, 48, 12, 3};

// ESC "L": 8-pin bit image at 120 columns per inch, column count low, high.
constexpr std::array<std::uint8_t, 4> kBitImage{27, 'L', kLineColumns % 256, kLineColumns / 256};
constexpr std::array<std::uint8_t, 3> kFirstStrikeSpacing{27, '3', 1};    // 1/216 inch
constexpr std::array<std::uint8_t, 3> kSecondStrikeSpacing{27, '3', 23};  // 23/216 inch
constexpr std::array<std::uint8_t, 3> kPageEnd{12, 13, 10};               // FF CR LF

constexpr std::size_t kColumnsAt = kBitImage.size() + kLeadInColumns;
constexpr std::size_t kPieceBytes = kBitImage.size() + kLineColumns + 2;  // 906

// The graphics line of the band whose top row is top, with its command in
// front and CR LF behind; the command and lead-in bytes are already there.
void BuildLine(int top, std::vector<std::uint8_t>& piece) {
  std::size_t at = kColumnsAt;
  for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) {
    std::uint8_t column = 0;
    for (int r = 0; r < kBandRows; ++r) {
      // Without a branch: ink on a card is as good as random to a predictor.
      const bool ink = screen::ReadPixel(x, top + r) == 1;
      column |= std::uint8_t(kPinPair[std::size_t(r)] * ink);
    }
    for (int s = 0; s < kColumnsPerPixel; ++s) piece[at++] = column;
  }
}

}  // namespace

void PrintPosterA4(const std::string& margin) {
  StartPrintRun(platform::PrinterPins::Nine);
  std::vector<std::uint8_t> line(kPieceBytes, 0);
  std::copy(kBitImage.begin(), kBitImage.end(), line.begin());
  line[kPieceBytes - 2] = 13;
  line[kPieceBytes - 1] = 10;
  for (int top = screen::kCardArea.y1; top + kBandRows - 1 <= screen::kCardArea.y2; top += kBandRows) {
    BuildLine(top, line);
    SendPiece(kFirstStrikeSpacing);
    SendText(margin);
    SendPiece(line);
    SendPiece(kSecondStrikeSpacing);
    SendText(margin);
    SendPiece(line);
  }
  SendPiece(kPageEnd);
  FinishPrintRun();
}

}  // namespace printing
