// A temporary workspace for benchmarks: an empty a:\bilder, the headless
// front end, the designer's error handler; removed at the end. And the
// designer on a workspace of the starter disk.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "config/config.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/platform.hpp"
#include "platform/workspace.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace bench {

struct BenchWorkspace {
  BenchWorkspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zimbelo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    std::filesystem::create_directories(Pictures());
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::HostSetup setup;
    setup.workdir = root;
    platform::UseHostSetup(setup);
    platform::InstallErrorHandler(screen::ErrorHandler);
  }
  ~BenchWorkspace() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  BenchWorkspace(const BenchWorkspace&) = delete;
  BenchWorkspace& operator=(const BenchWorkspace&) = delete;

  std::filesystem::path Pictures() const { return root / "a" / "bilder"; }
  std::filesystem::path root;
};

// The designer started headless on a new workspace from the starter disk
// (ws), printing to `printer`: the card page, the shared arrays and the
// workspace's settings ready, as the designer has them. False, with the
// reason, when the workspace cannot be made.
inline bool StartDesigner(const std::filesystem::path& ws, const std::string& printer, std::string& error) {
  if (!platform::CreateWorkspace(ws, ZIMBELO_STARTER_DIR, error)) return false;
  platform::HostSetup setup;
  setup.workdir = ws;
  setup.printer = printer;
  platform::UseHostSetup(setup);
  platform::UseFrontend(platform::HeadlessFrontend(false));
  platform::InstallErrorHandler(screen::ErrorHandler);
  platform::SelectGraphicsPage();
  screen::CreateSharedArrays();
  config::LoadConfig();
  return true;
}

}  // namespace bench
