#include "platform/sdl_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace qv::platform::x11 {

namespace {

Display* g_display = nullptr;
Window g_window = 0;
bool g_lost = false;
int (*g_previous_error)(Display*, XErrorEvent*) = nullptr;

// The connection is gone: let Xlib return from the call that found it
// (every later call returns at once) instead of ending the process.
int on_io_error(Display*) { return 0; }
void on_io_error_exit(Display*, void*) { g_lost = true; }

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
  return ConnectionNumber(g_display);
}

void unwatch() {
  if (!g_display) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
  // A destroyed window may still draw errors while it is taken down.
  if (!g_lost) XSetErrorHandler(g_previous_error);
  g_display = nullptr;
  g_window = 0;
}

bool lost() { return g_lost; }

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

}  // namespace qv::platform::x11
