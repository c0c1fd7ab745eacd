/*
 * Turns pointer events into the keys they stand for. A PointerScope hands a reader to the platform
 * and keeps the one it displaces, to put it back at its end, so nested scopes must end in the
 * reverse order of their start. A reader answers an event with a list of keys, empty when the
 * event types nothing.
 */
#include "screen/pointer.hpp"

#include <utility>

#include "screen/screen_page.hpp"
#include "screen/catalogue.hpp"
#include "screen/ui.hpp"

namespace screen {

using platform::PointerAction;
using platform::PointerButton;
using platform::PointerEvent;

PointerScope::PointerScope(platform::PointerReader reader) : previous_(platform::UsePointerReader(std::move(reader))) {}

PointerScope::~PointerScope() { platform::UsePointerReader(std::move(previous_)); }

platform::KeyPress ExtendedKey(int scan) { return platform::KeyPress{'\0', char(scan)}; }
platform::KeyPress EnterKey() { return "\r"; }
platform::KeyPress EscKey() { return "\x1b"; }

bool IsPress(const PointerEvent& event, PointerButton button) {
  return event.action == PointerAction::Press && event.button == button;
}

// Integer division gives a cell counted from 0; the 1 added makes rows and columns start at 1.
Cell CellAt(int x, int y) { return Cell{y / kCellHeight + 1, x / kCellWidth + 1}; }

bool OnText(const PointerEvent& event, int row, int column, std::string_view text) {
  const Cell cell = CellAt(event.x, event.y);
  return cell.row == row && cell.column >= column && cell.column < column + int(text.size());
}

PointerKeys WheelPages(const PointerEvent& event) {
  if (event.action == PointerAction::WheelUp) return {ExtendedKey(key::PageUp)};
  if (event.action == PointerAction::WheelDown) return {ExtendedKey(key::PageDown)};
  return {};
}

platform::KeyPress WaitAnswer(int row, int column, std::string_view question) {
  // The answers as the question shows them, in the language spoken.
  const std::string yes(1, YesKey()), no(1, NoKey());
  // The last such pair counts, so the same letters earlier in the question do not matter. Its
  // offset serves as a column distance, one character to a cell.
  const std::size_t at = Shown(question).rfind(yes + "/" + no);
  const PointerScope scope([=](const PointerEvent& event) -> PointerKeys {
    if (at == std::string_view::npos || !IsPress(event, PointerButton::Left)) return {};
    const int yes_column = column + int(at);
    if (OnText(event, row, yes_column, yes)) return {yes};
    // The second letter stands two cells on, past the first letter and the slash.
    if (OnText(event, row, yes_column + 2, no)) return {no};
    return {};
  });
  return platform::WaitKey();
}

platform::PointerReader FollowPointer(int width, int height, std::function<void(int left, int top)> move_to) {
  // The reader outlives this call, so it holds copies of the size and of move_to.
  return [=](const PointerEvent& event) -> PointerKeys {
    if (IsPress(event, PointerButton::Right)) return {EscKey()};
    if (event.action != PointerAction::Move && !IsPress(event, PointerButton::Left)) return {};
    move_to(event.x - width / 2, event.y - height / 2);
    // A plain move is finished once move_to has run; a left press also types CR, after the thing
    // has reached its place.
    if (event.action == PointerAction::Press) return {EnterKey()};
    return {};
  };
}

}  // namespace screen
