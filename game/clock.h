// Game clock and the "PRESS ANY KEY" pause.
#pragma once

#include "app/state/common.h"

namespace qv {

// Starts the clock: `start` = the calendar second now.
void start_clock();
// Seconds since start_clock().
long stop_clock();
// Sets `aika` to the seconds played and, when it passed `aika2`, draws it
// beside "TIME:" and drops waiting keys; always leaves centre/centre
// justification.
void check_time();
// Waits for a key or a mouse button, then for the buttons to come up; drops
// waiting keys before and after.
void wait();

}  // namespace qv
