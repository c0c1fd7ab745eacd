// SPDX-License-Identifier: GPL-3.0-or-later
// F7: the print menus for 9-pin and 24-pin printers, the left margin and
// what every print run does at its start and end.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/host_places.hpp"
#include "platform/platform.hpp"
#include "escp/render.hpp"
#include "printing/printing.hpp"
#include "screen/line_input.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace printing {

namespace {

constexpr MenuLine kMenuPins9[] = {
    {4, 47, "9-Nadel-Drucker-Menue"}, {5, 47, "---------------------"},
    {7, 47, "F1 >>> Poster DIN A4"},  {8, 54, "2-fach Druck"},
    {11, 47, "F2 >>> Karte hoch"},    {12, 54, "2-fach Druck"},
    {15, 47, "F3 >>> Postkarte"},     {16, 54, "4-fach interpoliert"},
};
constexpr MenuLine kFoldedCardPins9[] = {{19, 47, "F11 >>> Klappkarte"}, {20, 54, "A5 oder A6"}};

constexpr MenuLine kMenuPins24[] = {
    {4, 47, "24-Nadel-Drucker-Menue"}, {5, 47, "----------------------"},
    {8, 48, "F1 >>> Poster DIN A4"},   {10, 48, "F2 >>> Postkarte quer"},
    {12, 48, "F3 >>> Karte hoch"},     {14, 48, "F4 >>> Midi Karte"},
    {16, 48, "F5 >>> Mini Karte"},
};
constexpr MenuLine kFoldedCardPins24[] = {{18, 48, "F11 >>> Klappkarte A5 oder A6"}};

// The printer type that selects the 24-pin menu; every other one is 9-pin.
constexpr char kPins24Type[] = "LQ";

constexpr std::array<std::uint8_t, 2> kSkipOverPerforationOff{27, 'O'};

// Polls until ESC, F11 or one of the function keys F1 to F<count> comes.
int MenuKey(int count) {
  for (;;) {
    const int code = screen::PollKey();
    if (code == screen::key::Esc || code == screen::key::F11 ||
        (code >= screen::key::F1 && code < screen::key::F1 + count)) {
      return code;
    }
  }
}

}  // namespace

void ShowMenu(std::span<const MenuLine> lines) {
  for (const MenuLine& line : lines) screen::PrintAt(line.row, line.column, line.text, true);
}

std::vector<platform::KeyPress> MenuLineKeys(const platform::PointerEvent& event, std::span<const MenuLine> lines) {
  if (!screen::IsPress(event, platform::PointerButton::Left)) return {};
  for (const MenuLine& line : lines) {
    const std::string_view text = line.text;
    if (text.size() < 3 || text[0] != 'F' || !screen::OnText(event, line.row, line.column, text)) continue;
    const int n = text[2] == ' ' ? text[1] - '0' : (text[1] - '0') * 10 + (text[2] - '0');
    if (n >= 1 && n <= 10) return {screen::ExtendedKey(screen::key::F1 + n - 1)};
    if (n == 11) return {screen::ExtendedKey(screen::key::F11)};
  }
  return {};
}

void ShowReducedPage(const escp::Raster& reduced) {
  screen::ClearWorkArea();
  const screen::Rect& area = screen::kWorkArea;
  const int box_w = reduced.width + 2, box_h = reduced.height + 2;
  const int x0 = area.x1 + std::max(0, (area.x2 - area.x1 + 1 - box_w) / 2);
  const int y0 = area.y1 + std::max(0, (escp::kPreviewHeight - box_h) / 2);
  screen::DrawBox(x0, y0, x0 + box_w - 1, y0 + box_h - 1, 1);
  for (int v = 0; v < reduced.height; ++v) {
    for (int u = 0; u < reduced.width; ++u) {
      if (reduced.Ink(u, v)) screen::SetPixel(x0 + 1 + u, y0 + 1 + v, 1);
    }
  }
}

