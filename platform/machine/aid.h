// The colour-vision aid as the machine keeps it: whether the pegs carry
// their marks, the game's redraw that follows a switch, and the keeper that
// remembers the choice. The game's side is services/symbols.h; the machine
// applies the aid's key in order with the other input.
#pragma once

#include <functional>

namespace qv::platform {

class Aid {
 public:
  bool on() const { return on_; }
  // Switches the aid. When that changes it: the redraw runs (with the
  // drawing state saved around it), then the keeper is told the new state.
  void set(bool on);
  // The redraw returns false while some pegs could not follow yet (a
  // dragged picture over them); catch_up runs it again until they have.
  void set_redraw(bool (*fn)()) { redraw_ = fn; }
  void set_keeper(std::function<void(bool)> keeper) { keeper_ = std::move(keeper); }
  void catch_up();

 private:
  void run_redraw();

  bool on_ = false;
  bool pending_ = false;  // pegs left that have not followed the switch yet
  bool (*redraw_)() = nullptr;
  std::function<void(bool)> keeper_;
};

// The one aid of the machine.
Aid& aid();

}  // namespace qv::platform
