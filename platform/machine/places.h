// The places a screen declares for keyboard play (see key_places in the
// input services): points the arrow stands on, their columns and kinds.
#pragma once

namespace qv::platform {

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
  // The place the first key goes to when the screen opens, unless the mouse
  // moved since (then the place nearest the arrow); at most one per screen.
  bool home = false;
  // Left and Right into this place's column land here, not on the place
  // nearest in height (a column whose lowest button would end something).
  bool entry = false;
};

constexpr int kShortcutPageUp = 0x100 + 73, kShortcutPageDown = 0x100 + 81;

}  // namespace qv::platform
