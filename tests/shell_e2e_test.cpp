// The real program, headless, driven by key scripts.
#include <gtest/gtest.h>

#include "support/run_zimbelo.hpp"

namespace {

using testing_support::MakeWorkspace;
using testing_support::RunZimbelo;
using testing_support::TempDir;

TEST(ShellEndToEnd, EscThenNoLeavesThePageAsItWas) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto before = RunZimbelo(dir.path / "ws", "IDLE");
  const auto after = RunZimbelo(dir.path / "ws", "ESC n IDLE");
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_EQ(after.status, 0) << after.err;
  ASSERT_EQ(before.page.width, 720);
  EXPECT_TRUE(before.page == after.page);
}

TEST(ShellEndToEnd, F10ThenYesEndsWithAClearedPage) {
  TempDir dir;
  MakeWorkspace(dir.path / "ws");
  const auto run = RunZimbelo(dir.path / "ws", "F10 j F1 F2");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.page.height, 348);
  for (std::uint8_t bit : run.page.bits) ASSERT_EQ(bit, 0);
}

}  // namespace
