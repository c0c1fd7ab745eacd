// A test that cannot run for want of a tool or a service of the machine:
// at a user's desk it skips, under CI=true (where everything the tests
// need is installed) it fails. Skips for a reason of the user's own machine
// (root-only mounts, permissions that do not bind root) stay GTEST_SKIP.
//
//   if (!HaveGhostscript()) {
//     if (testing_support::InCi()) FAIL() << why;
//     GTEST_SKIP() << why;
//   }
#pragma once

#include <cstdlib>
#include <string_view>

namespace testing_support {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace testing_support
