// The drawing functions: any sequence of keys and pointer events in
// drawing on the card, a part of the card, or the picture editor (the
// first byte chooses). Whatever they do, the card frame and everything
// left of the work area outside the card stay as they were, and the
// picture editor leaves the card itself as it was.
#include <array>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "pictures/pictures.hpp"

namespace {

// Keys of all three functions, and a few they ignore.
constexpr std::array<const char*, 40> kKeys = {
    "UP",    "DOWN", "LEFT", "RIGHT", "HOME", "END", "PGUP", "PGDN", "SPACE", "CR",  "ESC", "DEL", "F5", "BS",
    "s",     "l",    "r",    "e",     "f",    "g",   "v",    "t",    "k",     "m",   "u",   "d",   "n",  "o",
    "a",     "8",    "2",    "4",     "6",    "j",   "x",    "F12",  "CTRL+Z", "CTRL+Y", "UP*40", "RIGHT*60",
};
constexpr std::array<const char*, 6> kPointer = {"MOVE", "PRESS", "DRAG", "RELEASE", "CLICK", "RCLICK"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  Input in{{data, size}};
  const int function = in.Byte() % 3;
  std::string keys;
  for (int n = 0; n < 400 && !in.bytes.empty(); ++n) {
    const std::uint8_t token = in.Byte();
    if (token < 192) {
      keys += std::string(kKeys[token % kKeys.size()]) + " ";
    } else {
      const int x = in.Byte() * screen::kPageWidth / 256, y = in.Byte() * screen::kPageHeight / 256;
      keys += std::string(kPointer[token % kPointer.size()]) + " " + std::to_string(x) + " " + std::to_string(y) + " ";
    }
  }
  // Out of a line input, the question before leaving, the frame taken
  // from the card: ESC, and "j" to the question.
  keys += "ESC ESC ESC ESC j ESC ESC j ESC ESC j";

  Fresh();
  PatternPage();
  screen::DrawCardFrame();
  const auto frame = CardFramePixels();
  const screen::Rect card = screen::kCardArea;
  std::vector<std::uint8_t> before(std::size_t(screen::BlockSize(screen::kCardWidth, screen::kCardHeight)));
  screen::GetBlock(card.x1, card.y1, card.x2, card.y2, before);
  UseKeys(keys);
  const End end = Run([function] {
    if (function == 0) pictures::DrawOnCard();
    if (function == 1) pictures::CardRegion();
    if (function == 2) pictures::NewPicture();
  });
  Check(CardFramePixels() == frame, "a drawing function changed the card frame or the page beside it");
  // A script used up in the middle leaves a cursor drawn; a run that ended
  // by itself leaves the card exactly as it was.
  if (function == 2 && end == End::Done) {
    std::vector<std::uint8_t> after(before.size());
    screen::GetBlock(card.x1, card.y1, card.x2, card.y2, after);
    Check(after == before, "the picture editor changed the card");
  }
  return 0;
}
