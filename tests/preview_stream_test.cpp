// Long runs drawn as they go: sheets taken from the printer model as it
// finishes them, zlib streams deflated in pieces, and the preview written
// piece by piece giving the same files as the whole run.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "escp/deflate.hpp"
#include "escp/model.hpp"
#include "escp/render.hpp"
#include "escp/writers.hpp"
#include "platform/preview_files.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using escp::Model;
using escp::Paper;
using Bytes = std::vector<std::uint8_t>;

constexpr int ESC = 27;

Bytes B(std::initializer_list<int> values) { return Bytes(values.begin(), values.end()); }
// The left operand comes in by value, so the sum grows in a copy and a shared piece such as kBand
// stays as it is when several runs use it.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Each round copies what is there so far, which is cheap at this size: kBand is 12 bytes, so even
// 200 bands make only 2400. With n = 0 the result is empty.
Bytes Repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out = out + b;
  return out;
}

// A band of 8 pins across a few columns, then a line feed of 1/6 inch.
const Bytes kBand = B({ESC, 'K', 6, 0, 0xFF, 0x81, 0xFF, 0x81, 0xFF, 0x81, 13, 10});

struct StreamCase {
  const char* what;
  escp::Setup setup;
  Bytes bytes;
};

// The order matters: the last test takes the run at index 2. In the first run one form feed ends
// sheet 1 and the next leaves sheet 2 without ink. At 1/6 inch a line, 150 bands take 25 inches,
// more than two A4 sheets, and 200 bands over 33. ESC O turns off the skip over the fold, so bands
// can fall across it; ESC j feeds the paper back.
std::vector<StreamCase> Runs() {
  const escp::Setup a4 = escp::DefaultSetup(Model::Pins9), lq = escp::DefaultSetup(Model::Pins24);
  const escp::Setup fanfold = escp::DefaultSetup(Model::Pins9, Paper::Fanfold12);
  return {
      {"four A4 sheets, the second blank", a4, kBand + B({12, 12}) + kBand + B({12}) + Text("x")},
      {"A4 lines running over the bottom", lq, Repeat(kBand, 150)},
      {"fanfold without skip, a band across each fold", fanfold, B({ESC, 'O'}) + Repeat(kBand, 200)},
      {"fanfold with reverse feeds and form feeds", fanfold,
       Repeat(kBand + B({ESC, 'j', 200}) + kBand + B({12}), 3) + kBand},
      {"nothing on paper", a4, B({10, 12, 12})},
  };
}

// Makes one number of each dot, in the order the pages hold them, so two printouts compare as
// plain lists. With a height of 1000 the dot x = 7, y = 5 of the second page becomes (1000 + 5) *
// 100000 + 7 = 100500007. This keeps dots apart only while x stays below 100000.
std::vector<std::int64_t> Flat(const std::vector<escp::Page>& pages, std::int64_t height) {
  std::vector<std::int64_t> all;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (const escp::Dot& d : pages[p].dots) all.push_back((std::int64_t(p) * height + d.y) * 100000 + d.x);
  }
  // A blank sheet adds no dots, so it is this count that notices a blank sheet lost or added at
  // the end.
  all.push_back(std::int64_t(pages.size()));
  return all;
}

TEST(EscpModel, SheetsTakenWhileTheRunGoesAreTheWholeRunsSheets) {
  for (const StreamCase& r : Runs()) {
    SCOPED_TRACE(r.what);
    const escp::Printout whole = escp::Interpret(r.bytes, r.setup);
    // Pieces of one byte cut every command apart: the four bytes ESC K 6 0 of a band arrive in
    // four calls, so the printer must keep a half-read command between them.
    for (const std::size_t piece : {std::size_t(1), std::size_t(5), std::size_t(64)}) {
      escp::Printer p = escp::PowerOn(r.setup);
      std::vector<escp::Page> taken;
      std::size_t most_held = 0;
      for (std::size_t at = 0; at < r.bytes.size(); at += piece) {
        escp::Feed(p, std::span(r.bytes).subspan(at, std::min(piece, r.bytes.size() - at)));
        for (escp::Page& page : escp::TakeFinishedPages(p)) taken.push_back(std::move(page));
        // Counted after the finished sheets were taken, so it measures what the printer still
        // keeps for itself.
        most_held = std::max(most_held, p.pages.size());
      }
      // The printer holds no more than the sheet it is on and, on fanfold,
      // the one above the top of its form.
      EXPECT_LE(most_held, 2u);
      // The printer is moved from here and must not be fed again. What Finish returns comes after
      // the sheets already taken, so appending keeps the sheet order.
      escp::Printout rest = escp::Finish(std::move(p));
      for (escp::Page& page : rest.pages) taken.push_back(std::move(page));
      ASSERT_EQ(Flat(taken, whole.sheet.height), Flat(whole.pages, whole.sheet.height)) << "pieces of " << piece;
    }
  }
}

TEST(Deflate, PiecesMadeApartAreOneZlibStream) {
  Bytes all;
  std::vector<escp::DeflatePiece> pieces;
  escp::ZlibStream stream;
  // Size 0 checks that an empty piece does no harm in the middle of a stream; 70000 and 300000 are
  // longer than the 32 KiB window of deflate.
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(70000), std::size_t(300000)}) {
    Bytes part(size);
    // 40 of every 251 positions get a changing byte and the rest are 0, so the data has both long
    // runs and places that do not repeat.
    for (std::size_t i = 0; i < size; ++i) part[i] = std::uint8_t((i * 7 + size) % 251 < 40 ? i : 0);
    pieces.push_back(escp::Deflate(part));
    stream.Add(pieces.back());
    EXPECT_EQ(pieces.back().adler, std::uint32_t(adler32(1, part.data(), uInt(part.size()))));
    all = all + part;
  }
  EXPECT_EQ(stream.adler, std::uint32_t(adler32(1, all.data(), uInt(all.size()))));
  // A zlib stream ends with the Adler-32 of all its data, so End comes after every Add. uncompress
  // checks that sum, and Z_OK therefore vouches for the joined checksum too.
  Bytes z = escp::ZlibStream::Begin();
  for (const auto& piece : pieces) z = z + piece.bytes;
  z = z + stream.End();
  // The spare byte leaves room for a stream that unpacks to one byte too many; the resize below
  // then makes the comparison fail on the length.
  Bytes back(all.size() + 1);
  uLongf length = uLongf(back.size());
  ASSERT_EQ(uncompress(back.data(), &length, z.data(), uLong(z.size())), Z_OK);
  back.resize(length);
  EXPECT_TRUE(back == all);
}

