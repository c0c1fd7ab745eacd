// F7: the print menus for 9-pin and 24-pin printers, the left margin and
// what every print run does at its start and end.
#include <algorithm>
#include <array>
#include <span>

#include "config/config.hpp"
#include "platform/platform.hpp"
#include "printing/printing.hpp"
#include "screen/line_input.hpp"
#include "screen/screen_page.hpp"
#include "shell/shell.hpp"

namespace printing {

namespace {

struct MenuLine {
  int row, column;
  const char* text;
};

constexpr MenuLine kMenuPins9[] = {
    {4, 47, "9-Nadel-Drucker-Menue"}, {5, 47, "---------------------"},
    {7, 47, "F1 >>> Poster DIN A4"},  {8, 54, "2-fach Druck"},
    {11, 47, "F2 >>> Karte hoch"},    {12, 54, "2-fach Druck"},
    {15, 47, "F3 >>> Postkarte"},     {16, 54, "4-fach interpoliert"},
};

constexpr MenuLine kMenuPins24[] = {
    {4, 47, "24-Nadel-Drucker-Menue"}, {5, 47, "----------------------"},
    {8, 48, "F1 >>> Poster DIN A4"},   {10, 48, "F2 >>> Postkarte quer"},
    {12, 48, "F3 >>> Karte hoch"},     {14, 48, "F4 >>> Midi Karte"},
    {16, 48, "F5 >>> Mini Karte"},
};

// The printer type that selects the 24-pin menu; every other one is 9-pin.
constexpr char kPins24Type[] = "LQ";

constexpr std::array<std::uint8_t, 2> kSkipOverPerforationOff{27, 'O'};

void ShowMenu(std::span<const MenuLine> lines) {
  for (const MenuLine& line : lines) screen::PrintAt(line.row, line.column, line.text, true);
}

// Polls until ESC or one of the function keys F1 to F<count> comes.
int MenuKey(int count) {
  for (;;) {
    const int code = shell::PollKey();
    if (code == shell::key::Esc || (code >= shell::key::F1 && code < shell::key::F1 + count)) return code;
  }
}

constexpr int FunctionKey(int n) { return shell::key::F1 + n - 1; }

void PosterA4Entry() {
  const std::string margin = AskLeftMargin();
  PrintPosterA4(margin);
  platform::Beep();
}

void MidiCardEntry() {
  const std::string margin = AskLeftMargin();
  PrintMidiCard(margin);
  platform::Beep();
}

void MenuPins9() {
  ShowMenu(kMenuPins9);
  switch (MenuKey(3)) {
    case FunctionKey(1): PosterA4Entry(); break;
    case FunctionKey(2): PrintTallCardPins9(); break;
    case FunctionKey(3): PrintPostcardPins9(); break;
    default: break;  // ESC
  }
}

void MenuPins24() {
  ShowMenu(kMenuPins24);
  switch (MenuKey(5)) {
    case FunctionKey(1): PrintPosterA4Pins24(); break;
    case FunctionKey(2): PrintPostcardAcrossPins24(); break;
    case FunctionKey(3): PrintTallCardPins24(); break;
    case FunctionKey(4): MidiCardEntry(); break;
    case FunctionKey(5): PrintMiniCardPins24(); break;
    default: break;  // ESC
  }
}

}  // namespace

void PrintMenu() {
  // The card alone, without its frame: the 24-pin layout reads the frame's
  // bottom rows as blank paper.
  screen::DrawCardFrame(0);
  if (config::Entry(config::PrinterType) == kPins24Type) {
    MenuPins24();
  } else {
    MenuPins9();
  }
}

std::string AskLeftMargin() {
  screen::ClearWorkArea();
  screen::PrintAt(15, 48, "Abstand vom linken Rand ?");
  screen::Locate(17, 48);
  return MarginText(screen::LineInput("      0-99 :"));
}

std::string MarginText(const std::string& answer) {
  const std::int32_t n = std::min(screen::RoundHalfEven(screen::NumberAnswer(answer)), std::int32_t{kMaxMarginBlanks});
  return n >= 1 ? std::string(std::size_t(n), ' ') : std::string();
}

void StartPrintRun() {
  shell::ErrorHint().clear();  // a printer error shows its message alone
  platform::BeginPrintRun();
  SendPiece(kSkipOverPerforationOff);
}

void SendPiece(std::span<const std::uint8_t> piece) { platform::SendPiece(piece); }

void SendText(const std::string& text) {
  platform::SendPiece({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void FinishPrintRun() { platform::EndPrintRun(); }

}  // namespace printing
