// Keyboard play: keys that stand for the mouse. A screen declares the places
// a player uses (buttons, colours to pick up, holes to fill); while it has
// places, the keys below become pointer moves and left-button changes that
// the mouse driver applies in their turn, so the routines reading the mouse
// cannot tell them from the mouse:
//   arrow keys   the arrow jumps to the next place in that direction: Up and
//                Down within a column, Left and Right to the nearest place of
//                the next column; Tab and Shift+Tab in the order declared;
//   Enter, Space a click on the place; on a colour a press that holds the
//                peg until the next Enter or Space, which releases it;
//   shortcuts    a click on the button that names the key; the key of a
//                colour drags that colour to the first empty hole.
// The first key after a mouse move only brings the arrow to the place
// nearest it. Every other key, and every key while no screen has places,
// goes to the keyboard buffer as before.
#pragma once

#include <vector>

#include "platform/backend.h"

namespace qv {

enum class PlaceKind { Button, Colour, Hole };

struct Place {
  int x = 0, y = 0;   // where the arrow's tip stands on it
  int column = 0;     // Left and Right move between columns
  PlaceKind kind = PlaceKind::Button;
  // Button: the key that clicks it, a lower-case letter or kShortcutPageUp /
  // kShortcutPageDown. Colour: its colour code k, dragged by the k-th key of
  // the digit row (1 .. 9, then 0, minus, equals for 10, 11, 12).
  int shortcut = 0;
  bool empty = false;  // Hole: no peg in it yet
};

constexpr int kShortcutPageUp = 0x100 + 73, kShortcutPageDown = 0x100 + 81;

// The places of the screen in use, replacing those declared before. While a
// colour is held, the pointer stands at a place moved by (carry_dx, carry_dy),
// so that the dragged picture covers it.
void key_places(const Place* places, int count, int carry_dx = 0, int carry_dy = 0);
// The screen in use has no places: every key goes to the keyboard buffer.
void no_key_places();

}  // namespace qv

namespace qv::platform {

struct MouseState;

class KeyPlay {
 public:
  void declare(const Place* places, int count, int carry_dx, int carry_dy);
  void clear();
  // The key event at the head of the input: true if keyboard play takes it,
  // with the input it stands for in `out`, to be applied next in this order.
  bool take(const InputEvent& key, const MouseState& mouse, std::vector<InputEvent>& out);
  // The mouse moved the pointer: the keyboard starts again from there.
  void moved_by_hand() { chosen_ = -1; }

 private:
  int nearest(int x, int y) const;
  int step(int from, int key) const;
  void move_to(int place, std::vector<InputEvent>& out) const;

  std::vector<Place> places_;
  int carry_dx_ = 0, carry_dy_ = 0;
  int chosen_ = -1;        // index in places_, -1 for none
  bool carrying_ = false;  // the keyboard holds the left button on a colour
};

}  // namespace qv::platform
