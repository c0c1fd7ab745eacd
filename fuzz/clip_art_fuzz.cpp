// Clip-art libraries: any bytes as a DAT, POG, SHP or unnamed file (the
// first byte chooses the extension), and as a names file. What is read must
// be whole pictures that write back to the same pictures.
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "programs/common/clip_art.hpp"

// Reads the same arbitrary bytes twice, as a picture library and as a names file. The first byte
// picks the extension and the rest is the file. An accepted library has its picture sizes checked,
// is written out again and read back to compare; a refused one must give a reason. The names are
// then read whatever came of the library.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzing::Check;
  if (size == 0) return 0;
  constexpr const char* kExtensions[] = {".dat", ".pog", ".shp", ".sdr", ".lib"};
  const std::string extension = kExtensions[data[0] % 5];
  // At least one byte is present here, so the shortest input gives an empty file and size - 1
  // cannot wrap.
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  content::Library library;
  std::string error;
  if (content::ReadLibrary(file, extension, library, error)) {
    Check(!library.pictures.empty(), "a library read without pictures");
    for (const content::Bitmap& p : library.pictures) {
      Check(p.width >= 1 && p.width <= 255 && p.height >= 1 && p.height <= 255, "a picture size no head can give");
      Check(library.kind == content::LibraryKind::Segments || (p.width == 88 && p.height == 52),
            "a fixed-size library with a picture not 88 x 52");
    }
    // The writer follows the kind that was found, not the extension, while the reading back uses
    // the same extension as before.
    const std::vector<std::uint8_t> again = library.kind == content::LibraryKind::Dat ? content::DatFileBytes(library.pictures)
                                            : library.kind == content::LibraryKind::Pog
                                                ? content::PogFileBytes(library.pictures)
                                                : content::SegmentFileBytes(library.pictures);
    content::Library reread;
    Check(content::ReadLibrary(again, extension, reread, error), "written pictures that do not read back");
    Check(reread.pictures == library.pictures, "pictures that change when written and read again");
    if (library.kind == content::LibraryKind::Dat) {
      // Both ranges have an end, so a difference in length fails as well as a changed byte.
      Check(std::equal(again.begin(), again.end(), file.begin(), file.end()), "a DAT file that does not write back");
    }
  } else {
    Check(!error.empty(), "a refusal without a reason");
  }

  std::vector<std::string> names;
  // An empty file counts as whole and must then give no names.
  const bool whole = file.size() % content::kLibraryNameBytes == 0;
  Check(content::ReadLibraryNames(file, names, error) == whole, "names read from a file of broken records");
  if (whole) {
    Check(names.size() == file.size() / content::kLibraryNameBytes, "not one name a record");
    for (const std::string& n : names) Check(n.size() < content::kLibraryNameBytes + 1, "a name past its record");
  }
  return 0;
}
