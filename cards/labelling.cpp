// Address labelling of a loaded postcard: the sender's and the recipient's
// address, typed in the work area and drawn onto the card in the system
// font, turned a quarter turn so that they read along the postcard's
// landscape side. A line too long for the system font is lettered in the
// narrow font of the same height, 6 pixels a character instead of 8.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cards/cards.hpp"
#include "cards/narrow_font.hpp"
#include "platform/platform.hpp"
#include "screen/line_input.hpp"
#include "screen/pointer.hpp"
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
constexpr int kLastAnswerColumn = 79;
constexpr int kTitleRow = 5;
constexpr int kQuestionRow = 22;
constexpr int kMessageRow = 22;
constexpr int kMessageColumn = 50;
// "Zeile zu lang ! (höchstens N)", with the code page's o umlaut.
constexpr char kTooLong[] = "Zeile zu lang ! (h\x94" "chstens ";
constexpr int kTooLongRoom = kLastAnswerColumn - kMessageColumn + 1;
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

static_assert(kSenderLines.size() == std::size_t(kSenderAnswers));

constexpr std::array<TurnedLine, 5> kRecipientLines = {{
    {"Zeile 1:", 7, 146, 161, 0},
    {"Zeile 2:", 9, 169, 161, 0},
    {"Zeile 3:", 11, 192, 161, 0},
    {"PLZ    :", 13, 242, 161, 2},
    {"Ort    :", 15, 242, 117, 0},
}};

// The address side of a postcard, in page pixels: the stamp (at the top
// right when the card is turned) and the line between the message and the
// address half. No answer is drawn over them or over the card's edge.
constexpr screen::Rect kStamp{10, 11, 84, 75};
constexpr screen::Rect kDividingLine{104, 173, 274, 173};
constexpr int kGlyphColumns = 8;
constexpr int kDigitsBeforeTownMoves = 4;

// The two fonts of the lettering, by the glyph columns a character takes.
enum class LineFont { System, Narrow };

int ColumnsOf(LineFont font) { return font == LineFont::System ? kGlyphColumns : kNarrowGlyphColumns; }

bool CrossesColumns(const TurnedLine& line, const screen::Rect& r) {
  return line.line_x <= r.x2 && line.line_x + kSystemGlyphRows - 1 >= r.x1;
}

// The last row an answer that starts at start_y may not reach: the edge,
// the stamp or dividing line in its columns, or the start of the next
// answer on the same line (a town follows its postcode wherever it ends).
int StopRow(std::span<const TurnedLine> lines, std::size_t i, int start_y) {
  const TurnedLine& line = lines[i];
  int stop = kTurnedTopRow - 1;
  for (const screen::Rect& r : {kStamp, kDividingLine}) {
    if (CrossesColumns(line, r) && r.y1 < start_y) stop = std::max(stop, std::min(r.y2, start_y - 1));
  }
  if (line.extra_step == 0 && i + 1 < lines.size() && lines[i + 1].line_x == line.line_x) {
    stop = std::max(stop, lines[i + 1].start_y);
  }
  return stop;
}

// How many characters of a font fit between start_y and the stop row.
std::size_t MaxCharacters(int start_y, int stop_row, int extra_step, LineFont font) {
  const int columns = ColumnsOf(font);
  const int room = start_y - (columns - 1) - stop_row - 1;  // rows the last character may begin lower
  if (room < 0) return 0;
  return std::size_t(room / (columns + extra_step) + 1);
}

int StartRow(std::span<const TurnedLine> lines, std::size_t i, std::span<const std::string> answers);

// The font an answer is lettered in: the system font while it fits, else
// the narrow one.
LineFont FontOf(std::span<const TurnedLine> lines, std::size_t i, std::span<const std::string> answers) {
  const int start_y = StartRow(lines, i, answers);
  const std::size_t fits = MaxCharacters(start_y, StopRow(lines, i, start_y), lines[i].extra_step, LineFont::System);
  return answers[i].size() <= fits ? LineFont::System : LineFont::Narrow;
}

// Where an answer starts: a town after a postcode of more than four
// characters keeps the gap it has after four.
int StartRow(std::span<const TurnedLine> lines, std::size_t i, std::span<const std::string> answers) {
  const TurnedLine& line = lines[i];
  if (i == 0 || lines[i - 1].extra_step == 0 || lines[i - 1].line_x != line.line_x) return line.start_y;
  const int digits = int(answers[i - 1].size());
  const int step = ColumnsOf(FontOf(lines, i - 1, answers)) + lines[i - 1].extra_step;
  return line.start_y - step * std::max(0, digits - kDigitsBeforeTownMoves);
}

// How many characters answer i may hold in the narrow font (the system
// font takes fewer): the answers before it decide where it starts.
std::size_t Room(std::span<const TurnedLine> lines, std::size_t i, std::span<const std::string> answers) {
  const int start_y = StartRow(lines, i, answers);
  return MaxCharacters(start_y, StopRow(lines, i, start_y), lines[i].extra_step, LineFont::Narrow);
}

