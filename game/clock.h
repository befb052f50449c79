// Game clock and the "PRESS ANY KEY" pause.
#pragma once

#include "app/common.h"

namespace qv {

void start_clock();
long stop_clock();
void check_time();
void wait();

}  // namespace qv
