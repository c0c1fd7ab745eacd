// SPDX-License-Identifier: GPL-3.0-or-later
// Workspaces: the folder that is the designer's current directory, with
// its config.zmb and the folders of drive A:, filled from the starter disk.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace platform {

// Creates a workspace in dir (which must not exist, or be empty but for
// what the programs write there of their own accord: druck/, zimbelo.log,
// zimbelo.log.1, history.zmb; those stay as they are): the
// starter disk's fonts, pictures, cards and list of sources, the folders
// of drive A: with their marker files, and a config.zmb whose paths point
// at those folders. Every file is written under a temporary name and then
// renamed. False with a reason on failure; what was made is removed again.
bool CreateWorkspace(const std::filesystem::path& dir, const std::filesystem::path& starter, std::string& error);
// The same with the starter disk found by FindStarterDisk.
bool CreateWorkspace(const std::filesystem::path& dir, std::string& error);

// The file of a starter disk that names its files.
inline constexpr const char* kStarterManifest = "MANIFEST";

// The starter disk beside the program: "starter" in the program's folder
// (the build folder), else "../share/zimbelo/starter" (installed), else
// "../../starter" (a program of the build folder's programs/NAME/); in the
// web build the folder /starter the page preloads, or "starter" beside the
// script under node. A starter disk is a folder with a MANIFEST naming its files. Empty when
// there is none; `looked` then names the places tried.
std::filesystem::path FindStarterDisk(std::string* looked = nullptr);
// The first of places that holds a starter disk, for FindStarterDisk;
// empty when none does, `looked` then naming the places tried.
std::filesystem::path FirstStarterDisk(std::span<const std::filesystem::path> places, std::string* looked);

// The default workspace: $XDG_DATA_HOME/zimbelo, else ~/.local/share/zimbelo.
std::filesystem::path DefaultWorkspace();

// The workspace a program works in, found and made the same way by every
// program: `given` (--workdir) when there is one, else DefaultWorkspace().
// A folder without config.zmb that does not exist, is empty or holds only
// what the programs write themselves becomes a new workspace
// (CreateWorkspace); a folder with other files is taken as it is. workdir
// is the folder, absolute. False with the reason: the place is a file, or
// the workspace cannot be made.
bool FindWorkspace(const std::optional<std::filesystem::path>& given, std::filesystem::path& workdir,
                   std::string& error);

}  // namespace platform
