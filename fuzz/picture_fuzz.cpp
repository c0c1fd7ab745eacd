// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files: any bytes as a ".shp" file, counted and shown page by
// page in the slots of the work area; the first eight bytes also give a
// file size to count pictures for.
#include <cstring>

#include "fuzz_support.hpp"
#include "pictures/picture_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  if (size >= 8) {
    std::int64_t any_size = 0;
    std::memcpy(&any_size, data, sizeof any_size);
    const std::int32_t last = pictures::LastPictureIndex(any_size);
    Check(last >= -1, "a picture index below -1");
    Check(last <= std::numeric_limits<std::int32_t>::max() - pictures::kSlotCount, "a page position past 32 bits");
  }

  Workspace& ws = Fresh();
  Workspace::Write(ws.bilder / "fuzz.shp", {data, size});
  pictures::WriteSlotTable();
  PatternPage();
  // The slots, the loading note on row 23 and nothing else.
  const int x1 = pictures::SlotX(1), y1 = pictures::SlotY(1);
  const int x2 = pictures::SlotX(15) + pictures::kPictureWidth, y2 = 23 * screen::kCellHeight - 1;
  const PageCopy before = Snapshot();

  std::int32_t last = -2;
  if (Run([&] { last = pictures::CountPictures("a:\\bilder\\fuzz.shp"); }) != End::Done) return 0;
  Check(last == pictures::LastPictureIndex(std::int64_t(size)), "the count differs from the file size");
  for (const std::int32_t first : {0, last - last % 15, last + 1}) {
    if (first < 0) continue;
    std::int32_t next = 0;
    if (Run([&] { next = pictures::LoadPage("a:\\bilder\\fuzz.shp", first, last); }) == End::Done) {
      Check(next == first + 15, "a page that does not end 15 pictures on");
    }
    Check(SameOutside(before, x1, y1, x2, y2), "a picture page wrote outside its slots");
  }
  return 0;
}
