// Keyboard play inside the machine: the places the screen in use declared
// (key_places) and the keys that become pointer moves and button changes.
#pragma once

#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/places.h"

namespace qv::platform {

struct MouseState;

class KeyPlay {
 public:
  void declare(const Place* places, int count, int carry_dx, int carry_dy);
  void clear();
  // A screen with places is in use.
  bool active() const { return !places_.empty(); }
  // The key event at the head of the input: true if keyboard play takes it,
  // with the input it stands for in `out`, to be applied next in this order.
  bool take(const InputEvent& key, const MouseState& mouse, std::vector<InputEvent>& out);
  // Whether the key only moves the arrow between places (the arrows, Tab):
  // such a key may repeat while held.
  bool moves(const InputEvent& key) const;
  // The mouse moved the pointer: the keyboard starts again from there.
  void moved_by_hand() {
    chosen_ = -1;
    by_hand_ = true;
  }

 private:
  int nearest(int x, int y) const;
  int step(int from, int key) const;
  void move_to(int place, std::vector<InputEvent>& out) const;

  std::vector<Place> places_;
  int carry_dx_ = 0, carry_dy_ = 0;
  int chosen_ = -1;        // index in places_, -1 for none
  bool carrying_ = false;  // the keyboard holds the left button on a colour
  bool by_hand_ = false;   // the mouse moved since the screen opened
};

}  // namespace qv::platform
