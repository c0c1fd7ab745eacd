// F11 in the print menus: the folded card. The card on the page is the
// front; the inside card is chosen from the stored cards.
#include <array>
#include <optional>

#include "platform/platform.hpp"
#include "printing/folded_card.hpp"
#include "printing/printing.hpp"
#include "screen/file_picker.hpp"
#include "screen/formats.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace printing {

namespace {

using screen::kCardImageBytes;
using screen::kShapeHeaderBytes;

// The table serves twice: ShowMenu draws it and MenuLineKeys gets it to handle pointer events. The
// key names in the texts must match the codes AskFold tests, since nothing links the two.
constexpr MenuLine kFoldMenu[] = {
    {4, 47, "Klappkarte"},
    {5, 47, "----------"},
    {8, 47, "F1 >>> A5, einmal gefaltet"},
    {9, 54, "Vorder- und Rueckseite"},
    {12, 47, "F2 >>> A6, zweimal gefaltet"},
    {13, 54, "eine Seite"},
    {17, 47, "Innenseite: Karte waehlen"},
};

constexpr MenuLine kTurnSheet[] = {
    {15, 47, "Blatt wenden, mit derselben"},
    {16, 47, "Kante zuerst wieder einlegen"},
    {18, 47, "CR > weiter     ESC > Abbruch"},
};

std::optional<Fold> AskFold() {
  screen::ClearWorkArea();
  ShowMenu(kFoldMenu);
  // Lives until the function returns by any path, so pointer input is tied to this menu only while
  // it waits.
  const screen::PointerScope pointer([](const platform::PointerEvent& event) { return MenuLineKeys(event, kFoldMenu); });
  for (;;) {
    const int code = screen::PollKey();
    if (code == screen::key::Esc) return std::nullopt;
    if (code == screen::key::F1) return Fold::A5;
    // F2, taken as the code after F1. Any other key leaves the loop polling.
    if (code == screen::key::F1 + 1) return Fold::A6;
  }
}

// The card area of a stored card file. A file without the marker is a
// general error; image bytes the file lacks are paper.
CardPicture ReadStoredCard(const std::string& dos_name) {
  // Set before the file is opened, so that the hint is already in place if opening or reading
  // fails.
  screen::ErrorHint() = screen::kCardFileHint;
  std::vector<std::uint8_t> rows;
  for (;;) {
    platform::OpenFile(dos_name, platform::FileMode::Binary);
    const std::int64_t size = platform::FileSize();
    std::array<std::uint8_t, kShapeHeaderBytes> header{};
    // A file shorter than the header is not read at all and ends in the error below.
    if (size >= kShapeHeaderBytes) platform::ReadBytesAt(0, header);
    if (size >= kShapeHeaderBytes && header[0] == screen::kShapeMarker) {
      // Low byte first: 0x10 then 0x27 gives 0x2710 = 10000 bytes.
      const std::int64_t length = header[5] | (header[6] << 8);
      // The smallest of the stated length, the bytes behind the header and kCardImageBytes. If the
      // header states 10000 and only 6000 follow, 6000 are read.
      rows.resize(std::size_t(std::clamp<std::int64_t>(std::min(length, size - kShapeHeaderBytes), 0, std::int64_t{kCardImageBytes})));
      platform::ReadBytesAt(kShapeHeaderBytes, rows);
      platform::CloseFile();
      return CardAreaOfImage(rows);
    }
    platform::CloseFile();
    platform::Raise(platform::ErrorCode::BadFileMode);
  }
}

std::optional<CardPicture> PickInsideCard() {
  screen::ClearWorkArea();
  screen::MakeListing(screen::ListKind::Cards);
  screen::ShowStatus(screen::StatusPick);
  const std::optional<int> entry = screen::Pick(screen::ListKind::Cards);
  if (!entry) return std::nullopt;
  // The card is read while the listing's names still stand; they are emptied only afterwards, all
  // but entry 0.
  CardPicture card = ReadStoredCard(screen::ChosenFile(screen::ListKind::Cards, *entry));
  auto& names = screen::Shared().CardNames;
  for (std::size_t i = 1; i < names.size(); ++i) names[i].clear();
  return card;
}

// Handed to PrintFoldedCard as turn_sheet; false gives up the second side.
bool AskTurnSheet() {
  screen::ShowStatus(screen::StatusContinue);
  screen::ClearWorkArea();
  ShowMenu(kTurnSheet);
  for (;;) {
    const int code = screen::PollKey();
    if (code == screen::key::Esc) return false;
    if (code == screen::key::Enter) return true;
  }
}

}  // namespace

bool PrintFoldedCardFromMenu(platform::PrinterPins pins) {
  // The front is taken off the page before the menus and the listing draw on the screen.
  const CardPicture front = ReadCard(Turn::Upright);
  const std::optional<Fold> fold = AskFold();
  if (!fold) return false;
  const std::optional<CardPicture> inside = PickInsideCard();
  if (!inside) return false;
  const std::string margin = AskLeftMargin();
  // Esc at the sheet turn still leads to true, because PrintFoldedCard returns nothing; false
  // means no fold or no inside card was chosen.
  PrintFoldedCard(FoldedCard(*fold, pins, true), front, *inside, margin, AskTurnSheet);
  return true;
}

}  // namespace printing
