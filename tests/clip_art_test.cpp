// Clip-art libraries of the era brought in with zimbelo-convert
// library-import: each kind read bit for bit with its names, bad files
// refused with their reason and nothing written, long libraries split, and
// a library in our own layout shown by F2 as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/common/clip_art.hpp"
#include "programs/common/formats.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::Bytes;
using testing_support::TempDir;

// Goes through the support library's string reader. The iterator copy carries zero bytes over, so
// binary libraries arrive at full length.
Bytes ReadBytes(const fs::path& file) {
  const std::string s = testing_support::ReadFile(file);
  return Bytes(s.begin(), s.end());
}
// Building the string from iterators instead of a C string keeps embedded zeros, which the POG
// case with six zero bytes relies on.
void WriteBytes(const fs::path& file, const Bytes& bytes) {
  testing_support::WriteFile(file, std::string(bytes.begin(), bytes.end()));
}

// Fills a picture with slanting stripes that depend on the seed: 7 * seed shifts the phase modulo
// 13, and the threshold of 4, 5 or 6 changes the stripe width. Neither axis is symmetric, so
// mirrored, shifted or swapped pictures compare unequal. The rule repeats after 39 seeds (13 * 3),
// so the pictures of a list no longer than that all differ.
Bitmap Pattern(int seed, int width = 88, int height = 52) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.Set(x, y, ((x * 5 + y * 3 + seed * 7) % 13) < 4 + seed % 3);
  }
  return b;
}

// Picture i gets seed i, so a wrong order or an offset by one shows when lists are compared.
std::vector<Bitmap> Patterns(int count) {
  std::vector<Bitmap> out;
  for (int i = 0; i < count; ++i) out.push_back(Pattern(i));
  return out;
}

// Runs the real converter as a separate process, so the tests see what a user sees: exit status,
// standard output and error text. For library-import the arguments are the target file, then the
// libraries, then the options.
testing_support::ProgramRun Convert(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZIMBELO_CONVERT_BINARY, args);
}

// Reads a result back with the programs' own picture reader. A failed read is recorded but does
// not stop the test, since gtest's ASSERT macros cannot be used in a function that returns a
// value; callers then compare whatever was read.
std::vector<Bitmap> PicturesOf(const fs::path& shp) {
  std::vector<Bitmap> pictures;
  std::string error;
  EXPECT_TRUE(content::ReadPictures(ReadBytes(shp), pictures, error)) << shp << ": " << error;
  return pictures;
}

TEST(ClipArt, TheWritersFollowTheFormatFacts) {
  // Two opposite corners are enough to fix bit order and row order: pixel (87, 51) lies in byte 51
  // * 11 + 10 = 571, at its lowest bit.
  Bitmap corners(88, 52);
  corners.Set(0, 0);
  corners.Set(87, 51);
  const Bytes dat = content::DatFileBytes({corners});
  // Stops here on a wrong size, because the next lines index up to byte 571.
  ASSERT_EQ(dat.size(), 572u);
  EXPECT_EQ(dat[0], 0x80);    // leftmost pixel in the high bit, 1 = ink
  EXPECT_EQ(dat[571], 0x01);  // 11 bytes a row, top row first
  // 258 is 0x0102, so the two count bytes differ and a swapped order or a one-byte count would
  // fail.
  const Bytes pog = content::PogFileBytes(std::vector<Bitmap>(258, corners));
  EXPECT_EQ(pog.size(), 10u + 258 * 572);
  EXPECT_EQ(pog[8], 2);  // the count, little-endian at byte 8
  EXPECT_EQ(pog[9], 1);
  // Each segment takes 577 bytes: a 4-byte head, 572 bytes of pixels and one more byte. The second
  // picture therefore starts at 577 with 0x0B, height 52 and width 88.
  const Bytes shp = content::SegmentFileBytes({corners, corners});
  ASSERT_EQ(shp.size(), 2u * 577);
  EXPECT_EQ((Bytes{shp[577], shp[578], shp[579]}), (Bytes{0x0B, 52, 88}));
  EXPECT_EQ(shp[4 + 577], 0x80);  // picture k at 4 + 577 k, as in our picture files
}

// One library kind: the file names to write, the writer that produces the bytes, and the label the
// converter must print after the picture count.
struct KindCase {
  const char* library;
  const char* names;
  Bytes (*write)(const std::vector<Bitmap>&);
  const char* kind;
};

