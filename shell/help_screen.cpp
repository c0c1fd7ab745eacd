// SPDX-License-Identifier: GPL-3.0-or-later
// The help page of the main menu: the keys of every function, and where
// cards, fonts, pictures, frames and print runs live on this machine.
// It is drawn in the work area over the menu; when it ends the page is put
// back exactly as it was.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/host_places.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

// Text columns 34 to 79: inside the work area, clear of the divider and
// of the screen frame in column 80.
constexpr int kColumn = 34;
constexpr std::size_t kWidth = 46;
constexpr int kTitleRow = 3;
constexpr int kFirstRow = 5;
constexpr int kLastRow = 21;
constexpr int kFooterRow = 23;
constexpr std::size_t kRowsPerPage = kLastRow - kFirstRow + 1;

constexpr char kTitle[] = "HILFE";
constexpr char kFooter[] = "PgUp/PgDn blaettern  andere Taste > Menue";
constexpr char kFooterOnePage[] = "beliebige Taste > Menue";

using Page = std::vector<std::string>;

const Page kKeys = {
    "Hauptmenue",
    "  F1..F10   Funktion waehlen",
    "  ESC       ZIMBELO verlassen",
    "  Strg+Z    letzte Aenderung der Karte zurueck",
    "  Strg+Y    zurueckgenommene Aenderung wieder",
    "  F11, ?    diese Hilfe",
    "",
    "In den Funktionen",
    "  Cursor    Auswahl; Bild, Zeile oder Rahmen",
    "            bewegen, gehalten immer schneller",
    "  PgUp/PgDn vorige / naechste Seite",
    "  CR        Bestaetigung, Uebernahme",
    "  ESC       Abbruch, zurueck zum Menue",
    "  j / n     Antwort auf Fragen",
    "  Alt+Ziffern (Ziffernblock) Zeichen nach Code",
    "  Alt+Enter Vollbild ein / aus (Fenster)",
};

const Page kFunctions = {
    "F1 Rand     Cursor Auswahl, CR auflegen",
    "F2 Bilder   Datei, Bild waehlen (PgUp/PgDn),",
    "            j/n zum Negieren und Umklappen,",
    "            Cursor setzen, CR fest, ESC weg",
    "F3 Schrift  Schrift waehlen, Zeile tippen",
    "            (BS loescht), CR, Cursor setzen,",
    "            CR fest, ESC weg",
    "F4 Laden    Karte waehlen; Postkarte: j =",
    "            Anschriften (Zeile zu lang: neu)",
    "            TAB: markierte Karte ansehen",
    "F5 Speichern Name: 1 bis 8 Buchstaben/Ziffern",
    "F6 Loeschen j = ganze Karte, sonst Rahmen:",
    "            Cursor, CR loescht, ESC Ende",
    "F7 Drucken  Layout mit F-Taste, Abstand 0-99",
    "            F11 Klappkarte: Innenkarte waehlen",
    "F8 Version  ? = Kartenkopf als Muster sichern",
    "F9 Config   Suchwege (CR = alter), Drucker 1/2",
};

// Postcards: what makes one, and their address side at half size, turned
// as it is read, drawn under the text (DrawPostcard).
constexpr char kPostcardTitle[] = "Postkarten";
const Page kPostcards = {
    kPostcardTitle,
    "  Eine Karte, deren Name mit P- beginnt",
    "  (F5: Name P-OSTERN), ist eine Postkarte;",
    "  F4 bietet nach dem Laden die Anschriften",
    "  an (j). Die Karte quer gelesen:",
    "",
    "",
    "                         oben links:",
    "                          Absender, 7 Zeilen",
    "                         oben rechts:",
    "                          die Marke",
    "                         rechts unten:",
    "                          Anschrift, 5 Zeilen",
    "                         Zeilen bis 26 Zeichen",
    "                          (lange schmaler)",
};

// The address side of a postcard at half size, turned a quarter as it is
// read: the edge, the stamp, the dividing line and the address lines.
void DrawPostcard() {
  constexpr int x = 34 * 9 - 9, y = 11 * 14;  // below the text, column 34
  constexpr int w = 172, h = 140;               // the card's 344 x 280, halved
  screen::DrawBox(x, y, x + w - 1, y + h - 1, 1);
  screen::DrawBox(x + 135, y + 3, x + 167, y + 40, 1);  // the stamp
  screen::DrawLine(x + 86, y + 50, x + 86, y + 135, 1);  // the dividing line
  for (const int u : {17, 43, 66, 89, 112}) screen::DrawLine(x + 3, y + (u + 12) / 2, x + 80, y + (u + 12) / 2, 1);
  for (const int u : {143, 166, 189, 239}) screen::DrawLine(x + 92, y + (u + 12) / 2, x + 168, y + (u + 12) / 2, 1);
}

const Page kDrawing = {
    "Zeichnen (Hauptmenue)",
    "  F12, Strg+D  Zeichnen auf der Karte",
    "  S Stift  L Linie  R Rechteck  E Ellipse",
    "  F Fuellen  G Radierer 1/2/4 Punkte",
    "  V voll / leer  T Tinte / Papier",
    "  Cursor 1 Punkt, Pos1 Ende PgUp PgDn 8",
    "  Leertaste, CR  Punkt setzen (Stift ab/auf)",
    "  Ellipse: erst die Mitte, dann der Rand",
    "  ESC  Form zurueck, sonst Ende",
    "  Jeder Strich, jede Form: ein Schritt fuer",
    "  Strg+Z im Hauptmenue",
    "Strg+A Ausschnitt: Leertaste/CR an 2 Ecken,",
    "  V schieben  K kopieren  O ersetzen/ODER",
    "  M U spiegeln  D drehen  N negieren",
    "  Entf loeschen  CR fest  ESC zurueck",
};

