// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary workspace for benchmarks: an empty a:\bilder, the headless
// front end, the designer's error handler; removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/platform.hpp"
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

}  // namespace bench
