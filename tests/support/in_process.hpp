// Helpers for tests that run parts of the designer inside the test
// program: a clean platform state, a recording error handler, key scripts,
// and the text of the page read back cell by cell through the text font.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "platform/platform.hpp"
#include "screen/screen_page.hpp"
#include "screen/shared.hpp"
#include "escp/text_font.hpp"
#include "screen/ui.hpp"
#include "support/run_zimbelo.hpp"

namespace testing_support {

// Codes seen by RecordAndAbandon since the last ResetPlatform.
inline std::vector<platform::ErrorCode>& RaisedCodes() {
  static std::vector<platform::ErrorCode> codes;
  return codes;
}

// A handler for unit tests: notes the code and gives the function up.
inline platform::Outcome RecordAndAbandon(platform::ErrorCode code) {
  RaisedCodes().push_back(code);
  return platform::Outcome::Abandon;
}

// Runs op under RecordAndAbandon. Returns the code it raised, None when it
// raised nothing. A raised code must end op by AbandonFunction.
template <class Op>
platform::ErrorCode CodeRaisedBy(Op&& op) {
  platform::InstallErrorHandler(RecordAndAbandon);
  RaisedCodes().clear();
  bool abandoned = false;
  try {
    op();
  } catch (const platform::AbandonFunction&) {
    abandoned = true;
  }
  if (RaisedCodes().empty()) {
    EXPECT_FALSE(abandoned);
    return platform::ErrorCode::None;
  }
  EXPECT_TRUE(abandoned) << "a raised code must abandon the function";
  EXPECT_EQ(RaisedCodes().size(), 1u);
  return RaisedCodes().front();
}

// A headless front end on a virtual clock whose pump calls the hook (when
// set): the hook sees the page at every pause and every waiting read.
inline std::function<void()>& PumpHook() {
  static std::function<void()> hook;
  return hook;
}

// Back to a known state: headless, virtual clock, no keys, no script (a
// keyboard read after the script ends the run by ProgramEnd, so a test
// never hangs), no open files, a dark page, fresh shared arrays, the
// recording handler.
inline void ResetPlatform() {
  platform::Frontend fe = platform::HeadlessFrontend(false);
  fe.pump = [](bool, int) {
    if (PumpHook()) PumpHook()();
  };
  PumpHook() = nullptr;
  platform::UseFrontend(fe);
  platform::ClearKeyBuffer();
  platform::UsePointerReader({});
  platform::UseKeyScript({});
  platform::EndWhenScriptDone(true);
  platform::CloseAllFiles();
  platform::InstallErrorHandler(RecordAndAbandon);
  RaisedCodes().clear();
  screen::ClearPage();
  screen::Locate(1, 1);
  screen::CreateSharedArrays();
  screen::ErrorHint().clear();
  screen::KeyCode() = 0;
}

// After a test: no open file, no keys or script, no handler, keyboard reads
// wait again.
inline void ReleasePlatform() {
  platform::CloseAllFiles();
  platform::UseKeyScript({});
  platform::ClearKeyBuffer();
  platform::EndWhenScriptDone(false);
  platform::InstallErrorHandler(nullptr);
}

// Whether two page dumps show the same card (the rest of the page aside).
inline bool SameCardArea(const PageDump& a, const PageDump& b) {
  for (int y = screen::kCardArea.y1; y <= screen::kCardArea.y2; ++y) {
    for (int x = screen::kCardArea.x1; x <= screen::kCardArea.x2; ++x) {
      if (a.At(x, y) != b.At(x, y)) return false;
    }
  }
  return true;
}

// Parses a key script and feeds it to the keyboard; fails the test on a
// script error.
inline void UseKeys(const std::string& text) {
  platform::KeyScript script;
  platform::KeyScriptError error;
  ASSERT_TRUE(platform::ParseKeyScript(text, script, error)) << error.line << ": " << error.message;
  platform::UseKeyScript(std::move(script));
}

// How a menu function run by RunFunction ended.
enum class Ending { Returned, ScriptDone, Abandoned };

// Runs one function with a key script, as the main loop would: the script
// running out ends it, and an abandoned function comes back as Abandoned.
inline Ending RunFunction(const std::function<void()>& function, const std::string& keys) {
  UseKeys(keys);
  platform::EndWhenScriptDone(true);
  try {
    function();
    return Ending::Returned;
  } catch (const platform::ProgramEnd&) {
    return Ending::ScriptDone;
  } catch (const platform::AbandonFunction&) {
    return Ending::Abandoned;
  }
}

// The pixel a printed cell shows at (dx, dy), 0 <= dx < 9, 0 <= dy < 14:
// the glyph in the left eight columns, the ninth dark except for the
// block and line codes 176..223, which repeat their eighth column.
inline int CellPixel(unsigned char code, int dx, int dy) {
  const unsigned bits = escp::kTextFont[code][std::size_t(dy)];
  if (dx < 8) return int((bits >> (7 - dx)) & 1u);
  return (code >= 176 && code <= 223) ? int(bits & 1u) : 0;
}

using PixelAt = std::function<int(int x, int y)>;

// True when the cell at row, column (1-based) shows exactly code.
inline bool CellShows(const PixelAt& pixel, int row, int column, unsigned char code) {
  const int x0 = (column - 1) * screen::kCellWidth, y0 = (row - 1) * screen::kCellHeight;
  for (int dy = 0; dy < screen::kCellHeight; ++dy) {
    for (int dx = 0; dx < screen::kCellWidth; ++dx) {
      if (pixel(x0 + dx, y0 + dy) != CellPixel(code, dx, dy)) return false;
    }
  }
  return true;
}

// Reads length cells from row, column: each cell decoded by the glyph it
// shows (blank cells read as ' '; a cell that shows no glyph reads '\0').
inline std::string TextAt(const PixelAt& pixel, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) {
    char found = '\0';
    if (CellShows(pixel, row, c, ' ')) {
      found = ' ';
    } else {
      for (int code = 1; code < 256; ++code) {
        if (CellShows(pixel, row, c, static_cast<unsigned char>(code))) {
          found = static_cast<char>(code);
          break;
        }
      }
    }
    text.push_back(found);
  }
  return text;
}

// The same for the page in memory.
inline std::string PageText(int row, int column, int length) {
  return TextAt([](int x, int y) { return screen::ReadPixel(x, y); }, row, column, length);
}

// The same for a page dump of the real program.
inline std::string DumpText(const PageDump& dump, int row, int column, int length) {
  if (dump.width != screen::kPageWidth || dump.height != screen::kPageHeight) return "(no page dump)";
  return TextAt([&dump](int x, int y) { return dump.At(x, y); }, row, column, length);
}

}  // namespace testing_support
