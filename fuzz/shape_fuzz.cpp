// SPDX-License-Identifier: GPL-3.0-or-later
// Shape files: any bytes as the sample (".hbs") of a font, loaded into the
// block buffer and put in the font list as the lettering shows it.
#include "fuzz_support.hpp"
#include "lettering/font_file.hpp"
#include "lettering/lettering.hpp"
#include "screen/shape_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Workspace& ws = Fresh();
  Workspace::Write(ws.schrift / "fzz-14x1.hbs", {data, size});
  PatternPage();
  const PageCopy before = Snapshot();
  auto& buffer = screen::Shared().BlockBuffer;
  buffer.fill(0xEE);
  const End end = Run([] { lettering::ShowFontSample("fzz-14x1"); });
  Check(SameInside(before, 0, 0, 287, screen::kPageHeight - 1), "a sample reached the card");
  if (end == End::Done) {
    // A sample that was shown came whole from the file, behind its header.
    Check(size >= 7 && data[0] == 0xFD, "a sample without its marker was shown");
    const std::size_t n = std::size_t(data[5] | (data[6] << 8));
    Check(n <= buffer.size() && size >= 7 + n, "a sample was shown from bytes the file does not hold");
    Check(std::equal(buffer.begin(), buffer.begin() + std::ptrdiff_t(n), data + 7), "the block buffer differs from the file");
  }
  return 0;
}