TEST(ClipArt, EveryKindComesInBitForBitWithItsNames) {
  const KindCase cases[] = {
      {"GR1.DAT", "GR1.NAM", content::DatFileBytes, "DAT"},
      {"tiere.pog", "tiere.pnm", content::PogFileBytes, "POG"},
      {"FEST.SHP", "FEST.SDR", content::SegmentFileBytes, "SHP"},
      // The kind is told by content: a DAT library under another name.
      {"bilder.lib", "bilder.nam", content::DatFileBytes, "DAT"},
  };
  const std::vector<Bitmap> pictures = Patterns(17);
  std::vector<std::string> names;
  for (int i = 0; i < 17; ++i) names.push_back("Bild Nummer " + std::to_string(i + 1));
  names[3] = "Fifteen chars!!";  // the longest a 16-byte record holds
  for (const KindCase& c : cases) {
    // A fresh directory for each case, because the import refuses to replace an existing neu.shp
    // without --force.
    TempDir dir;
    WriteBytes(dir.path / c.library, c.write(pictures));
    // The names file is not passed on the command line; the importer has to find it beside the
    // library by its base name.
    WriteBytes(dir.path / c.names, content::NamesFileBytes(names));
    const auto run = Convert({"library-import", (dir.path / "neu.shp").string(), (dir.path / c.library).string()});
    ASSERT_EQ(run.status, 0) << c.library << ": " << run.err;
    EXPECT_NE(run.out.find(std::string("17 ") + c.kind), std::string::npos) << run.out;
    EXPECT_EQ(PicturesOf(dir.path / "neu.shp"), pictures) << c.library;
    std::string expected;
    for (const auto& n : names) expected += n + "\n";
    EXPECT_EQ(testing_support::ReadFile(dir.path / "neu.txt"), expected) << c.library;
    // Ours already: said so, for the kind that shares the layout only.
    EXPECT_EQ(run.out.find("can be used as it is") != std::string::npos, std::string(c.kind) == "SHP") << run.out;
    // The imported file must also be usable by another command, not just by the reader in this
    // test.
    const auto sheet = Convert({"contact-sheet", (dir.path / "neu.shp").string(), (dir.path / "s.png").string()});
    EXPECT_EQ(sheet.status, 0) << sheet.err;
  }
}

