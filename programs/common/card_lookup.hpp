// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs beside the designer find a card named on the command
// line: a bare name in the current folder, else among the cards the
// designer's F4 lists (the workspace's card path, FERTIGE KARTEN).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace programs {

// A name with a folder ("karten/p-ostern.eps", "./p-ostern.eps") is the
// file as given. A bare name is the file of that name in the current
// folder, else the card of that name on the card path of the workspace
// (`workdir`, else the default one, found or made by
// platform::FindWorkspace). Each place takes the name as typed first, then
// as the designer finds names: the host's UTF-8 as code page 437, letter
// case aside; a name without an extension also as NAME.eps (as F4 lists
// it). False when neither place has it, the reason naming both places
// and why each had none.
bool FindCard(const std::string& name, const std::optional<std::string>& workdir, std::filesystem::path& file,
              std::string& error);

}  // namespace programs
