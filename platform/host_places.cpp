// SPDX-License-Identifier: GPL-3.0-or-later
// Where the drives and search paths of this run live on the host, for the
// designer to show them.
#include <cctype>

#include "platform/host_places.hpp"

#include "platform/frontend.hpp"
#include "platform/host_files.hpp"

namespace platform {

HostPlace DriveFolder(char letter) {
  const HostSetup& setup = CurrentHostSetup();
  const auto mapped = setup.drives.find(letter);
  const std::filesystem::path folder =
      mapped != setup.drives.end() ? mapped->second : setup.workdir / std::string(1, char(std::tolower(letter)));
  std::error_code ec;
  return {folder.string(), std::filesystem::is_directory(folder, ec)};
}

HostPlace FolderOfDosPath(const std::string& dos_path) {
  // A path names a folder; the folder is found as the place of a file in it.
  const ResolvedPath resolved = ResolveDosPath(dos_path + "x");
  if (resolved.error != ErrorCode::None) return {"", false, resolved.error};
  return {resolved.host.parent_path().string(), true};
}

std::optional<std::vector<std::string>> FrontendPlacesPage(const std::vector<SearchPathPlace>& paths) {
  const Frontend& frontend = CurrentFrontend();
  if (frontend.places_page == nullptr) return std::nullopt;
  return frontend.places_page(paths);
}

std::optional<std::vector<std::string>> FrontendRunPlace(int number) {
  const Frontend& frontend = CurrentFrontend();
  if (frontend.run_place == nullptr) return std::nullopt;
  return frontend.run_place(number);
}

SetupText CurrentSetupText() {
  const HostSetup& setup = CurrentHostSetup();
  SetupText text{setup.workdir.string(), "", setup.printer};
  for (const auto& [letter, folder] : setup.drives) text.drive_letters += letter;
  return text;
}

}  // namespace platform