TEST(ClipArt, ManyPicturesAreSplitAndOnlyChosenOnesTaken) {
  TempDir dir;
  // 100 pictures go into the DAT and 60 into the POG. A target file takes 150, so the split falls
  // inside the second library, after its 50th picture.
  const std::vector<Bitmap> pictures = Patterns(160);
  WriteBytes(dir.path / "a.dat", content::DatFileBytes(std::vector<Bitmap>(pictures.begin(), pictures.begin() + 100)));
  WriteBytes(dir.path / "b.pog", content::PogFileBytes(std::vector<Bitmap>(pictures.begin() + 100, pictures.end())));
  // Two libraries in order, and an 8-letter name shortened for its parts.
  const auto run = Convert({"library-import", (dir.path / "weihnach.shp").string(), (dir.path / "a.dat").string(),
                            (dir.path / "b.pog").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PicturesOf(dir.path / "weihnach.shp"), std::vector<Bitmap>(pictures.begin(), pictures.begin() + 150));
  // The part suffix must fit in eight letters: weihnach is cut to weihna before -2 is added. The
  // ten remaining pictures land here.
  EXPECT_EQ(PicturesOf(dir.path / "weihna-2.shp"), std::vector<Bitmap>(pictures.begin() + 150, pictures.end()));
  EXPECT_FALSE(fs::exists(dir.path / "weihnach.txt"));  // no names, no names file

  const auto only = Convert({"library-import", (dir.path / "wahl.shp").string(), (dir.path / "a.dat").string(),
                             (dir.path / "b.pog").string(), "--only", "2,101-103"});
  ASSERT_EQ(only.status, 0) << only.err;
  // --only counts from 1 across all libraries in order, and ranges include both ends: 2 is index
  // 1, and 101 is the first picture of b.pog, index 100.
  EXPECT_EQ(PicturesOf(dir.path / "wahl.shp"),
            (std::vector<Bitmap>{pictures[1], pictures[100], pictures[101], pictures[102]}));
  // Nothing replaced without --force.
  const auto again = Convert({"library-import", (dir.path / "wahl.shp").string(), (dir.path / "a.dat").string()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
}

TEST(ClipArt, SegmentPicturesOfAnotherSizeAreFitted) {
  TempDir dir;
  // One picture is smaller than 88 x 52 and one is exactly twice that size in both directions.
  const Bitmap small = Pattern(1, 40, 20), large = Pattern(2, 176, 104);
  WriteBytes(dir.path / "mix.shp", content::SegmentFileBytes({small, large}));
  const auto run = Convert({"library-import", (dir.path / "neu.shp").string(), (dir.path / "mix.shp").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The notice goes to the error stream although the import succeeds with status 0.
  EXPECT_NE(run.err.find("2 pictures are not 88 x 52"), std::string::npos) << run.err;
  const auto pictures = PicturesOf(dir.path / "neu.shp");
  ASSERT_EQ(pictures.size(), 2u);
  for (int y = 0; y < 20; ++y) {
    // The small picture keeps its pixels and is centred: (88 - 40) / 2 = 24 and (52 - 20) / 2 =
    // 16.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(pictures[0].At(24 + x, 16 + y), small.At(x, y)) << x << "," << y;
  }
  // For the large picture only a fair amount of ink is required, more than 500 of 4576 pixels, so
  // the method of reduction is left open.
  EXPECT_GT(std::count(pictures[1].ink.begin(), pictures[1].ink.end(), 1), 500);
}

TEST(ClipArt, BadLibrariesAreRefusedWithTheirReasonAndNothingWritten) {
  const Bytes one_dat = content::DatFileBytes({Pattern(1)});
  Bytes bad_head = content::SegmentFileBytes({Pattern(1), Pattern(2)});
  // Byte 577 is the first byte of the second head. The first picture stays intact, so the message
  // must name picture 2 and its offset.
  bad_head[577] = 0x0C;
  Bytes cut_segment = content::SegmentFileBytes({Pattern(1)});
  cut_segment.resize(300);
  Bytes miscounted = content::PogFileBytes({Pattern(1), Pattern(2)});
  // The header now claims 3 pictures while the data holds 2.
  miscounted[8] = 3;
  const struct {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"half.dat", Bytes(one_dat.begin(), one_dat.begin() + 400), "not a whole number of 572-byte pictures"},
      {"count.pog", miscounted, "header counts 3 pictures"},
      {"short.pog", Bytes(6, 0), "shorter than the 10-byte header"},
      {"head.shp", bad_head, "picture 2 (byte 577): its head begins with 12, not 11 (0x0B)"},
      {"cut.sdr", cut_segment, "needs 577 bytes, the file has 300 left"},
      {"first.shp", Bytes(577, 0x42), "first picture's head begins with 66"},
      {"leer.dat", Bytes{}, "empty"},
      {"raetsel.bin", Bytes(100, 1), "not a picture library of a known kind"},
  };
  TempDir dir;
  // All cases share one directory and one target, so a file left by any of them would also fail
  // the checks that follow.
  for (const auto& c : cases) {
    WriteBytes(dir.path / c.name, c.bytes);
    const auto run = Convert({"library-import", (dir.path / "neu.shp").string(), (dir.path / c.name).string()});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path / "neu.shp")) << c.name;
  }
  WriteBytes(dir.path / "gut.dat", one_dat);
  // 20 bytes is no multiple of the 16-byte name record, so a good library is refused because of
  // its names file.
  WriteBytes(dir.path / "schlecht.nam", Bytes(20, 'a'));
  const auto names = Convert({"library-import", (dir.path / "neu.shp").string(), (dir.path / "gut.dat").string(),
                              "--names", (dir.path / "schlecht.nam").string()});
  EXPECT_EQ(names.status, 1);
  EXPECT_NE(names.err.find("16-byte names"), std::string::npos) << names.err;
  const auto only = Convert({"library-import", (dir.path / "neu.shp").string(), (dir.path / "gut.dat").string(),
                             "--only", "2"});
  // The library holds a single picture, so the valid range in the message is 1 to 1.
  EXPECT_EQ(only.status, 1);
  EXPECT_NE(only.err.find("from 1 to 1"), std::string::npos) << only.err;
  EXPECT_FALSE(fs::exists(dir.path / "neu.shp"));
}

TEST(ClipArt, ALibraryInOurLayoutIsShownByF2AsItIs) {
  TempDir dir;
  const fs::path ws = dir.path / "ws";
  testing_support::MakeWorkspace(ws);
  const std::vector<Bitmap> pictures = Patterns(3);
  // The list shows aaaa.shp first.
  WriteBytes(ws / "a" / "bilder" / "aaaa.shp", content::SegmentFileBytes(pictures));
  // The library was put straight into the workspace without the converter; the keys open the list
  // and take its first entry.
  const auto run = testing_support::RunZimbelo(ws, "F2 CR IDLE");
  ASSERT_EQ(run.status, 0) << run.err;
  for (int s = 0; s < 3; ++s) {
    // The three slots start at x = 328, 456 and 584, all at y = 20.
    const int x0 = 328 + 128 * (s % 3), y0 = 20;
    int wrong = 0;
    for (int y = 0; y < 52; ++y) {
      // Mismatches are counted so that a bad slot reports one number instead of up to 4576
      // failures.
      for (int x = 0; x < 88; ++x) wrong += run.page.At(x0 + x, y0 + y) != (pictures[std::size_t(s)].At(x, y) ? 1 : 0);
    }
    EXPECT_EQ(wrong, 0) << "slot " << s + 1;
  }
}

}  // namespace
