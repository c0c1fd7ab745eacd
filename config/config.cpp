#include "config/config.hpp"

#include <array>

#include "platform/platform.hpp"
#include "screen/line_input.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace config {

namespace {

constexpr char kConfigHint[] = "CONFIG.ZMB fehlt !";
constexpr char kReadName[] = "config.zmb";
constexpr char kWriteName[] = "CONFIG.ZMB";
constexpr char kDefaultPath[] = "a:\\";
constexpr int kLastPathColumn = 79;

struct PathLabel {
  int entry;
  const char* label;
};
constexpr std::array<PathLabel, 4> kPaths = {{
    {screen::kPicturePath, "BILDER-DATEIEN"},
    {screen::kFontPath, "SCHRIFT-DATEIEN"},
    {screen::kFramePath, "RAND-DATEIEN"},
    {screen::kCardPath, "FERTIGE KARTEN"},
}};

// A long path continues on the next rows under its start, so that it never
// reaches the screen frame in column 80 or the card in columns 1 to 32.
void ShowPath(int row, int column, const std::string& path) {
  const std::size_t per_row = std::size_t(kLastPathColumn - column + 1);
  for (std::size_t at = 0; at < path.size(); at += per_row, ++row) {
    screen::PrintAt(row, column, path.substr(at, per_row));
  }
}

// A search path is a prefix that file names are appended to: it ends in a
// backslash (an empty path becomes "\\").
void EndWithBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path += '\\';
}

void EditPath(const PathLabel& path) {
  std::string& entry = screen::ConfigEntry(path.entry);
  screen::ClearWorkArea();
  screen::PrintAt(13, 39, std::string("Alter Suchweg fuer ") + path.label);
  if (entry.empty()) entry = kDefaultPath;
  ShowPath(15, 39, entry);
  const std::string old_path = entry;
  screen::PrintAt(17, 39, std::string("Neuer Suchweg fuer ") + path.label);
  screen::PrintAt(21, 39, "CR = Alter Suchweg");
  screen::Locate(19, 39);
  const std::string line = screen::LineInput("");
  entry = screen::TextAnswer(line);
  if (line.empty()) entry = old_path;
  // Blanks typed after the path belong to no DOS name.
  while (!entry.empty() && entry.back() == ' ') entry.pop_back();
  // A path typed without its backslash means at once what it will mean
  // after the next start.
  EndWithBackslash(entry);
}

void AskPrinterType() {
  std::string& type = screen::ConfigEntry(screen::kPrinterType);
  for (;;) {
    screen::ClearWorkArea();
    screen::PrintAt(13, 39, "1 > FX Drucker ( 9-Nadeln)");
    screen::PrintAt(15, 39, "2 > LQ Drucker (24-Nadeln)");
    const platform::KeyPress k = platform::WaitKey();
    if (k == "1") type = "FX";
    if (k == "2") type = "LQ";
    if (type == "FX" || type == "LQ") return;
  }
}

}  // namespace


void LoadConfig() {
  screen::ErrorHint() = kConfigHint;
  platform::OpenFile(kReadName, platform::FileMode::Input);
  for (int i = 1; i <= screen::kConfigEntryCount; ++i) screen::ConfigEntry(i) = platform::ReadItem();
  platform::CloseFile();
  for (int i = screen::kPicturePath; i <= screen::kCardPath; i += 2) {
    EndWithBackslash(screen::ConfigEntry(i));
    screen::ConfigEntry(i - 1).clear();
  }
}

void ConfigEditor() {
  for (const PathLabel& path : kPaths) EditPath(path);
  AskPrinterType();
  platform::OpenFile(kWriteName, platform::FileMode::Output);
  // The free-text lines before each path are written empty.
  for (int i = 1; i <= screen::kConfigEntryCount; ++i) platform::WriteLine(i < screen::kCardPath && i % 2 == 1 ? std::string() : screen::ConfigEntry(i));
  platform::CloseFile();
}

}  // namespace config
