// SPDX-License-Identifier: GPL-3.0-or-later
// Listings, two ways, as the first byte chooses:
//   - any bytes as the picture listing "bild.dir", left on the disk as it
//     is (the directory command writes nothing), read into the picture
//     list and picked from with cursor keys taken from the next bytes;
//   - the rest of the input split at '/' into host file names in the
//     picture folder, listed by the platform and read back: every name
//     offered must open.
#include "fuzz_support.hpp"
#include "screen/file_picker.hpp"

namespace {

constexpr const char* kPickKeys[] = {"UP", "DOWN", "LEFT", "RIGHT", "IDLE", "x"};

void CheckNames(int count) {
  using fuzzing::Check;
  const auto& names = screen::Shared().PictureNames;
  Check(count >= 0 && count <= 35, "more names than the list holds");
  for (int i = 1; i <= count; ++i) Check(names[std::size_t(i)].size() <= 8, "a name longer than 8 characters");
  for (int i = count + 1; i < screen::kNameListSize; ++i) Check(names[std::size_t(i)].empty(), "the footer became a name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  const std::uint8_t mode = in.Byte();
  Workspace& ws = Fresh();
  for (const auto& old : fs::directory_iterator(ws.bilder)) {
    if (old.path().filename() != "bilder") fs::remove(old.path());
  }

  if ((mode & 0x80) != 0) {
    std::string name;
    int made = 0;
    const auto make = [&] {
      if (!name.empty() && name != "." && name != ".." && made < 50) {
        Workspace::Write(ws.bilder / name, {});
        ++made;
      }
      name.clear();
    };
    for (const std::uint8_t b : in.bytes) {
      if (b == '/' || b == 0) {
        make();
      } else if (name.size() < 40) {
        name.push_back(char(b));
      }
    }
    make();
    if (Run([] { screen::MakeListing(screen::ListKind::Pictures); }) != End::Done) return 0;
    const int count = screen::NameCount(screen::ListKind::Pictures);
    CheckNames(count);
    for (int i = 1; i <= count; ++i) {
      Check(platform::FileExists(screen::ChosenFile(screen::ListKind::Pictures, i)),
            "the list offers a picture file that does not open");
    }
    return 0;
  }

  std::string keys;
  const int moves = in.Byte() % 8;
  for (int i = 0; i < moves; ++i) keys += std::string(kPickKeys[in.Byte() % std::size(kPickKeys)]) + " ";
  keys += "CR";
  Workspace::Write(ws.bilder / "bild.dir", in.bytes);
  platform::faults::SkipListingWrites(true);
  const End listed = Run([] { screen::MakeListing(screen::ListKind::Pictures); });
  platform::faults::SkipListingWrites(false);
  if (listed != End::Done) return 0;
  const int count = screen::NameCount(screen::ListKind::Pictures);
  CheckNames(count);

  UseKeys(keys);
  int chosen = 0;  // nothing chosen: ESC, or the keys ran out
  Run([&] { chosen = screen::Pick(screen::ListKind::Pictures).value_or(0); });
  if (chosen != 0) {
    Check(chosen >= 1 && chosen <= count, "the picker chose an entry that holds no name");
    const std::string file = screen::ChosenFile(screen::ListKind::Pictures, chosen);
    Check(file.starts_with("a:\\bilder\\") && file.ends_with(".shp"), "a chosen file off the picture path");
  }
  return 0;
}
