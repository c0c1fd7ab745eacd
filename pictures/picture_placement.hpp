// The steps of F2 that the placement loop is made of: the slot cursor on
// the picture page, negating and flipping a slot, and moving a picture
// over the card.
#pragma once

namespace pictures {

// Draws the two outlines around the slot in colour 1, or removes them
// with colour 0.
void DrawSlotCursor(int slot, int colour);

// The slot after a cursor key (Up, Down, Left, Right; CR and other keys
// leave it): past slot 15 it wraps to the top, before slot 1 it stays on 1.
int MoveSlot(int slot, int code);

// Inverts the slot's 88 x 52 pixels in place.
void NegateSlot(int slot);
// Mirrors the slot's 88 x 52 pixels left to right in place.
void FlipSlot(int slot);

// A picture moving over the card: its top-left pixel and the step
// counter, which makes each move 1 + step pixels long.
struct Placement {
  int x = 100;
  int y = 150;
  int step = 0;
};
constexpr int kPlacementLeft = 3, kPlacementTop = 2;
constexpr int kPlacementRight = 195, kPlacementBottom = 294;

// Keeps the picture's top-left pixel inside the placement bounds.
void KeepOnCard(Placement& placement);
// One move for a key: the position goes 1 + step in the key's direction
// (other keys leave it), is kept inside the card, and the step grows.
void MovePlacement(Placement& placement, int code);

}  // namespace pictures
