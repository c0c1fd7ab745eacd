// A part of the card ("Ausschnitt", Ctrl+A in the main menu): a rectangle
// of the card is chosen by its two corners, then moved, copied, mirrored,
// turned, negated or cleared. A part being moved or copied follows the
// cursor over the card as it is until CR fixes it, replacing what is under
// it or ORed in. Each change is one undo step.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "pictures/card_view.hpp"
#include "pictures/drawing_tools.hpp"
#include "pictures/pictures.hpp"
#include "platform/platform.hpp"
#include "screen/pointer.hpp"
#include "screen/screen_page.hpp"
#include "screen/ui.hpp"

namespace pictures {

namespace {

using screen::Point;
using screen::Raster;

constexpr std::string_view kStatusCorners = "Cursor > Ecke   Leertaste/CR > Ecke  >ESC<";
constexpr std::string_view kStatusChosen = "V K M U D N Entf > Aenderung   ESC > neu  ";
constexpr std::string_view kStatusReplace = "Cursor>Position CR>fest  O>ersetzen  >ESC<";
constexpr std::string_view kStatusOr = "Cursor>Position CR>fest  O>ODER      >ESC<";
static_assert(IsStatusText(kStatusCorners) && IsStatusText(kStatusChosen) && IsStatusText(kStatusReplace) &&
              IsStatusText(kStatusOr));

constexpr int kColumn = 36;
constexpr int kFieldWidth = 42;
constexpr int kPartRow = 19, kCursorRow = 20, kModeRow = 21;

constexpr std::array<const char*, 12> kHelp = {
    "Leertaste, CR  die zwei Ecken setzen",
    "Cursor 1 Punkt, Pos1 Ende PgUp PgDn 8",
    "",
    "V  verschieben        K  kopieren",
    "M  links/rechts spiegeln",
    "U  oben/unten spiegeln",
    "D  halbe Drehung      N  negieren",
    "Entf  loeschen        ESC  neu waehlen",
    "",
    "Beim Verschieben und Kopieren:",
    "O  ersetzen / ODER    CR  festlegen",
    "ESC  zurueck, die Karte wie vorher",
};

struct Rect {
  Point a, b;  // top-left, bottom-right
  int Width() const { return b.x - a.x + 1; }
  int Height() const { return b.y - a.y + 1; }
  bool Holds(Point p) const { return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y; }
};

Rect Ordered(Point p, Point q) {
  return {{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::max(p.y, q.y)}};
}

// A part moved or copied: it follows the cursor until it is fixed.
struct Floating {
  Raster part;
  Raster base;  // the card under it: for a move with the part's place cleared
  Point at;     // the part's top-left card point
  Point grab;   // the pointer's place in the part when dragged
};

struct RegionState {
  Raster card;
  Point cursor{screen::kCardWidth / 2, screen::kCardHeight / 2};
  std::optional<Point> corner;  // the first corner while choosing
  std::optional<Rect> chosen;
  std::optional<Floating> floating;
  bool add = false;  // ORed in, else replacing
};

void ShowHelp() {
  screen::PrintAt(3, 49, "A U S S C H N I T T");
  for (std::size_t i = 0; i < kHelp.size(); ++i) screen::PrintAt(5 + int(i), kColumn, kHelp[i]);
}

Raster FloatingCard(const RegionState& s) {
  Raster shown = s.floating->base;
  screen::PasteRaster(shown, s.floating->part, s.floating->at, s.add);
  return shown;
}

Rect FloatingRect(const Floating& f) {
  return {f.at, {f.at.x + screen::RasterWidth(f.part) - 1, f.at.y + screen::RasterHeight(f.part) - 1}};
}

void ShowState(const RegionState& s) {
  std::string_view status = kStatusCorners;
  if (s.floating) {
    ShowOnCard(FloatingCard(s));
    const Rect r = FloatingRect(*s.floating);
    InvertOutline(r.a, r.b);
    status = s.add ? kStatusOr : kStatusReplace;
  } else {
    ShowOnCard(s.card);
    if (s.chosen) {
      InvertOutline(s.chosen->a, s.chosen->b);
      status = kStatusChosen;
    } else {
      if (s.corner) InvertOutline(*s.corner, s.cursor);
      InvertCross(s.cursor);
    }
  }
  screen::ShowStatus(status);
  std::optional<Rect> part = s.chosen;
  if (s.floating) part = FloatingRect(*s.floating);
  if (!part && s.corner) part = Ordered(*s.corner, s.cursor);
  if (part) {
    char text[64];
    std::snprintf(text, sizeof text, "Ausschnitt : X %3d  Y %3d  %3d x %3d", part->a.x, part->a.y, part->Width(),
                  part->Height());
    PrintField(kPartRow, kColumn, text, kFieldWidth);
  } else {
    PrintField(kPartRow, kColumn, "", kFieldWidth);
  }
  ShowPlace(kCursorRow, kColumn, "Cursor     : ", s.cursor);
  PrintField(kModeRow, kColumn, std::string("Modus      : ") + (s.add ? "ODER" : "ersetzen"), kFieldWidth);
}

// The card as the region left it becomes an undo step of its own.
void FixOnCard(const RegionState& s) {
  ShowOnCard(s.card);
  screen::CardStepDone();
}

// A changed part of the chosen rectangle goes back in its place.
template <class Change>
void ChangeChosen(RegionState& s, Change&& change) {
  Raster part = screen::CutRaster(s.card, s.chosen->a, s.chosen->b);
  change(part);
  screen::PasteRaster(s.card, part, s.chosen->a, false);
  FixOnCard(s);
}

void StartFloating(RegionState& s, bool copy, Point grab) {
  Floating f;
  f.part = screen::CutRaster(s.card, s.chosen->a, s.chosen->b);
  f.base = s.card;
  if (!copy) screen::RasterBox(f.base, s.chosen->a, s.chosen->b, 0, true);
  f.at = s.chosen->a;
  f.grab = grab;
  s.floating = std::move(f);
}

// The floating part's top-left corner to p, kept whole on the card.
void PlaceFloating(RegionState& s, Point p) {
  Floating& f = *s.floating;
  f.at.x = std::clamp(p.x, 0, screen::kCardWidth - screen::RasterWidth(f.part));
  f.at.y = std::clamp(p.y, 0, screen::kCardHeight - screen::RasterHeight(f.part));
}

// Returns false when the function ends.
bool FloatingKey(RegionState& s, const platform::KeyPress& key) {
  const int code = screen::KeyCodeOf(key);
  if (code == screen::key::Esc) {
    s.floating.reset();
    return true;
  }
  if (IsPointKey(key)) {
    s.card = FloatingCard(s);
    s.chosen = FloatingRect(*s.floating);
    s.floating.reset();
    FixOnCard(s);
    return true;
  }
  if (KeyLetter(key) == 'O') s.add = !s.add;
  Point at = s.floating->at;
  if (MovePoint(at, code, screen::kCardWidth, screen::kCardHeight)) PlaceFloating(s, at);
  s.cursor = s.floating->at;
  return true;
}

bool ChosenKey(RegionState& s, const platform::KeyPress& key) {
  if (screen::KeyCodeOf(key) == screen::key::Esc) {
    s.chosen.reset();
    return true;
  }
  if (screen::KeyCodeOf(key) == screen::key::Delete) {
    ChangeChosen(s, [](Raster& part) {
      screen::RasterBox(part, {0, 0}, {screen::RasterWidth(part) - 1, screen::RasterHeight(part) - 1}, 0, true);
    });
    return true;
  }
  switch (KeyLetter(key)) {
    case 'V': StartFloating(s, false, {}); break;
    case 'K': StartFloating(s, true, {}); break;
    case 'M': ChangeChosen(s, screen::MirrorLeftRight); break;
    case 'U': ChangeChosen(s, screen::MirrorUpDown); break;
    case 'D': ChangeChosen(s, screen::HalfTurn); break;
    case 'N': ChangeChosen(s, screen::NegateRaster); break;
    case 'O': s.add = !s.add; break;
    default: break;
  }
  return true;
}

bool CornerKey(RegionState& s, const platform::KeyPress& key) {
  const int code = screen::KeyCodeOf(key);
  if (code == screen::key::Esc) {
    if (!s.corner) return false;
    s.corner.reset();
    return true;
  }
  if (IsPointKey(key)) {
    if (s.corner) {
      s.chosen = Ordered(*s.corner, s.cursor);
      s.corner.reset();
    } else {
      s.corner = s.cursor;
    }
    return true;
  }
  if (KeyLetter(key) == 'O') s.add = !s.add;
  MovePoint(s.cursor, code, screen::kCardWidth, screen::kCardHeight);
  return true;
}

bool RegionKey(RegionState& s, const platform::KeyPress& key) {
  if (s.floating) return FloatingKey(s, key);
  if (s.chosen) return ChosenKey(s, key);
  return CornerKey(s, key);
}

// The pointer: a drag chooses the rectangle (press the first corner,
// release the second); a press inside the chosen one and a drag move it,
// the release fixes it there; a press outside it begins a new one. A part
// being copied (K) follows the pointer, a click fixes it. The right button
// is ESC.
screen::PointerKeys RegionPointer(RegionState& s, const platform::PointerEvent& event, bool& moved) {
  using platform::PointerAction;
  using platform::PointerButton;
  if (screen::IsPress(event, PointerButton::Right)) return {screen::EscKey()};
  const Point p = CardPointAt(event);
  const bool on = OnCard(event);
  const bool drag = event.action == PointerAction::Move && event.button == PointerButton::Left;
  const bool press = screen::IsPress(event, PointerButton::Left);
  const bool release = event.action == PointerAction::Release && event.button == PointerButton::Left;
  if (s.floating) {
    if (event.action != PointerAction::Move && !release) return {};
    PlaceFloating(s, {p.x - s.floating->grab.x, p.y - s.floating->grab.y});
    s.cursor = s.floating->at;
    moved = true;
    return release ? screen::PointerKeys{" "} : screen::PointerKeys{};
  }
  if (s.chosen) {
    if (!press || !on) return {};
    if (s.chosen->Holds(p)) {
      StartFloating(s, false, {p.x - s.chosen->a.x, p.y - s.chosen->a.y});
      moved = true;
      return {};
    }
    s.chosen.reset();
  }
  if (event.action == PointerAction::Move && !on && !drag) return {};
  if ((press || release) && !on && !s.corner) return {};
  if (!press && !release && event.action != PointerAction::Move) return {};
  s.cursor = p;
  moved = true;
  if (press && !s.corner) return {" "};
  if (release && s.corner) return {" "};
  return {};
}

}  // namespace

void CardRegion() {
  ShowHelp();
  RegionState s;
  s.card = TakeCardRaster();
  bool moved = false;
  const screen::PointerScope pointer(
      [&](const platform::PointerEvent& event) { return RegionPointer(s, event, moved); });
  for (;;) {
    ShowState(s);
    if (!RegionKey(s, NextKey(moved))) {
      ShowOnCard(s.card);
      return;
    }
  }
}

}  // namespace pictures
