/*
 * Hands clock, console and announcement calls to the host or backend; with no backend, std::time
 * gives the clock and announcements are dropped.
 */
#include "platform/system.h"

#include <ctime>

#include "platform/host.h"
#include "platform/machine.h"

namespace qv {

long calendar_seconds() {
  auto& m = platform::machine();
  m.calendar_read();
  auto* b = m.backend();
  return b ? b->calendar_seconds() : static_cast<long>(std::time(nullptr));
}

void console_write(const char* text) { platform::host::console_write(text); }

int console_getch() { return platform::host::console_getch(); }

void announce(const char* text) {
  if (text && platform::machine().backend()) platform::machine().backend()->announce(text);
}

// Throwing lets destructors run on the way to the handler, which exit() would skip.
void exit_program(int code) { throw platform::ProgramExit{code}; }

}  // namespace qv
