/*
 * Runs the redraw when the aid changes, and again from catch_up while it reports unfinished pegs.
 */
#include "platform/machine/aid.h"

#include "platform/machine/machine.h"

namespace qv::platform {

Aid& aid() {
  static Aid a;
  return a;
}

void Aid::run_redraw() {
  Machine& m = machine();
  if (!redraw_ || !m.gfx.active) {
    // Dropped, not deferred: catch_up will not retry this switch.
    pending_ = false;
    return;
  }
  const GraphicsState saved = m.gfx;
  pending_ = !redraw_();
  m.gfx = saved;
}

void Aid::set(bool on) {
  if (on == on_) return;
  on_ = on;
  run_redraw();
  if (keeper_) keeper_(on);
}

void Aid::catch_up() {
  if (pending_) run_redraw();
}

}  // namespace qv::platform
