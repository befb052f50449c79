// Program frame: start-up, main loop and shutdown.
#pragma once

namespace qv {

// Start-up: reads the high-score file, registers the linked driver and font,
// enters the 640 x 480 mode, loads the palette and resets the mouse (pointer
// at (320, 400), hidden). A failure is reported on the console and ends the
// program with exit code 1.
void init_all();
// Shutdown: leaves the graphics mode and writes the high-score file.
void close_all();

// The program itself: start-up, the menu loop, shutdown; returns the exit code.
int program_main();

}  // namespace qv
