// Listing files: any bytes as the picture listing "bild.dir" (the directory
// command leaves it as it is), read into the picture list and picked from
// with cursor keys taken from the first input bytes.
#include "fuzz_support.hpp"
#include "pictures/file_picker.hpp"

namespace {

constexpr const char* kPickKeys[] = {"UP", "DOWN", "LEFT", "RIGHT", "IDLE", "x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  std::string keys;
  const int moves = in.Byte() % 8;
  for (int i = 0; i < moves; ++i) keys += std::string(kPickKeys[in.Byte() % std::size(kPickKeys)]) + " ";
  keys += "CR";

  Workspace& ws = Fresh();
  Workspace::Write(ws.bilder / "bild.dir", in.bytes);
  platform::faults::SkipListingWrites(true);
  const End listed = Run([] { pictures::MakeListing(pictures::ListKind::Pictures); });
  platform::faults::SkipListingWrites(false);
  if (listed != End::Done) return 0;

  const int count = pictures::NameCount(pictures::ListKind::Pictures);
  const auto& names = screen::Shared().PictureNames;
  Check(count >= 0 && count <= 35, "more names than the list holds");
  for (int i = 1; i <= count; ++i) Check(names[std::size_t(i)].size() <= 8, "a name longer than 8 characters");
  for (int i = count + 1; i < screen::kNameListSize; ++i) Check(names[std::size_t(i)].empty(), "the footer became a name");

  UseKeys(keys);
  std::optional<int> chosen;
  Run([&] { chosen = pictures::Pick(pictures::ListKind::Pictures); });
  if (chosen) {
    Check(*chosen >= 1 && *chosen <= count, "the picker chose an entry that holds no name");
    const std::string file = pictures::ChosenFile(pictures::ListKind::Pictures, *chosen);
    Check(file.starts_with("a:\\bilder\\") && file.ends_with(".shp"), "a chosen file off the picture path");
  }
  return 0;
}
