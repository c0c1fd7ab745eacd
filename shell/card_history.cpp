// The card's history for undo and redo. The main loop takes the card area
// before it runs a function; when the card differs afterwards, the image
// from before becomes an undo step. Only the card area is kept, packed one
// bit a pixel (12 KB a step), and at most kCardHistorySteps of them.
#include <cstdint>
#include <deque>

#include "screen/screen_page.hpp"
#include "shell/shell.hpp"

namespace shell {

namespace {

constexpr screen::Rect kCard = screen::kCardArea;
constexpr int kCardBlockBytes = screen::BlockSize(screen::kCardWidth, screen::kCardHeight);

std::deque<CardImage> g_undo;  // oldest first
std::deque<CardImage> g_redo;  // the next step forward last
CardImage g_step_start;        // the card when the running step began

// One step back or forward: the card as it is goes onto `to`, the newest
// image of `from` onto the card.
bool MoveStep(std::deque<CardImage>& from, std::deque<CardImage>& to) {
  if (from.empty()) return false;
  to.push_back(TakeCard());
  screen::PutBlock(kCard.x1, kCard.y1, from.back(), screen::Action::Pset);
  from.pop_back();
  return true;
}

}  // namespace

CardImage TakeCard() {
  CardImage image(std::size_t(kCardBlockBytes), 0);
  screen::GetBlock(kCard.x1, kCard.y1, kCard.x2, kCard.y2, image);
  return image;
}

void ForgetCardHistory() {
  g_undo.clear();
  g_redo.clear();
}

void NoteCardChange(CardImage before) {
  if (before == TakeCard()) return;
  g_redo.clear();
  g_undo.push_back(std::move(before));
  if (g_undo.size() > kCardHistorySteps) g_undo.pop_front();
}

void BeginCardSteps() { g_step_start = TakeCard(); }

void CardStepBoundary() {
  NoteCardChange(std::move(g_step_start));
  g_step_start = TakeCard();
}

void EndCardSteps() { NoteCardChange(std::move(g_step_start)); }

bool UndoCardChange() { return MoveStep(g_undo, g_redo); }

bool RedoCardChange() { return MoveStep(g_redo, g_undo); }

std::size_t CardHistoryBytes() {
  std::size_t bytes = 0;
  for (const CardImage& image : g_undo) bytes += image.capacity();
  for (const CardImage& image : g_redo) bytes += image.capacity();
  return bytes;
}

}  // namespace shell
