// SPDX-License-Identifier: GPL-3.0-or-later
// Where things of this run live on the host, as text for the designer to
// show (the help page): no host path type crosses to the layers above.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

struct HostPlace {
  std::string folder;  // the host folder
  bool exists = false;
  ErrorCode error = ErrorCode::None;  // why a DOS path has no host folder
};
// Drive L: (upper case): its own folder, else WORKDIR/l.
HostPlace DriveFolder(char letter);
// The host folder a DOS folder path ("a:\bilder\") names.
HostPlace FolderOfDosPath(const std::string& dos_path);

// A search path as the help names it: its label and its DOS path.
struct SearchPathPlace {
  std::string label;
  std::string dos_path;
};
// The places page of a front end that writes its own (the browser's), for
// these search paths; nothing where the front end leaves it to the help.
std::optional<std::vector<std::string>> FrontendPlacesPage(const std::vector<SearchPathPlace>& paths);
// The two lines under a shown print run of that number, from such a front
// end; nothing where the host folder is named.
std::optional<std::vector<std::string>> FrontendRunPlace(int number);

// The host setup of this run, as text.
struct SetupText {
  std::string workdir;        // the working folder
  std::string drive_letters;  // the drives given a folder of their own (upper case, in order)
  std::string printer;        // the printer target; empty for none
};
SetupText CurrentSetupText();

}  // namespace platform
