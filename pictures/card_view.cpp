// The card as the drawing functions see it.
#include "pictures/card_view.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

constexpr screen::Rect kCard = screen::kCardArea;

// Inverts one card point on the page; points off the card are left alone.
void InvertPoint(int x, int y) {
  // The arms of a cross and the edges of an outline may reach past the card, and pixels inverted
  // there would stay, since ShowOnCard repaints the card area alone.
  if (x < 0 || y < 0 || x >= screen::kCardWidth || y >= screen::kCardHeight) return;
  const int px = kCard.x1 + x, py = kCard.y1 + y;
  screen::SetPixel(px, py, 1 - screen::ReadPixel(px, py));
}

}  // namespace

screen::Raster TakeCardRaster() {
  screen::Raster card = screen::MakeRaster(screen::kCardWidth, screen::kCardHeight);
  // This reads the page itself, so a cross or outline still showing would become part of the
  // raster.
  screen::GetBlock(kCard.x1, kCard.y1, kCard.x2, kCard.y2, card);
  return card;
}

void ShowOnCard(const screen::Raster& card) { screen::PutBlock(kCard.x1, kCard.y1, card, screen::Action::Pset); }

void InvertCross(screen::Point p) {
  for (int d = 2; d <= 5; ++d) {
    InvertPoint(p.x - d, p.y);
    InvertPoint(p.x + d, p.y);
    InvertPoint(p.x, p.y - d);
    InvertPoint(p.x, p.y + d);
  }
}

void InvertOutline(screen::Point a, screen::Point b) {
  const int x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  const int y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  for (int x = x1; x <= x2; ++x) {
    InvertPoint(x, y1);
    // In a rectangle one row high, a second inversion would undo the first and the line would
    // vanish.
    if (y2 != y1) InvertPoint(x, y2);
  }
  // The corners already belong to the two rows, so the sides start one below and stop one above
  // them.
  for (int y = y1 + 1; y < y2; ++y) {
    InvertPoint(x1, y);
    if (x2 != x1) InvertPoint(x2, y);
  }
}

screen::Point CardPointAt(const platform::PointerEvent& event) {
  return {std::clamp(event.x - kCard.x1, 0, screen::kCardWidth - 1),
          std::clamp(event.y - kCard.y1, 0, screen::kCardHeight - 1)};
}

bool OnCard(const platform::PointerEvent& event) {
  return event.x >= kCard.x1 && event.x <= kCard.x2 && event.y >= kCard.y1 && event.y <= kCard.y2;
}

platform::KeyPress NextKey(bool& moved) {
  for (;;) {
    platform::KeyPress key = platform::ReadKeyNow();
    // A key that was read wins over a mere move, and either one clears the flag, because the
    // caller redraws after both.
    if (!key.empty() || moved) {
      moved = false;
      return key;
    }
  }
}

void ShowPlace(int row, int column, std::string_view label, screen::Point p) {
  char text[40];
  std::snprintf(text, sizeof text, "X %3d  Y %3d", p.x, p.y);
  // The 12 is the length of "X %3d  Y %3d" with coordinates of up to three digits.
  PrintField(row, column, std::string(label) + text, int(label.size()) + 12);
}

void PrintField(int row, int column, std::string_view text, int width) {
  std::string line(text);
  // This also cuts text that is longer than width.
  line.resize(std::size_t(width), ' ');
  screen::PrintAt(row, column, line);
}

}  // namespace pictures
