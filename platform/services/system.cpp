/*
 * Passes clock, console and announcement calls to the host or the backend. Without a backend the
 * clock falls back to std::time and announcements are dropped.
 */
#include "platform/services/system.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <ctime>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace qv {

long calendar_seconds() {
  auto& m = platform::machine();
  m.calendar_read();
  auto* b = m.backend();
  return b ? b->calendar_seconds() : static_cast<long>(std::time(nullptr));
}

void console_write(const char* text) { platform::host::console_write(text); }

void tell_player(const char* text) {
  std::string line = text;
  // Only the stderr copy is flattened; the backend gets the text with its line breaks.
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::fprintf(stderr, "quarvellon: %s\n", line.c_str());
  if (auto* b = platform::machine().backend()) b->tell_player(text);
}

int console_getch() { return platform::host::console_getch(); }

void announce(const char* text) {
  if (text && platform::machine().backend()) platform::machine().backend()->announce(text);
}

// Leaves by an exception, so a catch (...) on the way that does not rethrow would keep the program
// running.
void exit_program(int code) { throw platform::ProgramExit{code}; }

}  // namespace qv
