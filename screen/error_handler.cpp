// The central error handling: the message of a code, the hint line and the
// question whether to repeat.
#include <cstdint>
#include <vector>

#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

using platform::ErrorCode;
using platform::Outcome;

std::string g_error_hint;

constexpr const char* kGeneralMessage = "      F E H L E R       ";
constexpr const char* kQuestion = "     Fertig ? j/n            ";
constexpr const char* kStartupMessage = "Bitte schalten Sie Ihren Computer in Herkules-Mode !";
constexpr int kMessageRow = 22;
constexpr int kMessageColumn = 48;

}  // namespace

std::string& ErrorHint() { return g_error_hint; }

std::string ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::NotReady: return "Disk ist nicht bereit ! ";
    case ErrorCode::DeviceIo: return " Drucker nicht bereit ! ";
    case ErrorCode::FileNotFound: return "   Falsche Diskette !   ";
    case ErrorCode::DiskFull: return "   Diskette ist voll !  ";
    case ErrorCode::WriteProtected: return "Schreibschutz entfernen!";
    case ErrorCode::MediaError: return "   Diskette defekt !    ";
    case ErrorCode::PathNotFound: return "    Falscher Suchweg !  ";
    case ErrorCode::PrinterTimeout: return " Drucker nicht bereit ! ";
    // Out of paper is a printer that is not ready: once paper is loaded the
    // failed piece goes again, and the print run is not lost.
    case ErrorCode::PaperOut: return " Drucker nicht bereit ! ";
    default: return kGeneralMessage;
  }
}

bool AsksToRepeat(ErrorCode code) { return ErrorMessage(code) != kGeneralMessage; }

Outcome ErrorHandler(ErrorCode code) {
  if (!AsksToRepeat(code)) {
    PrintAt(kMessageRow, kMessageColumn, kGeneralMessage);
    platform::Beep();
    platform::Pause(1);
    return Outcome::Abandon;
  }
  // "j" goes on as without the fault: the work area (where the running
  // function may keep a picture page, the lettering preview or the line
  // being typed) and the text cursor come back as they were; "n" clears it.
  std::vector<std::uint8_t> work_area(std::size_t(BlockSize(kWorkArea.x2 - kWorkArea.x1 + 1,
                                                            kWorkArea.y2 - kWorkArea.y1 + 1)));
  GetBlock(kWorkArea.x1, kWorkArea.y1, kWorkArea.x2, kWorkArea.y2, work_area);
  const int row = CursorRow(), column = CursorColumn();
  PrintAt(kMessageRow, kMessageColumn, ErrorMessage(code));
  platform::Beep();
  platform::Pause(2);
  platform::Beep();
  PrintAt(kMessageRow, kMessageColumn, g_error_hint);
  platform::Beep();
  platform::Pause(2);
  platform::Beep();
  PrintAt(kMessageRow, kMessageColumn, kQuestion);
  for (;;) {
    const platform::KeyPress k = WaitAnswer(kMessageRow, kMessageColumn, kQuestion);
    const bool yes = IsYes(k);
    if (yes || IsNo(k)) {
      g_error_hint.clear();
      if (!yes) {
        ClearWorkArea();
        return Outcome::Abandon;
      }
      PutBlock(kWorkArea.x1, kWorkArea.y1, work_area, Action::Pset);
      Locate(row, column);
      return Outcome::Repeat;
    }
  }
}

Outcome StartupCheck(ErrorCode) {
  platform::TextScreenLine(kStartupMessage);
  platform::Beep();
  platform::Pause(5);
  throw platform::ProgramEnd{1};
}

}  // namespace screen
