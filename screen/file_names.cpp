// The rule for the base names the user types for new files.
#include "screen/file_names.hpp"

#include <array>
#include <string_view>

#include "screen/ui.hpp"

namespace screen {

namespace {

constexpr char kReasonLength[] = "Ein Name hat 1 bis 8 Zeichen.";
constexpr char kReasonCharacters[] = "Nur Buchstaben, Ziffern, - oder _ erlaubt.";
constexpr char kReasonDevice[] = "Kein Geraetename (CON PRN AUX NUL COMn LPTn).";

// Names DOS keeps for its devices: a file of that name cannot be made.
constexpr std::array<std::string_view, 11> kDeviceNames = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                           "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

const char* BaseNameProblem(const std::string& typed) {
  const std::string name = UpperCase(typed);
  if (name.empty() || name.size() > kMaxBaseNameLength) return kReasonLength;
  for (const unsigned char c : name) {
    if (c <= ' ' || c >= 127) return kReasonCharacters;
    if (std::string_view("\"*+,./:;<=>?[\\]|").find(char(c)) != std::string_view::npos) return kReasonCharacters;
  }
  for (const std::string_view device : kDeviceNames) {
    if (name == device) return kReasonDevice;
  }
  return nullptr;
}

}  // namespace screen
