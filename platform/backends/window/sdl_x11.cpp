#include "platform/backends/window/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <csignal>

#include "platform/hosts/host.h"

// Xlib's hook for turning an event read from the connection into a queued
// one (declared in its header for extensions, whose macros clash with C++).
extern "C" Bool (*XESetWireToEvent(Display* display, int event_number,
                                   Bool (*proc)(Display*, XEvent*, xEvent*)))(Display*, XEvent*, xEvent*);

namespace qv::platform::x11 {

namespace {

Display* g_display = nullptr;
Window g_window = 0;
// Set by the alarm's handler too.
volatile std::sig_atomic_t g_lost = 0;
int (*g_previous_error)(Display*, XErrorEvent*) = nullptr;

// The connection is gone: let Xlib return from the call that found it
// (every later call returns at once) instead of ending the process.
int on_io_error(Display*) { return 0; }
void on_io_error_exit(Display*, void*) { g_lost = 1; }

// A second after a quit signal the connection is cut, should the program
// still be waiting on a server that does not answer (a stopped one), so
// that the call returns, the display counts as lost and the quit goes on.
// Once the program is ending, a cut is harmless: the window goes with the
// connection. The alarm also bounds the round trip of answers(). Both
// handlers run in signal handlers.
volatile std::sig_atomic_t g_fd = -1;
constexpr unsigned kQuitGraceSeconds = 1;

void cut_connection() {
  const int fd = g_fd;
  if (fd < 0) return;
  g_lost = 1;
  ::shutdown(fd, SHUT_RDWR);
}

void on_quit_alarm(int) {
  const int saved = errno;
  cut_connection();
  errno = saved;
}

void arm_quit_alarm() { alarm(kQuitGraceSeconds); }

itimerval after_ms(long ms) {
  itimerval t{};
  t.it_value.tv_sec = ms / 1000;
  t.it_value.tv_usec = (ms % 1000) * 1000;
  return t;
}

long ms_of(const timeval& t) { return t.tv_sec * 1000L + t.tv_usec / 1000; }

// Input floods, met where Xlib reads the connection: while its queue holds
// kMostQueued events, a key or button press is not queued, nor what belongs
// to it (its repeats, its release), and pointer motion is not queued either
// (motion_left_out then gives the last position). SDL searches the whole
// queue at every key release (reading all the connection holds to do so),
// so a queue without this bound grows with the flood and each search with
// it; a program that could not run for a while (a busy machine) would read
// all the motion that came meanwhile at once.
constexpr int kMostQueued = 512;
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent g_wire[LASTEvent] = {};
constexpr int kWired[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify};
std::bitset<256> g_down[2], g_dropped[2];  // by key code, by button; [0] keys, [1] buttons
bool g_motion_left_out = false;

Bool on_wire(Display* display, XEvent* event, xEvent* wire) {
  const int type = wire->u.u.type & 0x7f;
  if (type == MotionNotify) {
    g_motion_left_out = QLength(display) >= kMostQueued;
    return g_motion_left_out ? False : g_wire[type](display, event, wire);
  }
  const int which = type == KeyPress || type == KeyRelease ? 0 : 1;
  const int detail = wire->u.u.detail;
  if (type == KeyPress || type == ButtonPress) {
    if (g_dropped[which][detail]) return False;  // a repeat of a press left out
    if (QLength(display) >= kMostQueued) {
      if (!g_down[which][detail]) g_dropped[which][detail] = true;
      return False;
    }
    g_down[which][detail] = true;
  } else {
    if (g_dropped[which][detail]) {
      g_dropped[which][detail] = false;
      return False;
    }
    g_down[which][detail] = false;
  }
  return g_wire[type](display, event, wire);
}

// SDL asks XInput2 for raw pointer events on the root window (for a
// relative mouse mode the game never uses) and, where touches are known,
// for XInput2 motion on the window beside the core motion: every move of
// the pointer would come three times, twice past the bound above. The
// root's raw events are given up, and the window keeps its touches.
void core_motion_only() {
  int opcode = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(g_display, "XInputExtension", &opcode, &first_event, &first_error)) return;
  unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask root{XIAllMasterDevices, static_cast<int>(sizeof none), none};
  XISelectEvents(g_display, DefaultRootWindow(g_display), &root, 1);
  int major = 2, minor = 2;
  if (XIQueryVersion(g_display, &major, &minor) != Success || major * 100 + minor < 202) return;
  unsigned char touches[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(touches, XI_TouchBegin);
  XISetMask(touches, XI_TouchUpdate);
  XISetMask(touches, XI_TouchEnd);
  XIEventMask window{XIAllMasterDevices, static_cast<int>(sizeof touches), touches};
  XISelectEvents(g_display, g_window, &window, 1);
}

// Requests on a window destroyed under the program fail; any other error
// goes on as before.
int on_error(Display* display, XErrorEvent* e) {
  if (g_window && (e->resourceid == g_window || g_lost)) {
    g_lost = 1;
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
  g_lost = 0;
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
  for (auto& set : g_down) set.reset();
  for (auto& set : g_dropped) set.reset();
  g_motion_left_out = false;
  for (int type : kWired) g_wire[type] = XESetWireToEvent(g_display, type, on_wire);
  core_motion_only();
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
  if (!g_lost) {
    XSetErrorHandler(g_previous_error);
    for (int type : kWired) XESetWireToEvent(g_display, type, g_wire[type]);
  }
  g_display = nullptr;
  g_window = 0;
}

bool lost() { return g_lost != 0; }

void cut() { cut_connection(); }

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

bool motion_left_out(int& x, int& y) {
  if (!g_motion_left_out || !g_display || g_lost || QLength(g_display) > 0) return false;
  g_motion_left_out = false;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned int buttons = 0;
  return XQueryPointer(g_display, g_window, &root, &child, &root_x, &root_y, &x, &y, &buttons) != 0;
}

void note_event(const SDL_Event& event) {
  const SDL_SysWMmsg* msg = event.syswm.msg;
  if (!msg || msg->subsystem != SDL_SYSWM_X11 || !g_window) return;
  const XEvent& x = msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == g_window) g_lost = 1;
  // The keyboard went elsewhere: releases of keys left out may never come.
  if ((x.type == FocusIn || x.type == FocusOut) && x.xfocus.window == g_window) {
    g_down[0].reset();
    g_dropped[0].reset();
  }
}

// The round trip under the quit alarm's timer, set to `ms` (or to what is
// left of a quit signal's second, if that is less): no thread, and nothing
// that could fail for want of memory.
bool answers(int ms) {
  if (!g_display || g_lost) return !g_lost;
  itimerval before{};
  getitimer(ITIMER_REAL, &before);
  const long armed = ms_of(before.it_value);
  const long deadline = armed > 0 && armed < ms ? armed : ms;
  itimerval bound = after_ms(deadline);
  setitimer(ITIMER_REAL, &bound, nullptr);
  XSync(g_display, False);
  itimerval left{};
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, &left);
  // A quit signal's alarm armed before goes on with the time it has left.
  if (armed > 0 && !g_lost) {
    const long rest = armed - (deadline - ms_of(left.it_value));
    itimerval again = after_ms(rest > 0 ? rest : 1);
    setitimer(ITIMER_REAL, &again, nullptr);
  }
  return !g_lost;
}

}  // namespace qv::platform::x11
