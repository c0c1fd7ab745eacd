/*
 * Keeps undo and redo for the card as whole block images in two deques, and carries the undo side
 * over to the next run. StartCardStep takes the card before a change and CardStepDone files that
 * image if the card differs afterwards; undo and redo then swap the card on the screen with the
 * newest image of one deque. After each recorded or moved step the undo images and the present
 * card are encoded and given to the platform, and StartCardHistory decodes them again.
 */
#include "screen/card_history.hpp"

#include <algorithm>
#include <array>
#include <functional>

#include "escp/checksum.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace screen {

namespace {

constexpr Rect kCard = kCardArea;
constexpr std::size_t kCardBlockBytes = std::size_t(BlockSize(kCardWidth, kCardHeight));

constexpr std::array<std::uint8_t, 8> kMagic = {'Z', 'M', 'B', 'H', 'I', 'S', 'T', 0x1A};
constexpr std::uint16_t kVersion = 1;
// 8 bytes of magic, 2 of version, 4 of image size, 2 of image count and 4 of packed length; the
// checksum follows the packed images.
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kCheckBytes = 4;

std::deque<CardImage> g_undo;  // oldest first
std::deque<CardImage> g_redo;  // the next step forward last
CardImage g_step_start;        // the card as the running step started; empty: none

// Redo images are not stored, so steps forward end with the run.
void Keep() {
  if (platform::KeepsHistory()) platform::StoreKeptHistory(EncodeCardHistory(g_undo, TakeCard()));
}

// One step back or forward: the card as it is goes onto `to`, the newest
// image of `from` onto the card.
bool MoveStep(std::deque<CardImage>& from, std::deque<CardImage>& to) {
  if (from.empty()) return false;
  // The card must be taken before PutBlock draws over it, or the way back would be lost. One image
  // goes in and one comes out, so undo and redo together never exceed the limit that CardStepDone
  // sets.
  to.push_back(TakeCard());
  PutBlock(kCard.x1, kCard.y1, from.back(), Action::Pset);
  from.pop_back();
  Keep();
  return true;
}

// Lowest byte first, whatever the machine's own order: 0x1234 in 2 bytes is written as 34 12. Get
// reads the same order and leaves the bounds to its caller.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(std::uint8_t(value >> (8 * k)));
}

std::uint32_t Get(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int k = 0; k < bytes; ++k) value |= std::uint32_t(in[at + std::size_t(k)]) << (8 * k);
  return value;
}

// PackBits: a header byte h < 128 is followed by h + 1 bytes as they are,
// h > 128 by one byte that stands 257 - h times.
void Pack(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
  const std::size_t n = data.size();
  auto run_at = [&](std::size_t i) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
    return run;
  };
  for (std::size_t i = 0; i < n;) {
    // A run of two stays among the plain bytes, as its own code would save nothing. A A A B C
    // becomes 254 A 1 B C. Runs stop at 128 bytes, header 129, so header 128 is never written and
    // Unpack refuses it.
    if (const std::size_t run = run_at(i); run >= 3) {
      out.push_back(std::uint8_t(257 - run));
      out.push_back(data[i]);
      i += run;
      continue;
    }
    const std::size_t start = i;
    while (i < n && i - start < 128 && (i == start || run_at(i) < 3)) ++i;
    out.push_back(std::uint8_t(i - start - 1));
    out.insert(out.end(), data.begin() + std::ptrdiff_t(start), data.begin() + std::ptrdiff_t(i));
  }
}

