// The card's history for undo and redo. A step starts when the main loop
// runs a function and ends where the function has made one thing of the
// card (a picture, a lettering line, a frame, an erase stroke, a loaded
// card) and again when it returns: a step that left the card as it was is
// none. Only the card area is kept, packed one bit a pixel (12 KB a step),
// and at most kCardHistorySteps of them.
//
// The history is kept in the workspace after each change (platform's kept
// history) and read at the start of a run: the run starts with a blank card
// as always, and one step back is the card as the last run left it.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "screen/ui.hpp"

namespace screen {

// The card area as a BitBlock.
using CardImage = std::vector<std::uint8_t>;
constexpr std::size_t kCardHistorySteps = 100;

CardImage TakeCard();

// At the start of a run: the history kept by the last run, if there is
// one and it is whole; a damaged one is reported and left unused.
void StartCardHistory();
// The card as it stands starts the next step.
void StartCardStep();
// CardStepDone (screen/ui.hpp): when the card is no longer as the step
// started, that image becomes the newest undo step, the redo steps are
// dropped and the history is kept; the next step starts from the card as
// it stands.
// Put the card back one step, or forward again; false when there is none.
bool UndoCardChange();
bool RedoCardChange();
void ForgetCardHistory();
// What the kept steps take in memory, in bytes.
std::size_t CardHistoryBytes();

// The history file: the undo steps, oldest first, and the card after them.
//   0   8  "ZMBHIST" and 0x1A
//   8   2  version (1), little-endian like every number here
//  10   4  bytes of one image (the card area's BitBlock)
//  14   2  images: the undo steps and the card, 1 .. kCardHistorySteps + 1
//  16   4  bytes of the images that follow
//  20   .  each image XORed with the one before it (the first with zeros),
//          PackBits-coded
//  end  4  CRC-32 of every byte before it
std::vector<std::uint8_t> EncodeCardHistory(const std::deque<CardImage>& steps, const CardImage& card);
// False with the reason when bytes are not a whole history of card images
// of this program's size.
bool DecodeCardHistory(std::span<const std::uint8_t> bytes, std::deque<CardImage>& steps, CardImage& card,
                       std::string& why);

}  // namespace screen
