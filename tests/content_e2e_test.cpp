// A fresh starter workspace in the real program, headless: the menu, F2
// with the starter pictures and an imported one, F3 with a starter font,
// F4 with the sample cards and an imported card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/screen_page.hpp"
#include "support/in_process.hpp"
#include "support/run_zimbelo.hpp"
#include "programs/common/bitmap.hpp"
#include "programs/common/compose.hpp"
#include "programs/common/cp437.hpp"
#include "programs/common/files.hpp"
#include "programs/common/formats.hpp"
#include "programs/common/image_io.hpp"

namespace {

namespace fs = std::filesystem;
using content::Bitmap;
using content::Bytes;
using testing_support::DumpText;
using testing_support::PageDump;
using testing_support::RunZimbelo;
using testing_support::TempDir;

Bytes ReadBytes(const fs::path& file) {
  const std::string s = testing_support::ReadFile(file);
  return Bytes(s.begin(), s.end());
}

int Convert(const std::vector<std::string>& args) {
  return testing_support::RunProgram(ZIMBELO_CONVERT_BINARY, args).status;
}

// Pixels of the page rectangle at (x, y) that differ from the image.
int Mismatches(const PageDump& page, int x, int y, const Bitmap& image) {
  int wrong = 0;
  for (int r = 0; r < image.height; ++r) {
    for (int c = 0; c < image.width; ++c) wrong += page.At(x + c, y + r) != (image.At(c, r) ? 1 : 0);
  }
  return wrong;
}

int SlotX(int s) { return 328 + 128 * ((s - 1) % 3); }
int SlotY(int s) { return 20 + 56 * ((s - 1) / 3); }

class StarterWorkspace : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::MakeWorkspace(ws()); }
  fs::path ws() const { return dir_.path / "ws"; }
  fs::path a(const std::string& rest) const { return ws() / "a" / rest; }
  testing_support::RunResult Run(const std::string& keys) const {
    auto run = RunZimbelo(ws(), keys);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.page.width, 720) << run.err;
    return run;
  }
  TempDir dir_;
};

TEST_F(StarterWorkspace, HasItsSettingsMarkersAndContentAndStartsWithTheMenu) {
  EXPECT_TRUE(fs::is_regular_file(ws() / "config.zmb"));
  EXPECT_TRUE(fs::is_regular_file(ws() / "quellen.txt"));
  for (const char* marker : {"bilder/bilder", "schrift/font", "rand/rand", "karten/eps"}) {
    EXPECT_TRUE(fs::is_regular_file(a(marker))) << marker;
  }
  EXPECT_TRUE(fs::is_regular_file(a("schrift/sys-14x1.fon")));
  const auto menu = Run("IDLE");
  EXPECT_EQ(DumpText(menu.page, 3, 50, 13), "F1   >   Rand");
  EXPECT_EQ(DumpText(menu.page, 21, 50, 13), "F10  >   Ende");
}

TEST_F(StarterWorkspace, F2ShowsTheStarterPicturesAndAnImportedOneAsDrawn) {
  // A picture of our own, 88 x 52, in a new file that the list shows first.
  Bitmap mine(content::kPictureWidth, content::kPictureHeight);
  for (int y = 0; y < mine.height; ++y) {
    for (int x = 0; x < mine.width; ++x) mine.Set(x, y, (x / 4 + y / 3) % 3 == 0 || x == 0 || y == 51);
  }
  std::string error;
  ASSERT_TRUE(content::WritePng(dir_.path / "mine.png", content::ToGrey(mine), error)) << error;
  ASSERT_EQ(Convert({"picture-import", a("bilder/aaaa.shp").string(), (dir_.path / "mine.png").string()}), 0);

  const auto own = Run("F2 CR IDLE");
  EXPECT_EQ(Mismatches(own.page, SlotX(1), SlotY(1), mine), 0);
  EXPECT_EQ(Mismatches(own.page, SlotX(2), SlotY(2), Bitmap(88, 52)), 0);

  // The second entry is blumen.shp: its first fifteen pictures, slot by slot.
  std::vector<Bitmap> pictures;
  ASSERT_TRUE(content::ReadPictures(ReadBytes(a("bilder/blumen.shp")), pictures, error)) << error;
  const auto starter = Run("F2 RIGHT CR IDLE");
  for (int s = 1; s <= 15; ++s) EXPECT_EQ(Mismatches(starter.page, SlotX(s), SlotY(s), pictures[std::size_t(s - 1)]), 0) << s;
  // The next page shows pictures 16 on.
  const auto next = Run("F2 RIGHT CR PGDN IDLE");
  EXPECT_EQ(Mismatches(next.page, SlotX(1), SlotY(1), pictures[15]), 0);
}

