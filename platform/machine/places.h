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
};

constexpr int kShortcutPageUp = 0x100 + 73, kShortcutPageDown = 0x100 + 81;

}  // namespace qv::platform
