// Program frame: start-up, main loop and shutdown.
#pragma once

namespace qv {

void init_all();
void close_all();

// The program itself: start-up, the menu loop, shutdown; returns the exit code.
int program_main();

}  // namespace qv
