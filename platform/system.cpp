#include "platform/system.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/machine.h"

namespace qv {

long calendar_seconds() {
  auto* b = platform::machine().backend();
  return b ? b->calendar_seconds() : static_cast<long>(std::time(nullptr));
}

void console_write(const char* text) {
  if (!text) return;
  std::fputs(text, stdout);
  std::fflush(stdout);
}

int console_getch() {
  if (!isatty(STDIN_FILENO)) return -1;
  termios old{};
  if (tcgetattr(STDIN_FILENO, &old) != 0) return -1;
  termios raw = old;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  unsigned char c = 0;
  ssize_t n = read(STDIN_FILENO, &c, 1);
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  return n == 1 ? c : -1;
}

void exit_program(int code) { throw platform::ProgramExit{code}; }

}  // namespace qv
