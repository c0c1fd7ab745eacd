// SPDX-License-Identifier: GPL-3.0-or-later
// Golden runs: every folder of tests/golden holds a key script ("keys"), the
// workspace it starts in ("workspace/") and what the run must leave: the
// page ("expected.pbm") and, where it prints, the printer bytes
// ("expected.prn"), and words for the command line ("args", when there).
// A run that differs leaves NAME.ACTUAL.pbm, .png (and .prn)
// in the build's golden/ folder; tools/accept-golden.sh NAME takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frontend.hpp"
#include "screen/screen_page.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunZimbelo;
using testing_support::TempDir;
using testing_support::WriteFile;

const fs::path kGolden = fs::path(ZIMBELO_SOURCE_DIR) / "tests" / "golden";
const fs::path kActual = fs::path(ZIMBELO_BINARY_DIR) / "golden";

std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kGolden)) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The page back in the program's own memory, to write as --dump does.
platform::PageMemory Memory(const testing_support::PageDump& page) {
  platform::PageMemory memory{};
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y) != 0) memory[std::size_t(screen::PixelAddress(x, y))] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return memory;
}

class GoldenRun : public testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, LeavesThePageAndThePrinterBytes) {
  const std::string name = GetParam();
  const fs::path golden = kGolden / name;
  TempDir dir;
  const fs::path ws = dir.path / "ws";
  fs::copy(golden / "workspace", ws, fs::copy_options::recursive);
  const fs::path prn = dir.path / "drucker.prn";
  // An "args" file adds its words to the command line (--lang en).
  std::vector<std::string> args = {"--printer", "file:" + prn.string()};
  if (fs::exists(golden / "args")) {
    std::istringstream words(ReadFile(golden / "args"));
    for (std::string word; words >> word;) args.push_back(word);
  }
  const auto run = RunZimbelo(ws, ReadFile(golden / "keys"), args);
  ASSERT_EQ(run.status, 0) << run.err;
  testing_support::PageDump expected;
  testing_support::ReadPbm(golden / "expected.pbm", expected);
  const std::string printed = fs::exists(prn) ? ReadFile(prn) : std::string();
  const bool page_ok = run.page == expected;
  const bool prn_ok = fs::exists(golden / "expected.prn") ? printed == ReadFile(golden / "expected.prn") : printed.empty();
  if (!page_ok || !prn_ok) {
    fs::create_directories(kActual);
    const platform::PageMemory memory = Memory(run.page);
    platform::WritePageImage(kActual / (name + ".ACTUAL.pbm"), memory, platform::Tint::White, 1, 1);
    platform::WritePageImage(kActual / (name + ".ACTUAL.png"), memory, platform::Tint::White, 2, 3);
    if (!printed.empty()) WriteFile(kActual / (name + ".ACTUAL.prn"), printed);
  }
  EXPECT_TRUE(page_ok) << "the page differs: " << (kActual / (name + ".ACTUAL.pbm")).string()
                       << "\nwhen it is right: tools/accept-golden.sh " << name;
  EXPECT_TRUE(prn_ok) << "the printer bytes differ: " << (kActual / (name + ".ACTUAL.prn")).string()
                      << "\nwhen they are right: tools/accept-golden.sh " << name;
}

// A folder's name with its hyphens as underscores is its test's name
// (Golden/GoldenRun.draw_pen for tests/golden/draw-pen).
INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, testing::ValuesIn(GoldenNames()), [](const auto& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
});

}  // namespace