// The files of a preview folder, by name.
std::vector<std::pair<std::string, std::string>> Files(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files.emplace_back(entry.path().filename().string(), testing_support::ReadFile(entry.path()));
  }
  // A directory is listed in no fixed order, so two equal folders compare equal only once sorted.
  std::sort(files.begin(), files.end());
  return files;
}

// A PNG read back by libpng as 8-bit grey.
std::vector<std::uint8_t> Pixels(const std::string& file_bytes, int& width, int& height) {
  // An empty result means libpng refused the file, and width and height then keep the caller's
  // values. The format has to be set between the two calls, because PNG_IMAGE_SIZE depends on it.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file_bytes.data(), file_bytes.size())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = int(image.width);
  height = int(image.height);
  return pixels;
}

TEST(PreviewStream, PiecesOfAnySizeWriteTheFilesOfTheWholeRun) {
  const testing_support::TempDir tmp;
  for (const StreamCase& r : Runs()) {
    for (const bool strip : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (strip ? ", strip" : ""));
      std::string error;
      platform::PreviewFiles whole, pieces;
      const fs::path a = tmp.path / "whole", b = tmp.path / "pieces";
      // Both folders are used again for every run and for both values of strip; files left from
      // the round before would shift the comparison.
      fs::remove_all(a);
      fs::remove_all(b);
      ASSERT_TRUE(platform::WritePreview(r.bytes, r.setup, a, error, whole, strip)) << error;
      const platform::PreviewRunPtr run = platform::StartPreview(r.setup, b, strip, error);
      ASSERT_TRUE(run) << error;
      for (std::size_t at = 0; at < r.bytes.size(); at += 3) {
        ASSERT_TRUE(platform::FeedPreview(*run, std::span(r.bytes).subspan(at, std::min<std::size_t>(3, r.bytes.size() - at)), error));
      }
      ASSERT_TRUE(platform::FinishPreview(*run, pieces, error)) << error;
      EXPECT_EQ(Files(a), Files(b));
      EXPECT_EQ(whole.pngs.size(), pieces.pngs.size());
      EXPECT_EQ(whole.first_page_reduced.width, pieces.first_page_reduced.width);
      EXPECT_TRUE(whole.first_page_reduced.bits == pieces.first_page_reduced.bits);

      // The pictures are those of the sheets rendered and laid out whole.
      const escp::Printout out = escp::Interpret(r.bytes, r.setup);
      std::vector<escp::Raster> sheets;
      const int dpi = out.sheet.continuous ? escp::kContinuousPreviewDpi : escp::kPreviewDpi;
      for (const escp::Page& page : out.pages) sheets.push_back(escp::RenderPage(out, page, {dpi, dpi}));
      const escp::PreviewPages laid = escp::LayOutPreview(sheets, out.sheet, strip);
      ASSERT_EQ(laid.pages.size(), whole.pngs.size());
      EXPECT_EQ(whole.pdf.empty(), laid.pages.empty());
      // Compared as decoded pixels, not as file bytes, so only the picture counts and not how it
      // was packed.
      for (std::size_t p = 0; p < laid.pages.size(); ++p) {
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(escp::PngImage(laid.pages[p], dpi, dpi, expected, error, laid.perforations[p]));
        int w = 0, h = 0, ew = 0, eh = 0;
        const std::vector<std::uint8_t> got = Pixels(testing_support::ReadFile(whole.pngs[p]), w, h);
        const std::vector<std::uint8_t> want = Pixels(std::string(expected.begin(), expected.end()), ew, eh);
        ASSERT_FALSE(got.empty()) << "libpng cannot read " << whole.pngs[p];
        EXPECT_EQ(std::pair(w, h), std::pair(ew, eh));
        EXPECT_TRUE(got == want) << "sheet " << p + 1;
      }
    }
  }
}

TEST(PreviewStream, ARunDroppedOrFailingLeavesNothingBehind) {
  const testing_support::TempDir tmp;
  // The fanfold run of 200 bands fills more than one sheet, so some files are already written
  // before the run is finished.
  const StreamCase r = Runs()[2];
  std::string error;
  {
    const platform::PreviewRunPtr run = platform::StartPreview(r.setup, tmp.path / "druck", false, error);
    ASSERT_TRUE(run) << error;
    ASSERT_TRUE(platform::FeedPreview(*run, r.bytes, error));
    EXPECT_FALSE(fs::is_empty(tmp.path / "druck")) << "the sheets finished so far are written";
  }
  // The run was dropped at the end of the block without FinishPreview, and that alone must delete
  // its files. The folder itself stays.
  EXPECT_TRUE(fs::is_empty(tmp.path / "druck"));
  // A plain file stands where a parent folder is needed, so the folder below it cannot be made.
  testing_support::WriteFile(tmp.path / "file", "");
  EXPECT_FALSE(platform::StartPreview(r.setup, tmp.path / "file" / "druck", false, error));
  EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
}

}  // namespace
