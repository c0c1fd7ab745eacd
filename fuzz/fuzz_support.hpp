// SPDX-License-Identifier: GPL-3.0-or-later
// What every fuzz target shares: a workspace of its own in a temporary
// folder (drive A: below it, the four search paths set), a headless
// keyboard on a virtual clock, an error handler that gives the function
// up, and a way to run one step of the designer that ends however the step
// ends. A broken promise of the code under test ends the process with a
// message, which the fuzzer then reports as a crash.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "platform/fault_injection.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "screen/ui.hpp"

namespace fuzzing {

namespace fs = std::filesystem;

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Broken(what);
}

inline platform::Outcome Abandon(platform::ErrorCode) { return platform::Outcome::Abandon; }

// The folders of drive A: with their marker files, as a workspace has them.
struct Workspace {
  fs::path root;
  fs::path bilder, schrift, karten;

  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "zimbelo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Broken("mkdtemp");
    root = pattern;
    bilder = root / "a" / "bilder";
    schrift = root / "a" / "schrift";
    karten = root / "a" / "karten";
    for (const auto& [folder, marker] : {std::pair{bilder, "bilder"}, {schrift, "font"}, {karten, "eps"}}) {
      fs::create_directories(folder);
      Write(folder / marker, {});
    }
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  static void Write(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Broken("cannot write a workspace file");
  }
};

// The one workspace of the process, and the designer reset to a fresh
// start on it: dark page, empty arrays, paths on drive A:, no keys.
inline Workspace& Fresh() {
  static Workspace* ws = [] {
    auto* w = new Workspace;
    platform::HostSetup setup;
    setup.workdir = w->root;
    setup.printer = "file:" + (w->root / "printer.prn").string();
    platform::UseHostSetup(setup);
    platform::UseFrontend(platform::HeadlessFrontend(false));
    platform::EndWhenScriptDone(true);
    std::atexit([] { delete ws; });
    return w;
  }();
  platform::ClearKeyBuffer();
  platform::UseKeyScript({});
  platform::CloseAllFiles();
  platform::AbandonPrintRun();
  platform::InstallErrorHandler(Abandon);
  screen::ClearPage();
  screen::Locate(1, 1);
  screen::CreateSharedArrays();
  screen::ErrorHint().clear();
  screen::KeyCode() = 0;
  screen::ConfigEntry(screen::kPicturePath) = "a:\\bilder\\";
  screen::ConfigEntry(screen::kFontPath) = "a:\\schrift\\";
  screen::ConfigEntry(screen::kFramePath) = "a:\\rand\\";
  screen::ConfigEntry(screen::kCardPath) = "a:\\karten\\";
  screen::ConfigEntry(screen::kPrinterType) = "FX";
  return *ws;
}

// Keys for the step, from a script text that must parse.
inline void UseKeys(const std::string& text) {
  platform::KeyScript script;
  platform::KeyScriptError error;
  if (!platform::ParseKeyScript(text, script, error)) Broken("a key script of the fuzz target does not parse");
  platform::UseKeyScript(std::move(script));
}

enum class End { Done, Abandoned, KeysUsedUp };

// Runs one step of the designer. A step that ends by itself leaves no file
// open; whatever an abandoned step held is given back, as the main loop
// does.
template <class Op>
End Run(Op&& op) {
  End end = End::Done;
  try {
    op();
  } catch (const platform::AbandonFunction&) {
    end = End::Abandoned;
  } catch (const platform::ProgramEnd&) {
    end = End::KeysUsedUp;
  }
  if (end == End::Done) Check(platform::OpenFileCount() == 0, "a step that ended by itself left a file open");
  platform::CloseAllFiles();
  platform::AbandonPrintRun();
  return end;
}

// Splits the input: the first `count` bytes (fewer when it is shorter) and
// the rest.
struct Input {
  std::span<const std::uint8_t> bytes;
  std::uint8_t Byte() {
    if (bytes.empty()) return 0;
    const std::uint8_t b = bytes.front();
    bytes = bytes.subspan(1);
    return b;
  }
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = std::min(count, bytes.size());
    const auto part = bytes.first(n);
    bytes = bytes.subspan(n);
    return part;
  }
};

// The page as it stands, to compare a part of it with later.
using PageCopy = platform::PageMemory;
inline PageCopy Snapshot() { return platform::Page(); }

// Whether the page equals the copy outside (inside) a rectangle of pixels,
// widened to whole bytes. Compared a pixel line at a time.
inline bool SameRows(const PageCopy& before, int x1, int y1, int x2, int y2, bool inside) {
  const auto& page = platform::Page();
  const std::size_t from = std::size_t(x1 / 8), to = std::size_t(x2 / 8) + 1;  // bytes of a line
  for (int y = 0; y < screen::kPageHeight; ++y) {
    const std::size_t line = std::size_t(screen::PixelAddress(0, y));
    const bool in_rows = y >= y1 && y <= y2;
    const auto same = [&](std::size_t a, std::size_t b) {
      return a >= b || std::memcmp(page.data() + line + a, before.data() + line + a, b - a) == 0;
    };
    if (inside) {
      if (in_rows && !same(from, to)) return false;
    } else if (!in_rows) {
      if (!same(0, screen::kLineBytes)) return false;
    } else if (!same(0, from) || !same(to, screen::kLineBytes)) {
      return false;
    }
  }
  return true;
}
inline bool SameOutside(const PageCopy& before, int x1, int y1, int x2, int y2) {
  return SameRows(before, x1, y1, x2, y2, false);
}
inline bool SameInside(const PageCopy& before, int x1, int y1, int x2, int y2) {
  return SameRows(before, x1, y1, x2, y2, true);
}

// The pixels of the card frame: columns 0 to 2 and 283 to 285, rows 0, 1,
// 346 and 347 between them.
inline std::vector<int> CardFramePixels() {
  std::vector<int> pixels;
  for (int y = 0; y < screen::kPageHeight; ++y) {
    for (int x = 0; x <= 285; ++x) {
      if (x <= 2 || x >= 283 || y <= 1 || y >= 346) pixels.push_back(screen::ReadPixel(x, y));
    }
  }
  return pixels;
}

// A page with a pattern on it, so that writes show wherever they land.
inline void PatternPage() {
  auto& page = platform::Page();
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::uint8_t(i * 37 + (i >> 7));
}

}  // namespace fuzzing
