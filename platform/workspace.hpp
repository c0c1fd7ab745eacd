// Workspaces: the folder that is the designer's current directory, with
// its config.zmb and the folders of drive A:.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Creates a workspace in dir (which must not exist or be empty): a
// config.zmb whose paths point at the folders of drive A:, and those
// folders with their marker files. False with a reason on failure.
bool CreateWorkspace(const std::filesystem::path& dir, std::string& error);

// The default workspace: $XDG_DATA_HOME/zimbelo, else ~/.local/share/zimbelo.
std::filesystem::path DefaultWorkspace();

}  // namespace platform
