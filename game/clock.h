// Game clock and the "PRESS ANY KEY" pause.
#pragma once

namespace qv {

extern long start, aika, aika2;

void start_clock();
long stop_clock();
void check_time();
void wait();

}  // namespace qv
