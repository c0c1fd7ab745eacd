// Start-up and the main loop.
#include "cards/cards.hpp"
#include "config/config.hpp"
#include "lettering/lettering.hpp"
#include "pictures/pictures.hpp"
#include "printing/printing.hpp"
#include "screen/card_history.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"
#include "screen/catalogue.hpp"

namespace shell {

namespace {

// What an abandoned function still held is given back.
void ReleaseAbandoned() {
  platform::CloseAllFiles();
  platform::AbandonPrintRun();
}

void Dispatch(int entry) {
  switch (entry) {
    case 1: pictures::PlaceFrame(); break;
    case 2: pictures::PlacePictures(); break;
    case 3: lettering::Lettering(); break;
    case 4: cards::LoadCard(); break;
    case 5: cards::SaveCard(); break;
    case 6: lettering::Erasing(); break;
    case 7: printing::PrintMenu(); break;
    case 8: VersionScreen(); break;
    case 9: config::ConfigEditor(); break;
    case 10: ExitConfirm(); break;
    case kDrawingEntry: pictures::DrawOnCard(); break;
    case kRegionEntry: pictures::CardRegion(); break;
    case kPictureEditorEntry: pictures::NewPicture(); break;
    default: break;
  }
}

void MainLoopPass() {
  // Text in the last column of a row covers the right edge of the screen
  // frame (the dialogues keep clear of it, but a cell printed there would
  // stay until the end of the run); each pass mends it before the card
  // frame is drawn.
  screen::DrawScreenFrame();
  screen::DrawCardFrame();
  screen::ShowStatus(screen::StatusMenu);
  screen::Shared().SlotTable.fill(0);
  MainMenu();
  // Whatever a function leaves on the card, also when it is abandoned
  // halfway, can be taken back from the menu; the functions end steps of
  // their own where they have made one thing.
  screen::StartCardStep();
  try {
    Dispatch(screen::KeyCode());
  } catch (const platform::AbandonFunction&) {
    screen::CardStepDone();
    throw;
  }
  screen::CardStepDone();
}

}  // namespace

void Run() {
  // The text screen of the host needs no clearing.
  platform::InstallErrorHandler(screen::StartupCheck);
  platform::SelectGraphicsPage();
  screen::UseLanguage(platform::MessageLanguage());
  screen::CreateSharedArrays();
  screen::ErrorHint().clear();
  screen::StartCardHistory();
  platform::InstallErrorHandler(screen::ErrorHandler);
  screen::DrawScreenFrame();
  try {
    config::LoadConfig();
  } catch (const platform::AbandonFunction&) {
    ReleaseAbandoned();
  }
  for (;;) {
    try {
      MainLoopPass();
    } catch (const platform::AbandonFunction&) {
      ReleaseAbandoned();
    }
  }
}

}  // namespace shell
