// Address labelling of a loaded postcard: the sender's and the recipient's
// address, typed in the work area and drawn onto the card in the system
// font, turned a quarter turn so that they read along the postcard's
// landscape side.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cards/cards.hpp"
#include "platform/platform.hpp"
#include "screen/line_input.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"

namespace cards {

namespace {

// One line of an address block: where its prompt stands and where its
// answer is drawn.
struct TurnedLine {
  const char* prompt;
  int prompt_row;
  int line_x;
  int start_y;
  int extra_step;  // blank rows after each character
};

constexpr int kPromptColumn = 38;
constexpr int kTitleRow = 5;
constexpr int kQuestionRow = 22;
// "Möchten" with the code page's o umlaut.
constexpr char kQuestion[] = "M\x94" "chten Sie die Karte beschriften? (j/n)";

constexpr std::array<TurnedLine, 7> kSenderLines = {{
    {"Tel.Vorwahl:", 7, 20, 320, 0},
    {"Tel. Nr.   :", 9, 20, 250, 0},
    {"Zeile 1:", 11, 46, 340, 0},
    {"Zeile 2:", 13, 69, 340, 0},
    {"Zeile 3:", 15, 92, 340, 0},
    {"PLZ    :", 17, 115, 340, 2},
    {"Ort    :", 19, 115, 296, 0},
}};

constexpr std::array<TurnedLine, 5> kRecipientLines = {{
    {"Zeile 1:", 7, 146, 161, 0},
    {"Zeile 2:", 9, 169, 161, 0},
    {"Zeile 3:", 11, 192, 161, 0},
    {"PLZ    :", 13, 242, 161, 2},
    {"Ort    :", 15, 242, 117, 0},
}};

// Asks every line of the block, then draws all answers at once.
void LabelBlock(const char* title, std::span<const TurnedLine> lines) {
  screen::PrintAt(kTitleRow, kPromptColumn, title);
  std::vector<std::string> answers;
  for (const TurnedLine& line : lines) {
    screen::Locate(line.prompt_row, kPromptColumn);
    answers.push_back(screen::TextAnswer(screen::LineInput(line.prompt)));
  }
  platform::OpenFile(screen::ConfigEntry(screen::kFontPath) + kSystemFont, platform::FileMode::Binary);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawTurnedText(answers[i], lines[i].line_x, lines[i].start_y, lines[i].extra_step);
  }
  platform::CloseFile();
}

// Reads the record of a character into the scratch cell. The rows present
// in the font stand in the cell even when the record is cut short.
void LoadScratchCell(unsigned char code) {
  const std::int64_t offset = std::int64_t(kSystemGlyphRows) * code;
  for (;;) {
    const std::int64_t present = std::clamp<std::int64_t>(platform::FileSize() - offset, 0, kSystemGlyphRows);
    std::array<std::uint8_t, kSystemGlyphRows> record{};
    platform::ReadBytesAt(offset, std::span<std::uint8_t>(record.data(), std::size_t(present)));
    auto& page = platform::Page();
    int address = screen::PixelAddress(kScratchX, kScratchY);
    for (std::int64_t r = 0; r < present; ++r, address = screen::LineStep(address)) {
      page[std::size_t(address)] = record[std::size_t(r)];
    }
    if (present == kSystemGlyphRows) return;
    platform::Raise(platform::ErrorCode::PastEnd);
  }
}

}  // namespace

void DrawTurnedText(const std::string& answer, int line_x, int start_y, int extra_step) {
  int y = start_y;
  for (const char ch : answer) {
    LoadScratchCell(static_cast<unsigned char>(ch));
    for (int c = 0; c < 8; ++c) {
      for (int r = 0; r < kSystemGlyphRows; ++r) {
        if (screen::ReadPixel(kScratchX + c, kScratchY + r) == 1) screen::SetPixel(line_x + r, y, 1);
      }
      y = std::max(y - 1, kTurnedTopRow);
    }
    y -= extra_step;
  }
}

void LabelCard() {
  screen::Locate(kQuestionRow, kPromptColumn);
  platform::Beep();
  screen::Print(kQuestion);
  const platform::KeyPress key = platform::WaitKey();
  if (key != "j" && key != "J") return;
  screen::ClearWorkArea();
  LabelBlock("ABSENDER", kSenderLines);
  screen::ClearWorkArea();
  LabelBlock("ANSCHRIFT", kRecipientLines);
  screen::ClearWorkArea();
}

}  // namespace cards