TEST_F(StarterWorkspace, F3ShowsTheSampleAndLettersWithAStarterFont) {
  // The list starts with blok42x3; the second entry is buch24x4.
  Bytes data;
  Bitmap strip;
  std::string error;
  ASSERT_TRUE(content::ShapeFileData(ReadBytes(a("schrift/buch24x4.hbs")), data, error) &&
              content::BitBlockImage(data, strip, error))
      << error;
  const auto list = Run("F3 RIGHT IDLE");
  EXPECT_EQ(Mismatches(list.page, 362, 294, strip), 0);

  content::BitmapFont font;
  ASSERT_TRUE(content::ReadFont(ReadBytes(a("schrift/buch24x4.fon")), ReadBytes(a("schrift/buch24x4.brt")), 24, 4,
                                font, error))
      << error;
  int missing = 0;
  const std::string text = content::Utf8ToCp437("Grüße", missing);
  const auto lettered = Run("F3 RIGHT CR \"Grüße\" CR CR ESC ESC");
  // Centred across the card at row 150, as the lettering places a new line.
  const int width = content::TextWidth(font, text);
  Bitmap card(280, 344);
  content::DrawText(card, font, (280 - width) / 2, 148, text);
  EXPECT_GT(std::count(card.ink.begin(), card.ink.end(), 1), 100);
  EXPECT_EQ(Mismatches(lettered.page, 3, 2, card), 0);
}

TEST_F(StarterWorkspace, F4LoadsTheSampleCardsAndAnImportedCard) {
  // The list: GEBURT, P-OSTERN, P-URLAUB, TRAUUNG, WEIHNACH, WINTER.
  Bitmap card;
  std::string error;
  ASSERT_TRUE(content::ReadCard(ReadBytes(a("karten/geburt.eps")), card, error)) << error;
  Bitmap visible(content::kCardInkWidth, content::kCardHeight);
  auto visible_part = [&](const Bitmap& full) {
    Bitmap v(content::kCardInkWidth, content::kCardHeight);
    for (int y = 0; y < v.height; ++y) {
      for (int x = 0; x < v.width; ++x) v.Set(x, y, full.At(x + content::kCardInkLeft, y));
    }
    return v;
  };
  const auto birthday = Run("F4 CR IDLE");
  EXPECT_EQ(Mismatches(birthday.page, 3, 2, visible_part(card)), 0);

  // The postcard asks for addresses.
  const auto postcard = Run("F4 RIGHT CR IDLE");
  EXPECT_EQ(DumpText(postcard.page, 22, 38, 40), "M\x94" "chten Sie die Karte beschriften? (j/n)");
  ASSERT_TRUE(content::ReadCard(ReadBytes(a("karten/p-ostern.eps")), card, error)) << error;
  EXPECT_EQ(Mismatches(Run("F4 RIGHT CR n IDLE").page, 3, 2, visible_part(card)), 0);

  // An image of our own as a card, listed first.
  Bitmap drawn(content::kCardWidth, content::kCardHeight);
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) drawn.Set(x, y, (x + 2 * y) % 9 < 2);
  }
  ASSERT_TRUE(content::WritePng(dir_.path / "drawn.png", content::ToGrey(drawn), error)) << error;
  ASSERT_EQ(Convert({"card-import", (dir_.path / "drawn.png").string(), a("karten/eigen.eps").string()}), 0);
  EXPECT_EQ(Mismatches(Run("F4 CR IDLE").page, 3, 2, visible_part(drawn)), 0);
}

