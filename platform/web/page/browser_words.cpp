// What the help and a print run's message say in the browser: the files
// are kept in the page's storage and reached through the buttons beside
// the page, not in folders of the visitor's computer, so no host path is
// named. (Texts of the page's own, as plain as the designer's screens.)
#include <string>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/web/web_frontend.hpp"

namespace platform {

namespace {

std::string RunName(int number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

}  // namespace

std::vector<std::string> BrowserPlaces(const std::vector<SearchPathPlace>& paths) {
  std::vector<std::string> page = {"Ablage im Browser",
                                   "Arbeitsbereich",
                                   "  im Browser gespeichert; alles als ZIP:",
                                   "  Knopf \"Arbeitsbereich als ZIP\""};
  for (const SearchPathPlace& place : paths) {
    page.push_back(place.label + " " + place.dos_path);
    page.push_back("  im Browser gespeichert");
  }
  page.insert(page.end(), {"Druck", "  im Browser gespeichert; Download neben der",
                           "  Seite: NNNN.prn, Bogen als PNG und PDF",
                           "Hochladen: Knopf \"Dateien hochladen\"",
                           "  (.eps .shp .rnd .fon, Bilder .png .jpg)"});
  return page;
}

std::vector<std::string> BrowserRunPlace(int number) {
  const std::string run = RunName(number);
  return {"Druck " + run + " im Browser gespeichert;", "Download neben der Seite: " + run + ".prn .png .pdf"};
}

}  // namespace platform
