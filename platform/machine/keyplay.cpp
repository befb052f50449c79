#include "platform/machine/keyplay.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"

namespace qv::platform {

namespace {

// What a key does in keyboard play.
enum Action { kNone, kUp, kDown, kLeft, kRight, kNext, kPrevious, kAct, kShortcut, kColour };

struct Meaning {
  Action action = kNone;
  int value = 0;  // kShortcut: the shortcut; kColour: the colour code
};

// The colour code of a key of the digit row or the keypad, by where it lies;
// by what it types when its place is unknown. 0 for other keys.
int colour_key(int code, int position) {
  if (position >= scan::Digit1 && position <= scan::Equals) return position - scan::Digit1 + 1;
  static const int kPad[][2] = {{scan::End, 1}, {scan::Down, 2},  {scan::PgDn, 3}, {scan::Left, 4},
                                {scan::Pad5, 5}, {scan::Right, 6}, {scan::Home, 7}, {scan::Up, 8},
                                {scan::PgUp, 9}, {scan::Ins, 10}};
  for (const auto& p : kPad)
    if (position == p[0]) return p[1];
  if (position != 0) return 0;
  if (code >= '1' && code <= '9') return code - '0';
  if (code == '0') return 10;
  if (code == '-') return 11;
  if (code == '=') return 12;
  return 0;
}

Meaning meaning(const InputEvent& e) {
  if (e.code == 0) {
    switch (e.code2) {
      case scan::Up: return {kUp};
      case scan::Down: return {kDown};
      case scan::Left: return {kLeft};
      case scan::Right: return {kRight};
      case scan::ShiftTab: return {kPrevious};
      case scan::PgUp: return {kShortcut, kShortcutPageUp};
      case scan::PgDn: return {kShortcut, kShortcutPageDown};
      default: return {};
    }
  }
  if (e.code == 9) return {kNext};
  if (e.code == 13 || e.code == ' ') return {kAct};
  if (int k = colour_key(e.code, e.position)) return {kColour, k};
  if (e.code >= 'A' && e.code <= 'Z') return {kShortcut, e.code - 'A' + 'a'};
  if (e.code >= 'a' && e.code <= 'z') return {kShortcut, e.code};
  return {};
}

InputEvent motion(int x, int y) { return InputEvent::motion(x, y, InputEvent::ByKeys); }

InputEvent left(bool down) { return InputEvent::button_change(0, down, InputEvent::ByKeys); }

// A place's column and its rank among the places of that column.
std::pair<int, int> column_rank(const Place* places, int i) {
  int rank = 0;
  for (int j = 0; j < i; ++j) rank += places[j].column == places[i].column;
  return {places[i].column, rank};
}

}  // namespace

void KeyPlay::declare(const Place* places, int count, int carry_dx, int carry_dy) {
  int kept = -1;
  if (chosen_ >= 0 && chosen_ < static_cast<int>(places_.size())) {
    // The chosen place stays chosen where the new places still have it.
    auto was = column_rank(places_.data(), chosen_);
    for (int i = 0; i < count && kept < 0; ++i)
      if (column_rank(places, i) == was) kept = i;
  }
  if (places_.empty()) by_hand_ = false;  // a screen opens
  places_.assign(places, places + count);
  carry_dx_ = carry_dx;
  carry_dy_ = carry_dy;
  chosen_ = kept;
}

void KeyPlay::clear() {
  places_.clear();
  chosen_ = -1;
  carrying_ = false;
  by_hand_ = false;
}

bool KeyPlay::moves(const InputEvent& key) const {
  const Action a = meaning(key).action;
  return a == kUp || a == kDown || a == kLeft || a == kRight || a == kNext || a == kPrevious;
}

int KeyPlay::nearest(int x, int y) const {
  int best = -1;
  long best_d = std::numeric_limits<long>::max();
  for (int i = 0; i < static_cast<int>(places_.size()); ++i) {
    long dx = places_[i].x - x, dy = places_[i].y - y;
    if (dx * dx + dy * dy < best_d) {
      best_d = dx * dx + dy * dy;
      best = i;
    }
  }
  return best;
}

int KeyPlay::step(int from, int action) const {
  const int n = static_cast<int>(places_.size());
  const Place& f = places_[from];
  if (action == kNext) return (from + 1) % n;
  if (action == kPrevious) return (from + n - 1) % n;
  int best = from;
  if (action == kUp || action == kDown) {
    // The nearest place of the same column above or below.
    int best_d = std::numeric_limits<int>::max();
    for (int i = 0; i < n; ++i) {
      int d = action == kUp ? f.y - places_[i].y : places_[i].y - f.y;
      if (places_[i].column == f.column && d > 0 && d < best_d) {
        best_d = d;
        best = i;
      }
    }
    return best;
  }
  // The next column in that direction that has places, and in it the place
  // nearest in height.
  const int dir = action == kRight ? 1 : -1;
  int column = 0;
  bool found = false;
  for (const Place& p : places_) {
    int d = (p.column - f.column) * dir;
    if (d > 0 && (!found || d < (column - f.column) * dir)) {
      column = p.column;
      found = true;
    }
  }
  if (!found) return from;
  for (int i = 0; i < n; ++i)
    if (places_[i].column == column && places_[i].entry) return i;
  int best_d = std::numeric_limits<int>::max();
  for (int i = 0; i < n; ++i)
    if (places_[i].column == column && std::abs(places_[i].y - f.y) < best_d) {
      best_d = std::abs(places_[i].y - f.y);
      best = i;
    }
  return best;
}

void KeyPlay::move_to(int place, std::vector<InputEvent>& out) const {
  const Place& p = places_[place];
  if (carrying_)
    out.push_back(motion(p.x + carry_dx_, p.y + carry_dy_));
  else
    out.push_back(motion(p.x, p.y));
}

// D-keyboard-play: keys become the pointer moves and presses a mouse would make.
bool KeyPlay::take(const InputEvent& key, const MouseState& mouse, std::vector<InputEvent>& out) {
  if (places_.empty()) return false;
  const Meaning m = meaning(key);
  if (m.action == kNone) return false;
  // A release by the mouse ends a hold of the keyboard's.
  if (carrying_ && (mouse.buttons & 1) == 0) carrying_ = false;
  const int n = static_cast<int>(places_.size());

  if (m.action == kShortcut || m.action == kColour) {
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i) {
      const Place& p = places_[i];
      bool named = m.action == kShortcut ? p.kind == PlaceKind::Button && p.shortcut == m.value
                                         : p.kind == PlaceKind::Colour && p.shortcut == m.value;
      if (named) at = i;
    }
    if (at < 0) return false;  // no place of this screen answers to the key
    if (carrying_ || (mouse.buttons & 1) != 0) return true;  // one thing at a time
    if (m.action == kShortcut) {
      chosen_ = at;
      move_to(at, out);
      out.push_back(left(true));
      out.push_back(left(false));
      return true;
    }
    int hole = -1;
    for (int i = 0; i < n && hole < 0; ++i)
      if (places_[i].kind == PlaceKind::Hole && places_[i].empty) hole = i;
    if (hole < 0) return true;  // the row is full, or not in view
    move_to(at, out);
    out.push_back(left(true));
    out.push_back(motion(places_[hole].x + carry_dx_, places_[hole].y + carry_dy_));
    out.push_back(left(false));
    out.push_back(motion(places_[hole].x, places_[hole].y));
    chosen_ = hole;
    return true;
  }

  if (chosen_ < 0 || chosen_ >= n) {
    // The first key shows where the keyboard is: on the screen's home
    // place, or after a mouse move on the place nearest the arrow.
    int x = mouse.x, y = mouse.y;
    if (carrying_) {
      x -= carry_dx_;
      y -= carry_dy_;
    }
    chosen_ = nearest(x, y);
    if (!by_hand_)
      for (int i = 0; i < n; ++i)
        if (places_[i].home) chosen_ = i;
    move_to(chosen_, out);
    return true;
  }

  if (m.action == kAct) {
    const Place& p = places_[chosen_];
    if (carrying_) {
      out.push_back(left(false));
      out.push_back(motion(p.x, p.y));
      carrying_ = false;
    } else if ((mouse.buttons & 1) == 0) {
      move_to(chosen_, out);
      out.push_back(left(true));
      if (p.kind == PlaceKind::Colour)
        carrying_ = true;
      else
        out.push_back(left(false));
    }
    return true;
  }

  chosen_ = step(chosen_, m.action);
  move_to(chosen_, out);
  return true;
}

}  // namespace qv::platform
