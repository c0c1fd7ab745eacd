// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/common/card_lookup.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "platform/host_files.hpp"
#include "platform/platform.hpp"
#include "platform/workspace.hpp"
#include "screen/shared.hpp"

namespace programs {

namespace {

namespace fs = std::filesystem;

platform::Outcome GiveUp(platform::ErrorCode) { return platform::Outcome::Abandon; }

// Why a DOS name has no file, naming the host folder that is missing.
std::string Why(const platform::ResolvedPath& r) {
  using platform::ErrorCode;
  switch (r.error) {
    case ErrorCode::None:
    case ErrorCode::FileNotFound: return "no such file";
    case ErrorCode::PathNotFound: return "the folder " + r.host.parent_path().string() + " does not exist";
    case ErrorCode::NotReady: return "the drive's folder " + r.host.string() + " does not exist";
    case ErrorCode::AccessDenied: return "permission denied";
    case ErrorCode::BadFileName: return "not a name the designer can use";
    default: return "cannot be read (code " + std::to_string(int(r.error)) + ")";
  }
}

// The DOS names a bare host name stands for: itself in code page 437, and
// NAME.eps for a name without an extension. None when no DOS program
// could name it.
std::vector<std::string> DosNames(const std::string& name) {
  const std::optional<std::string> dos = platform::HostNameToDos(name);
  if (!dos || dos->find('\\') != std::string::npos) return {};
  std::vector<std::string> names = {*dos};
  if (dos->find('.') == std::string::npos) names.push_back(*dos + ".eps");
  return names;
}

// A DOS name resolved as the designer resolves it, workdir being the
// working folder (and WORKDIR/a drive A:).
platform::ResolvedPath ResolveIn(const fs::path& workdir, const std::string& dos_name) {
  const platform::HostSetup saved = platform::CurrentHostSetup();
  platform::HostSetup setup;
  setup.workdir = workdir;
  platform::UseHostSetup(setup);
  const platform::ResolvedPath r = platform::ResolveDosPath(dos_name);
  platform::UseHostSetup(saved);
  return r;
}

// The first of the DOS names found after prefix (a DOS folder path; empty:
// workdir itself); else why none was.
std::optional<fs::path> FindAs(const fs::path& workdir, const std::string& prefix,
                               const std::vector<std::string>& names, std::string& why) {
  why = names.empty() ? "not a name the designer can use" : "no such file";
  for (const std::string& dos : names) {
    const platform::ResolvedPath r = ResolveIn(workdir, prefix + dos);
    if (r.exists && r.error == platform::ErrorCode::None) return r.host;
    if (r.error != platform::ErrorCode::None && r.error != platform::ErrorCode::FileNotFound) {
      why = Why(r);
      break;
    }
  }
  return std::nullopt;
}

// The card path of the workspace (config.zmb's FERTIGE KARTEN), read as
// the designer reads it; false with the host's reason.
bool ReadCardPath(const fs::path& workdir, std::string& card_path, std::string& why) {
  const platform::HostSetup saved = platform::CurrentHostSetup();
  platform::HostSetup setup;
  setup.workdir = workdir;
  platform::UseHostSetup(setup);
  platform::InstallErrorHandler(GiveUp);
  bool read = true;
  try {
    config::LoadConfig();
    card_path = screen::ConfigEntry(screen::kCardPath);
  } catch (const platform::AbandonFunction&) {
    const platform::Failure& failure = platform::LastFailure();
    platform::ResolvedPath r;
    r.error = failure.code;
    why = (failure.host_path.empty() ? (workdir / "config.zmb").string() : failure.host_path) + ": " +
          (failure.reason.empty() ? Why(r) : failure.reason);
    read = false;
  }
  platform::UseHostSetup(saved);
  return read;
}

}  // namespace

bool FindCard(const std::string& name, const std::optional<std::string>& workdir, fs::path& file,
              std::string& error) {
  const fs::path given = name;
  if (given.has_parent_path() || name.empty() || name == "." || name == "..") {
    file = given;
    return true;
  }
  const std::vector<std::string> names = DosNames(name);
  std::error_code ec;
  // The current folder: the name as typed, then as the designer finds it.
  if (fs::exists(given, ec)) {
    file = given;
    return true;
  }
  const fs::path here = fs::current_path(ec);
  std::string why_here;
  if (const auto found = FindAs(here, "", names, why_here)) {
    file = *found;
    return true;
  }
  // The cards F4 lists.
  std::string why_there, card_path;
  fs::path ws;
  if (platform::FindWorkspace(workdir ? std::optional<fs::path>(*workdir) : std::nullopt, ws, why_there) &&
      ReadCardPath(ws, card_path, why_there)) {
    std::string why;
    if (const auto found = FindAs(ws, card_path, names, why)) {
      file = *found;
      return true;
    }
    // The folder the card path names, for the message.
    const platform::ResolvedPath folder = ResolveIn(ws, card_path + "x");
    why_there = (folder.error == platform::ErrorCode::None ? folder.host.parent_path().string() + ": " : "") + why;
  }
  error = name + " is neither in the current folder (" + here.string() + ": " + why_here +
          ") nor on the workspace's card path " + platform::DosNameToHost(card_path) + (card_path.empty() ? "" : " ") +
          "(" + why_there + ")";
  return false;
}

}  // namespace programs
