// Clock, console and process services.
#pragma once

#include "platform/machine/exits.h"

namespace qv {

// Calendar time in whole seconds.
long calendar_seconds();

// Text console, used while the graphics mode is off.
void console_write(const char* text);
// Tells the player something they must know before playing on: one line on
// the error console (line breaks in `text` become spaces) and, where the
// backend can show one, a message box.
void tell_player(const char* text);
// One key from the console without echo. Returns at once (with -1) when
// standard input is not a terminal or is at end of file.
int console_getch();

// A sentence for a screen reader about what just changed on the screen (a
// game started, a row scored); backends without one let it pass.
void announce(const char* text);

// Ends the program with an exit code, unwinding to the program's runner.
[[noreturn]] void exit_program(int code);

}  // namespace qv