const Page kPictureEditor = {
    "Bild zeichnen",
    "  Strg+B    neues Bild (Hauptmenue)",
    "  F12       in F2: Bild unter dem Cursor",
    "  Werkzeuge wie Zeichnen, dazu:",
    "  8 2 4 6   Bild um 1 Punkt schieben",
    "  M U D N   spiegeln, drehen, negieren",
    "  Entf      Bild leeren",
    "  A         88 x 52 von der Karte holen",
    "  Strg+Z/Y  zurueck / wieder",
    "  F5        sichern: Datei der Bilder-Disc,",
    "            nie eine der Startdiskette",
    "  ESC       Ende",
};

// A text cut into rows of the page's width, the rows after the first
// indented by two blanks.
void AddWrapped(Page& page, const std::string& text) {
  const std::size_t rest = kWidth - 2;
  page.push_back("  " + text.substr(0, rest));
  for (std::size_t at = rest; at < text.size(); at += rest) page.push_back("  " + text.substr(at, rest));
}

// Where a search path of this run lives on the host.
std::string HostFolder(const std::string& dos_path) {
  const platform::HostPlace place = platform::FolderOfDosPath(dos_path);
  if (place.error == platform::ErrorCode::NotReady) return "(Laufwerk fehlt)";
  if (place.error != platform::ErrorCode::None) return "(Ordner fehlt)";
  return platform::HostTextForPage(place.folder);
}

Page PlacesPage() {
  struct Place {
    const char* label;
    int entry;
  };
  constexpr Place kPlaces[] = {{"Karten ", screen::kCardPath},
                               {"Schrift", screen::kFontPath},
                               {"Bilder ", screen::kPicturePath},
                               {"Rahmen ", screen::kFramePath}};
  std::vector<platform::SearchPathPlace> paths;
  for (const Place& place : kPlaces) {
    paths.push_back({place.label, screen::ConfigEntry(place.entry).substr(0, kWidth - 8)});
  }
  if (auto own = platform::FrontendPlacesPage(paths)) return *own;
  const platform::SetupText setup = platform::CurrentSetupText();
  Page page = {"Ablage auf diesem Rechner"};
  page.push_back("Arbeitsordner");
  AddWrapped(page, platform::HostTextForPage(setup.workdir));
  // The drives the search paths name, and those given a folder of their own.
  std::string letters;
  for (const Place& place : kPlaces) {
    const std::string& path = screen::ConfigEntry(place.entry);
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
      letters += char(std::toupper(static_cast<unsigned char>(path[0])));
    }
  }
  letters += setup.drive_letters;
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  for (const char letter : letters) {
    page.push_back(std::string("Laufwerk ") + letter + ":");
    const platform::HostPlace drive = platform::DriveFolder(letter);
    AddWrapped(page, platform::HostTextForPage(drive.folder) + (drive.exists ? "" : " (fehlt)"));
  }
  for (const Place& place : kPlaces) {
    const std::string& path = screen::ConfigEntry(place.entry);
    page.push_back(std::string(place.label) + " " + path.substr(0, kWidth - 8));
    AddWrapped(page, HostFolder(path));
  }
  page.push_back("Druck");
  AddWrapped(page, setup.printer.empty() ? std::string("(kein Drucker)") : platform::HostTextForPage(setup.printer));
  return page;
}

// The help's pages, long ones cut to the rows a page holds.
std::vector<Page> HelpPages() {
  std::vector<Page> pages;
  for (const Page& page : {kKeys, kFunctions, kDrawing, kPictureEditor, PlacesPage(), kPostcards}) {
    for (std::size_t at = 0; at < page.size(); at += kRowsPerPage) {
      pages.emplace_back(page.begin() + long(at), page.begin() + long(std::min(page.size(), at + kRowsPerPage)));
    }
  }
  return pages;
}

void ShowPage(const std::vector<Page>& pages, std::size_t index) {
  screen::ShowStatus(screen::StatusPaging);
  screen::ClearWorkArea();
  const std::string number = "Seite " + std::to_string(index + 1) + "/" + std::to_string(pages.size());
  screen::PrintAt(kTitleRow, kColumn, kTitle);
  screen::PrintAt(kTitleRow, kColumn + int(kWidth - number.size()), number);
  int row = kFirstRow;
  for (const std::string& line : pages[index]) screen::PrintAt(row++, kColumn, line.substr(0, kWidth));
  screen::PrintAt(kFooterRow, kColumn, pages.size() > 1 ? kFooter : kFooterOnePage);
  if (pages[index].front() == kPostcardTitle) DrawPostcard();
}

}  // namespace

void HelpScreen() {
  const platform::PageMemory saved = platform::Page();
  const int row = screen::CursorRow(), column = screen::CursorColumn();
  const std::vector<Page> pages = HelpPages();
  std::size_t index = 0;
  const screen::PointerScope pointer(screen::WheelPages);
  for (;;) {
    ShowPage(pages, index);
    const platform::KeyPress k = platform::WaitKey();
    const int scan = screen::KeyCodeOf(k);
    if (scan == screen::key::PageDown && index + 1 < pages.size()) {
      ++index;
    } else if (scan == screen::key::PageUp && index > 0) {
      --index;
    } else if (scan != screen::key::PageDown && scan != screen::key::PageUp) {
      break;
    }
  }
  platform::Page() = saved;
  screen::Locate(row, column);
}

}  // namespace shell
