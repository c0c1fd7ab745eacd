// The mouse on the screens. A screen that reads the keyboard says, for as
// long as it shows, which keys a pointer event on it stands for: the keys a
// user could have typed there, so the pointer reaches nothing the keys do
// not. Screens that say nothing ignore the pointer.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace screen {

using PointerKeys = std::vector<platform::KeyPress>;

// Puts a reader in force for its lifetime (an empty one: the screen
// ignores the pointer); the reader before comes back at its end.
struct PointerScope {
  explicit PointerScope(platform::PointerReader reader);
  ~PointerScope();
  PointerScope(const PointerScope&) = delete;
  PointerScope& operator=(const PointerScope&) = delete;

 private:
  platform::PointerReader previous_;
};

// Keys as the keyboard hands them over.
platform::KeyPress ExtendedKey(int scan);
platform::KeyPress EnterKey();
platform::KeyPress EscKey();

bool IsPress(const platform::PointerEvent& event, platform::PointerButton button);

// The text cell under a page pixel: row 1..25, column 1..80.
struct Cell {
  int row = 1, column = 1;
};
Cell CellAt(int x, int y);
// Whether the pixel lies on text printed at row, column.
bool OnText(const platform::PointerEvent& event, int row, int column, std::string_view text);

// The wheel pages: PgUp up, PgDn down; nothing for other events.
PointerKeys WheelPages(const platform::PointerEvent& event);

// WaitKey for the answer to a j/n question printed at row, column: a
// click on the "j" or the "n" of its "j/n" types that letter.
platform::KeyPress WaitAnswer(int row, int column, std::string_view question);

// A thing of width x height moving over the card follows the pointer,
// held by its middle: move_to gets the top-left corner the pointer asks
// for (and keeps the thing on the card as the cursor keys do). A left
// press moves it there and fixes it as CR does; the right button is ESC.
platform::PointerReader FollowPointer(int width, int height, std::function<void(int left, int top)> move_to);

}  // namespace screen