// The status band's text: row 1 from column 37, without the frame's line
// that runs over the cells' top pixel row.
std::string StatusText(const PageDump& page) {
  return testing_support::TextAt([&page](int x, int y) { return y == 0 ? 0 : page.At(x, y); }, 1, 37, 42);
}

// Every screen of every function shows its own status text, never the one
// of the screen before it, and each screen is drawn on a cleared work area.
TEST_F(StarterWorkspace, EveryScreenShowsItsOwnStatusLine) {
  using namespace screen;
  struct Case {
    const char* keys;
    std::string_view status;
    const char* screen;
  };
  const Case cases[] = {
      {"", StatusMenu, "the menu"},
      {"F1", StatusPick, "the frames"},
      {"F2", StatusPick, "the picture files"},
      {"F2 CR", StatusPick, "a page of pictures"},
      {"F3", StatusChoose, "the fonts"},
      {"F3 CR", StatusTextEntry, "typing lettering"},
      {"F4", StatusPick, "the cards"},
      {"F4 TAB", StatusPick, "a look at a card"},
      {"F4 RIGHT CR", StatusYesNo, "the labelling question"},
      {"F4 RIGHT CR j", StatusTyping, "the sender's address"},
      {"F4 RIGHT CR j CR*7", StatusTyping, "the recipient's address"},
      {"F5", StatusCardName, "the card's name"},
      {"F5 \"geburt\" CR", StatusYesNo, "replacing a card"},
      {"F6", StatusErase, "erasing"},
      {"F7", StatusMenu, "the print menu"},
      {"F7 F1", StatusTyping, "the left margin"},
      {"F7 F11", StatusMenu, "the folded card's menu"},
      {"F7 F11 F1", StatusPick, "the inside card"},
      {"F7 F11 F1 CR", StatusTyping, "the folded card's margin"},
      {"F7 F11 F1 CR CR", StatusContinue, "turning the sheet"},
      {"F8", StatusMenu, "the version"},
      {"F9", StatusMenu, "the settings (F9 changes nothing outside the work area)"},
      {"F11", StatusPaging, "the help"},
      {"F12", "Cursor > Position  CR > Punkt setzen >ESC<", "drawing"},
      {"F4 ESC F5 CR", StatusMenu, "back in the menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + ": " + c.screen);
    EXPECT_EQ(StatusText(Run(c.keys).page), std::string(c.status.substr(0, 42)));
  }
  // The folded card's list stands alone: nothing of its menu is left.
  const auto list = Run("F7 F11 F1");
  for (int row = 5; row <= 21; ++row) {
    const std::string text = DumpText(list.page, row, 33, 46);
    EXPECT_EQ(text.find("karte"), std::string::npos) << row << ": " << text;
    EXPECT_EQ(text.find("---"), std::string::npos) << row << ": " << text;
    EXPECT_EQ(text.find(">>>"), std::string::npos) << row << ": " << text;
  }
}

// TAB in the card list shows the card under the cursor as F4 would load
// it, until the next key; that key then acts as ever, and the page is what
// it would have been without the look.
TEST_F(StarterWorkspace, TabInTheCardListShowsTheCardUntilTheNextKey) {
  const auto loaded = Run("F4 CR IDLE");  // GEBURT
  const auto look = Run("F4 TAB");
  int wrong = 0;
  for (int y = 2; y <= 345; ++y) {
    for (int x = 3; x <= 282; ++x) wrong += look.page.At(x, y) != loaded.page.At(x, y);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(DumpText(look.page, 3, 40, 12), ">>GEBURT  <<");
  struct Case {
    const char* with_look;
    const char* without;
  };
  for (const Case c : {Case{"F4 TAB RIGHT", "F4 RIGHT"}, Case{"F4 TAB TAB DOWN", "F4 DOWN"},
                       Case{"F4 RIGHT TAB ESC", "F4 RIGHT ESC"}, Case{"F4 TAB CR IDLE", "F4 CR IDLE"},
                       Case{"F4 TAB x", "F4"}}) {
    SCOPED_TRACE(c.with_look);
    EXPECT_TRUE(Run(c.with_look).page == Run(c.without).page);
  }
}

}  // namespace
