#include "platform/backends/window/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "platform/hosts/host.h"

namespace qv::platform::x11 {

namespace {

Display* g_display = nullptr;
Window g_window = 0;
std::atomic<bool> g_lost{false};  // the watchdog of bounded() sets it too
int (*g_previous_error)(Display*, XErrorEvent*) = nullptr;

// The connection is gone: let Xlib return from the call that found it
// (every later call returns at once) instead of ending the process.
int on_io_error(Display*) { return 0; }
void on_io_error_exit(Display*, void*) { g_lost = true; }

// A second after a quit signal the connection is cut, should the program
// still be waiting on a server that does not answer (a stopped one), so
// that the call returns, the display counts as lost and the quit goes on.
// Once the program is ending, a cut is harmless: the window goes with the
// connection. Both run in signal handlers.
volatile std::sig_atomic_t g_fd = -1;
constexpr unsigned kQuitGraceSeconds = 1;

void cut_connection() {
  const int fd = g_fd;
  if (fd < 0) return;
  g_lost = true;
  ::shutdown(fd, SHUT_RDWR);
}

void on_quit_alarm(int) {
  const int saved = errno;
  cut_connection();
  errno = saved;
}

void arm_quit_alarm() { alarm(kQuitGraceSeconds); }

// Requests on a window destroyed under the program fail; any other error
// goes on as before.
int on_error(Display* display, XErrorEvent* e) {
  if (g_window && (e->resourceid == g_window || g_lost)) {
    g_lost = true;
    return 0;
  }
  return g_previous_error ? g_previous_error(display, e) : 0;
}

}  // namespace

int watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  g_lost = false;
  // D-display-lost: a lost display quits as closing the window does.
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(g_display, on_io_error_exit, nullptr);
  g_previous_error = XSetErrorHandler(on_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Writing to a cut connection must not end the process.
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sa.sa_handler = on_quit_alarm;
  sigaction(SIGALRM, &sa, nullptr);
  g_fd = ConnectionNumber(g_display);
  host::set_quit_hook(arm_quit_alarm);
  return g_fd;
}

void wait(int ms) {
  if (g_fd < 0) return;
  pollfd fds[2] = {{g_fd, POLLIN, 0}, {host::quit_wake_fd(), POLLIN, 0}};
  ::poll(fds, fds[1].fd >= 0 ? 2 : 1, ms);
}

void unwatch() {
  if (!g_display) return;
  host::set_quit_hook(nullptr);
  alarm(0);
  g_fd = -1;
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
  // A destroyed window may still draw errors while it is taken down.
  if (!g_lost) XSetErrorHandler(g_previous_error);
  g_display = nullptr;
  g_window = 0;
}

bool lost() { return g_lost; }

bool window_manager_running(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                  &after, &data) == Success &&
               type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return found;
}

bool desktop_pointer(int& x, int& y) {
  if (!g_display || g_lost) return false;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(g_display, DefaultRootWindow(g_display), &root, &child, &x, &y, &wx, &wy, &mask);
}

void note_event(const SDL_Event& event) {
  const SDL_SysWMmsg* msg = event.syswm.msg;
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || !g_window) return;
  const XEvent& x = msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == g_window) g_lost = true;
}

bool answers(int ms) {
  if (!g_display || g_lost) return !g_lost;
  Display* display = g_display;
  const int fd = ConnectionNumber(display);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done; })) {
      g_lost = true;
      ::shutdown(fd, SHUT_RDWR);
    }
  });
  XSync(display, False);
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  return !g_lost;
}

}  // namespace qv::platform::x11