// Unpacks exactly image.size() bytes from in at pos; false when in ends
// first or a code would run past the image.
bool Unpack(std::span<const std::uint8_t> in, std::size_t& pos, std::span<std::uint8_t> image) {
  for (std::size_t o = 0; o < image.size();) {
    if (pos >= in.size()) return false;
    const std::uint8_t h = in[pos++];
    if (h < 128) {
      const std::size_t len = std::size_t(h) + 1;
      // Both ends are checked before copying, since the lengths come from the data. pos moves on
      // for the caller, so the next image starts where this one stopped.
      if (pos + len > in.size() || o + len > image.size()) return false;
      std::copy_n(in.begin() + std::ptrdiff_t(pos), len, image.begin() + std::ptrdiff_t(o));
      pos += len;
      o += len;
    } else if (h > 128) {
      const std::size_t len = 257 - std::size_t(h);
      if (pos >= in.size() || o + len > image.size()) return false;
      std::fill_n(image.begin() + std::ptrdiff_t(o), len, in[pos++]);
      o += len;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

CardImage TakeCard() {
  CardImage image(kCardBlockBytes, 0);
  GetBlock(kCard.x1, kCard.y1, kCard.x2, kCard.y2, image);
  return image;
}

std::vector<std::uint8_t> EncodeCardHistory(const std::deque<CardImage>& steps, const CardImage& card) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  Put(out, kVersion, 2);
  Put(out, std::uint32_t(kCardBlockBytes), 4);
  Put(out, std::uint32_t(steps.size() + 1), 2);
  Put(out, 0, 4);  // the length, once known
  CardImage delta(kCardBlockBytes, 0);
  const CardImage* previous = nullptr;
  // The first image is packed whole, each later one as its XOR with the one before. Equal bytes
  // turn to zero, so a small change leaves long runs. previous points into steps or at card, which
  // both outlast the loop.
  auto add = [&](const CardImage& image) {
    if (previous == nullptr) {
      Pack(image, out);
    } else {
      std::transform(image.begin(), image.end(), previous->begin(), delta.begin(), std::bit_xor<>());
      Pack(delta, out);
    }
    previous = &image;
  };
  for (const CardImage& image : steps) add(image);
  add(card);
  const std::uint32_t length = std::uint32_t(out.size() - kHeaderBytes);
  // Offset 16 is the length field. It must be filled before the checksum is taken, because that
  // covers the header too.
  for (int k = 0; k < 4; ++k) out[16 + std::size_t(k)] = std::uint8_t(length >> (8 * k));
  Put(out, escp::Crc32(out), 4);
  return out;
}

bool DecodeCardHistory(std::span<const std::uint8_t> bytes, std::deque<CardImage>& steps, CardImage& card,
                       std::string& why) {
  steps.clear();
  card.clear();
  // This size check comes first because the reads at fixed offsets below rely on it.
  if (bytes.size() < kHeaderBytes + kCheckBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    why = "not a history file";
    return false;
  }
  const std::size_t body = bytes.size() - kCheckBytes;
  if (Get(bytes, body, 4) != escp::Crc32(bytes.first(body)) || Get(bytes, 16, 4) != body - kHeaderBytes) {
    why = "cut short or damaged";
    return false;
  }
  const std::uint32_t version = Get(bytes, 8, 2), image_bytes = Get(bytes, 10, 4), images = Get(bytes, 14, 2);
  if (version != kVersion || image_bytes != kCardBlockBytes || images < 1 || images > kCardHistorySteps + 1) {
    why = "written by another version";
    return false;
  }
  // Without the checksum bytes, so that Unpack cannot take them for packed data.
  const std::span<const std::uint8_t> in = bytes.first(body);
  std::size_t pos = kHeaderBytes;
  // image starts as zeros, so XOR with the first, whole image yields that image; from then on it
  // carries the previous one forward.
  CardImage image(kCardBlockBytes, 0), delta(kCardBlockBytes, 0);
  for (std::uint32_t k = 0; k < images; ++k) {
    if (!Unpack(in, pos, delta)) {
      why = "damaged";
      return false;
    }
    for (std::size_t i = 0; i < kCardBlockBytes; ++i) image[i] ^= delta[i];
    // The block holds its own width and height, and these must match the card before the image may
    // be drawn by a later undo.
    if (BlockWidth(image) != kCardWidth || BlockHeight(image) != kCardHeight) {
      why = "damaged";
      return false;
    }
    steps.push_back(image);
  }
  if (pos != body) {
    why = "damaged";
    return false;
  }
  // The last image is the card itself, not a step; images is at least 1, so back() exists.
  card = std::move(steps.back());
  steps.pop_back();
  return true;
}

// Expects the blank card on the screen already, as the kept card is compared with it. If nothing
// usable was kept, the history simply starts empty.
void StartCardHistory() {
  ForgetCardHistory();
  std::string text;
  if (!platform::ReadKeptHistory(text)) return;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::deque<CardImage> steps;
  CardImage card;
  std::string why;
  if (!DecodeCardHistory(bytes, steps, card, why)) {
    platform::KeptHistoryUnusable(why);
    return;
  }
  // One step back from the blank card is the card the last run left; a
  // blank one would be a step that shows nothing.
  if (card != TakeCard()) steps.push_back(std::move(card));
  while (steps.size() > kCardHistorySteps) steps.pop_front();
  g_undo = std::move(steps);
}

void StartCardStep() { g_step_start = TakeCard(); }

// An unchanged card is no step and leaves redo intact. Either way the present card becomes the
// start of the next step, so steps can follow one another without StartCardStep.
void CardStepDone() {
  CardImage now = TakeCard();
  if (g_step_start.empty() || g_step_start == now) {
    g_step_start = std::move(now);
    return;
  }
  // A new change branches off from here, so the steps forward no longer fit the card.
  g_redo.clear();
  g_undo.push_back(std::move(g_step_start));
  if (g_undo.size() > kCardHistorySteps) g_undo.pop_front();
  g_step_start = std::move(now);
  Keep();
}

bool UndoCardChange() { return MoveStep(g_undo, g_redo); }

bool RedoCardChange() { return MoveStep(g_redo, g_undo); }

// With g_step_start empty, the next CardStepDone only notes the card and records nothing.
void ForgetCardHistory() {
  g_undo.clear();
  g_redo.clear();
  g_step_start.clear();
}

// Counts the memory reserved for the images in both deques, without g_step_start.
std::size_t CardHistoryBytes() {
  std::size_t bytes = 0;
  for (const CardImage& image : g_undo) bytes += image.capacity();
  for (const CardImage& image : g_redo) bytes += image.capacity();
  return bytes;
}

}  // namespace screen
