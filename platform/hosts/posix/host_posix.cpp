// The host services on a POSIX system: signal handlers that set a flag and
// write to a self-pipe (so that a backend blocked on its descriptors wakes),
// and the console on standard input and output.
#include "platform/hosts/host.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace qv::platform::host {

namespace {

volatile std::sig_atomic_t g_signalled = 0;
int g_wake[2] = {-1, -1};
void (*volatile g_quit_hook)() = nullptr;

void on_quit_signal(int) {
  const int saved = errno;
  g_signalled = 1;
  if (g_wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_wake[1], &byte, 1);
  }
  if (void (*hook)() = g_quit_hook) hook();
  errno = saved;
}

// Restores the dispositions of SIGPIPE and SIGXFSZ it replaced by "ignore".
class SignalsIgnored {
 public:
  SignalsIgnored() {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // D-console-no-signal: a console nobody reads fails the write, it sends no signal.
    sigaction(SIGPIPE, &ignore, &pipe_);
    sigaction(SIGXFSZ, &ignore, &size_);
  }
  ~SignalsIgnored() {
    sigaction(SIGPIPE, &pipe_, nullptr);
    sigaction(SIGXFSZ, &size_, nullptr);
  }
  SignalsIgnored(const SignalsIgnored&) = delete;
  SignalsIgnored& operator=(const SignalsIgnored&) = delete;

 private:
  struct sigaction pipe_{}, size_{};
};

}  // namespace

// A POSIX program always has the streams it was started with.
void use_parent_console() {}

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

void install_quit_signals() {
  if (g_wake[0] < 0 && pipe(g_wake) == 0) {
    for (int fd : g_wake) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  // D-quit-saves: these signals quit as the menu's exit does, the tables written.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // A SIGHUP or SIGINT the starting process ignores (nohup, a shell's
    // background job) stays ignored.
    struct sigaction inherited;
    if (sig != SIGTERM && sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void set_quit_hook(void (*hook)()) { g_quit_hook = hook; }

bool quit_signalled() { return g_signalled != 0; }

void reset_quit_signal() {
  g_signalled = 0;
  char buf[64];
  if (g_wake[0] >= 0)
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
}

int quit_wake_fd() { return g_wake[0]; }

bool console_write(const char* text) {
  if (!text) return true;
  SignalsIgnored ignored;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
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

}  // namespace qv::platform::host
