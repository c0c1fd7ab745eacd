// SPDX-License-Identifier: GPL-3.0-or-later
// "Midi Karte" for 24-pin printers: the card upright and small, each screen
// pixel 3 columns wide and 2 dot rows high at 360 columns per inch, every
// band of 12 pixel rows struck once; the paper stays at the picture's end.
#include <array>
#include <vector>

#include "printing/printing.hpp"
#include "screen/screen_page.hpp"

namespace printing {

namespace {

constexpr int kBandRows = 12;
constexpr int kRowsPerByte = 4;
constexpr int kBytesPerColumn = kBandRows / kRowsPerByte;  // 3: top, middle, bottom 8 pins
constexpr int kColumnsPerPixel = 3;                                // printer columns per pixel column
constexpr int kCardColumns = screen::kCardWidth;  // 280
constexpr int kLineColumns = kColumnsPerPixel * kCardColumns;                          // 840

constexpr std::array<std::uint8_t, kRowsPerByte> kPinPair{192, 48, 12, 3};

// ESC "*" 40: 24-pin bit image at 360 columns per inch, column count low, high.
constexpr std::array<std::uint8_t, 5> kBitImage{27, '*', 40, kLineColumns % 256, kLineColumns / 256};
constexpr std::array<std::uint8_t, 3> kBandSpacing{27, '3', 24};  // 24/180 inch

constexpr std::size_t kPieceBytes = kBitImage.size() + std::size_t(kLineColumns * kBytesPerColumn) + 2;  // 2527

// The graphics line of the band whose top row is top, behind its command.
// Rows below the page read as blank.
void BuildLine(int top, std::vector<std::uint8_t>& piece) {
  std::size_t at = kBitImage.size();
  for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) {
    std::array<std::uint8_t, kBytesPerColumn> column{};
    for (int r = 0; r < kBandRows; ++r) {
      // Without a branch: ink on a card is as good as random to a predictor.
      const bool ink = screen::ReadPixel(x, top + r) == 1;
      column[std::size_t(r / kRowsPerByte)] |= std::uint8_t(kPinPair[std::size_t(r % kRowsPerByte)] * ink);
    }
    for (int s = 0; s < kColumnsPerPixel; ++s) {
      for (const std::uint8_t b : column) piece[at++] = b;
    }
  }
}

}  // namespace

void PrintMidiCard(const std::string& margin) {
  StartPrintRun(platform::PrinterPins::TwentyFour);
  std::vector<std::uint8_t> line(kPieceBytes, 0);
  std::copy(kBitImage.begin(), kBitImage.end(), line.begin());
  line[kPieceBytes - 2] = 13;
  line[kPieceBytes - 1] = 10;
  for (int top = screen::kCardArea.y1; top <= screen::kCardArea.y2; top += kBandRows) {
    BuildLine(top, line);
    SendPiece(kBandSpacing);
    SendText(margin);
    SendPiece(line);
  }
  FinishPrintRun();
}

}  // namespace printing