// The typed answer is taken off the screen again: the prompt's row from
// the prompt on, and the rows the echo continued on.
void ClearAnswerRows(int prompt_row) {
  const int last_row = std::min(screen::CursorRow() - 1, kMessageRow + 2);
  const std::string blanks(std::size_t(kLastAnswerColumn - kPromptColumn + 1), ' ');
  for (int row = prompt_row; row <= last_row; ++row) screen::PrintAt(row, kPromptColumn, blanks);
}

// Says the room for a second; the keys typed ahead are dropped with the
// refusal, so that they cannot run into the next lines.
void RefuseAnswer(int prompt_row, std::size_t room) {
  ClearAnswerRows(prompt_row);
  const std::string message = kTooLong + std::to_string(room) + ")";
  screen::PrintAt(kMessageRow, kMessageColumn, message);
  platform::Beep();
  platform::Pause(1);
  platform::DropTypedAhead();
  screen::PrintAt(kMessageRow, kMessageColumn, std::string(std::size_t(kTooLongRoom), ' '));
}

// Reads the record of a character into the scratch cell. The rows present
// in the font stand in the cell even when the record is cut short.
void LoadScratchCell(unsigned char code, LineFont font) {
  if (font == LineFont::Narrow) {
    auto& page = platform::Page();
    int address = screen::PixelAddress(kScratchX, kScratchY);
    for (const std::uint8_t row : kNarrowFont[code]) {
      page[std::size_t(address)] = row;
      address = screen::LineStep(address);
    }
    return;
  }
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

// Each character passes through the scratch cell; its glyph columns are
// drawn from the left one, lowest, upward.
void DrawTurned(const std::string& answer, int line_x, int start_y, int extra_step, LineFont font) {
  int y = start_y;
  for (const char ch : answer) {
    LoadScratchCell(static_cast<unsigned char>(ch), font);
    for (int c = 0; c < ColumnsOf(font); ++c) {
      for (int r = 0; r < kSystemGlyphRows; ++r) {
        if (screen::ReadPixel(kScratchX + c, kScratchY + r) == 1) screen::SetPixel(line_x + r, y, 1);
      }
      y = std::max(y - 1, kTurnedTopRow);
    }
    y -= extra_step;
  }
}

static_assert(kRecipientLines.size() == std::size_t(kRecipientAnswers));

// Draws the answers of a block, each from where its line starts.
void DrawAnswers(std::span<const TurnedLine> lines, std::span<const std::string> answers) {
  platform::OpenFile(screen::ConfigEntry(screen::kFontPath) + kSystemFont, platform::FileMode::Binary);
  for (std::size_t i = 0; i < lines.size() && i < answers.size(); ++i) {
    DrawTurned(answers[i], lines[i].line_x, StartRow(lines, i, answers), lines[i].extra_step,
               FontOf(lines, i, answers));
  }
  platform::CloseFile();
}

std::span<const TurnedLine> BlockLines(AddressBlock block) {
  if (block == AddressBlock::Sender) return kSenderLines;
  return kRecipientLines;
}

// Asks every line of the block, then draws all answers at once. An answer
// longer than its line holds even in the narrow font is refused and stands
// in the line again, to be shortened.
void LabelBlock(const char* title, std::span<const TurnedLine> lines) {
  screen::PrintAt(kTitleRow, kPromptColumn, title);
  std::vector<std::string> answers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TurnedLine& line = lines[i];
    const std::size_t most = Room(lines, i, answers);
    std::string typed;
    for (;;) {
      screen::Locate(line.prompt_row, kPromptColumn);
      typed = screen::LineInput(line.prompt, typed);
      std::string answer = screen::TextAnswer(typed);
      if (answer.size() <= most) {
        answers.push_back(std::move(answer));
        break;
      }
      RefuseAnswer(line.prompt_row, most);
    }
  }
  DrawAnswers(lines, answers);
}

}  // namespace

void DrawTurnedText(const std::string& answer, int line_x, int start_y, int extra_step) {
  DrawTurned(answer, line_x, start_y, extra_step, LineFont::System);
}

void DrawAddressBlock(AddressBlock block, std::span<const std::string> answers) {
  DrawAnswers(BlockLines(block), answers);
}

std::size_t AnswerRoom(AddressBlock block, std::span<const std::string> answers, int index) {
  return Room(BlockLines(block), std::size_t(index), answers);
}

void LabelCard() {
  screen::ShowStatus(screen::StatusYesNo);
  screen::Locate(kQuestionRow, kPromptColumn);
  platform::Beep();
  screen::Print(kQuestion);
  if (!screen::IsYes(screen::WaitAnswer(kQuestionRow, kPromptColumn, kQuestion))) return;
  screen::ShowStatus(screen::StatusTyping);
  screen::ClearWorkArea();
  LabelBlock("ABSENDER", kSenderLines);
  screen::ClearWorkArea();
  LabelBlock("ANSCHRIFT", kRecipientLines);
  screen::ClearWorkArea();
}

}  // namespace cards
