// F5: the card on the page stored as a card file on the card disk, in the
// layout F4 reads back.
#include <array>
#include <cctype>
#include <span>
#include <string_view>

#include "cards/cards.hpp"
#include "screen/shape_file.hpp"
#include "platform/platform.hpp"
#include "screen/file_names.hpp"
#include "screen/line_input.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace cards {

namespace {

constexpr int kPromptColumn = 38;
constexpr int kTitleRow = 5;
constexpr int kNameRow = 7;
constexpr int kQuestionRow = 9;
constexpr int kNoticeRow = 22;
constexpr int kNoticeColumn = 48;

constexpr char kTitle[] = "KARTE SPEICHERN";
constexpr char kNamePrompt[] = "Name der Karte";
// The hint under the name: what makes a postcard.
constexpr int kHintRow = 12;
constexpr char kHint1[] = "P- vorn im Namen (P-OSTERN): Postkarte,";
constexpr char kHint2[] = "nach F4 Laden Anschriften eintragen";
constexpr char kOverwriteQuestion[] = "Karte ueberschreiben ? (j/n)";
// Notices are as wide as the error messages that share their place.
constexpr char kBadName[] = "  Name nicht erlaubt !  ";
constexpr char kSaved[] = "  Karte gespeichert !   ";
constexpr char kCardDiskFull[] = "Ablage voll: 35 Karten !";
// Why a name is refused, on the row under the notice.
constexpr int kReasonRow = 23;
constexpr int kReasonColumn = 34;
// The notice of a saved card stays this long, or until a key is pressed.
constexpr double kSavedSeconds = 2;
constexpr double kSavedPoll = 0.05;

// The card list of F4 shows at most this many cards: a new card beyond
// them could never be loaded.
constexpr int kMaxCards = 35;
constexpr char kCardPattern[] = "*.eps";

using screen::UpperCase;

// The image of page columns 0 to 287, rows 2 to 345 as a card file: the
// block goes to the BlockBuffer and its rows, without the block header,
// become the file's data.
void WriteCardFile(const std::string& dos_name) {
  auto& buffer = screen::Shared().BlockBuffer;
  screen::GetBlock(kCardImageLeft, kCardImageTop, kCardImageLeft + kCardImageWidth - 1,
                   kCardImageTop + kCardImageHeight - 1, buffer);
  screen::SaveShapeFile(dos_name, std::span<const std::uint8_t>(buffer.data() + kBlockHeaderBytes,
                                                                   std::size_t(kCardImageBytes)));
}

}  // namespace

namespace {

// Until a key is pressed (it stays for the menu) or the time is up.
void HoldNotice(double seconds) {
  const double end = platform::Now() + seconds;
  while (!platform::KeyWaiting() && platform::Now() < end) platform::Pause(kSavedPoll);
}

}  // namespace

bool IsCardName(const std::string& typed) { return screen::BaseNameProblem(typed) == nullptr; }

void SaveCard() {
  for (;;) {
    screen::ShowStatus(screen::StatusCardName);
    screen::ClearWorkArea();
    screen::PrintAt(kTitleRow, kPromptColumn, kTitle);
    screen::PrintAt(kHintRow, kPromptColumn, kHint1);
    screen::PrintAt(kHintRow + 1, kPromptColumn, kHint2);
    screen::Locate(kNameRow, kPromptColumn);
    const std::string name = UpperCase(screen::TextAnswer(screen::LineInput(kNamePrompt)));
    if (name.empty()) return;
    if (const char* problem = screen::BaseNameProblem(name)) {
      screen::PrintAt(kNoticeRow, kNoticeColumn, kBadName);
      screen::PrintAt(kReasonRow, kReasonColumn, problem);
      platform::Beep();
      platform::Pause(2);
      continue;
    }
    screen::ErrorHint() = kCardFileHint;
    const std::string path = screen::ConfigEntry(screen::kCardPath);
    platform::OpenFile(path + kCardMarker, platform::FileMode::Input);
    platform::CloseFile();
    const std::string file = path + name + kCardExtension;
    if (platform::FileExists(file)) {
      screen::ShowStatus(screen::StatusYesNo);
      screen::Locate(kQuestionRow, kPromptColumn);
      platform::Beep();
      screen::Print(kOverwriteQuestion);
      if (!screen::IsYes(screen::WaitAnswer(kQuestionRow, kPromptColumn, kOverwriteQuestion))) continue;
    } else if (platform::CountListable(path, kCardPattern) >= kMaxCards) {
      // Overwriting a card is still allowed.
      screen::PrintAt(kNoticeRow, kNoticeColumn, kCardDiskFull);
      platform::Beep();
      platform::Pause(1);
      continue;
    }
    WriteCardFile(file);
    screen::PrintAt(kNoticeRow, kNoticeColumn, kSaved);
    HoldNotice(kSavedSeconds);
    return;
  }
}

}  // namespace cards