namespace {

// Under the sheet: the run's number and its folder, a long one by its start.
constexpr int kPlaceRow = 23;
constexpr int kPlaceColumn = 34;
constexpr std::size_t kPlaceWidth = 46;

std::string RunNumber(int number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// After a run to a preview: target, a window shows the run's first page in
// the work area until a key is pressed; the main loop then redraws.
void ShowRunPreview() {
  escp::Raster page;
  if (!platform::PrintPreviewToShow(page)) return;
  screen::ShowStatus(screen::StatusAnyKey);
  ShowReducedPage(page);
  const platform::PreviewPlace place = platform::LastPreviewPlace();
  const std::vector<std::string> lines = platform::FrontendRunPlace(place.number).value_or(std::vector<std::string>{
      "Druck " + RunNumber(place.number) + " liegt im Ordner:", platform::HostTextForPage(place.folder)});
  for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
    screen::PrintAt(kPlaceRow + int(i), kPlaceColumn, lines[i].substr(0, kPlaceWidth));
  }
  platform::WaitKey();
}

// One menu entry: the margin, the run, the beep.
void RunLayout(LayoutFn layout) {
  const std::string margin = AskLeftMargin();
  layout(margin);
  platform::Beep();
  ShowRunPreview();
}

// F11, the folded card: the fold, the inside card, the margin, the run.
void RunFoldedCard(platform::PrinterPins pins) {
  if (!PrintFoldedCardFromMenu(pins)) return;
  platform::Beep();
  ShowRunPreview();
}

// The menu for printers of so many pins: its layouts on F1 to F<layouts>,
// the folded card on F11.
void Menu(platform::PrinterPins pins, std::span<const MenuLine> lines, std::span<const MenuLine> folded_card,
          int layouts) {
  ShowMenu(lines);
  ShowMenu(folded_card);
  const screen::PointerScope pointer([&](const platform::PointerEvent& event) {
    std::vector<platform::KeyPress> keys = MenuLineKeys(event, lines);
    return keys.empty() ? MenuLineKeys(event, folded_card) : keys;
  });
  const int code = MenuKey(layouts);
  if (code == screen::key::F11) {
    RunFoldedCard(pins);
  } else if (code != screen::key::Esc) {
    RunLayout(MenuLayout(pins, code - screen::key::F1 + 1));
  }
}

// Set while a series of cards goes out as one print run.
bool g_in_series = false;

}  // namespace

void PrintMenu() {
  // The card alone, without its frame: the 24-pin layout reads the frame's
  // bottom rows as blank paper.
  screen::DrawCardFrame(0);
  if (screen::ConfigEntry(screen::kPrinterType) == kPins24Type) {
    Menu(platform::PrinterPins::TwentyFour, kMenuPins24, kFoldedCardPins24, 5);
  } else {
    Menu(platform::PrinterPins::Nine, kMenuPins9, kFoldedCardPins9, 3);
  }
}

std::string AskLeftMargin() {
  screen::ShowStatus(screen::StatusTyping);
  screen::ClearWorkArea();
  screen::PrintAt(15, 48, "Abstand vom linken Rand ?");
  screen::Locate(17, 48);
  return MarginText(screen::LineInput("      0-99 :"));
}

std::string MarginText(const std::string& answer) {
  const std::int32_t n = std::min(screen::RoundHalfEven(screen::NumberAnswer(answer)), std::int32_t{kMaxMarginBlanks});
  return n >= 1 ? std::string(std::size_t(n), ' ') : std::string();
}

LayoutFn MenuLayout(platform::PrinterPins pins, int key) {
  using platform::PrinterPins;
  constexpr LayoutFn kPins9[] = {PrintPosterA4, PrintTallCardPins9, PrintPostcardPins9};
  constexpr LayoutFn kPins24[] = {PrintPosterA4Pins24, PrintPostcardAcrossPins24, PrintTallCardPins24, PrintMidiCard,
                                  PrintMiniCardPins24};
  const std::span<const LayoutFn> layouts = pins == PrinterPins::Nine ? std::span<const LayoutFn>(kPins9)
                                                                      : std::span<const LayoutFn>(kPins24);
  return key >= 1 && std::size_t(key) <= layouts.size() ? layouts[std::size_t(key - 1)] : nullptr;
}

void StartPrintRun(platform::PrinterPins pins, platform::PrinterPaper paper) {
  screen::ErrorHint().clear();  // a printer error shows its message alone
  if (!g_in_series) platform::BeginPrintRun(pins, paper);
  SendPiece(kSkipOverPerforationOff);
}

void BeginSeries(platform::PrinterPins pins) {
  screen::ErrorHint().clear();
  platform::BeginPrintRun(pins);
  g_in_series = true;
}

void EndSeries() {
  g_in_series = false;
  platform::EndPrintRun();
}

void AbandonSeries() {
  g_in_series = false;
  platform::AbandonPrintRun();
}

void SendPiece(std::span<const std::uint8_t> piece) { platform::SendPiece(piece); }

void SendText(const std::string& text) {
  platform::SendPiece({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void FinishPrintRun() {
  if (!g_in_series) platform::EndPrintRun();
}

}  // namespace printing
