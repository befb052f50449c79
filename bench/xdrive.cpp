// The X input of the window benchmarks, timed on CLOCK_MONOTONIC.
//
//   xdrive moves X0 Y0 SCALE COUNT SPACING_US
//     moves the desktop pointer COUNT times, SPACING_US microseconds apart,
//     in a zigzag over the board of a game window whose screen pixel (0, 0)
//     lies at root position (X0, Y0) at SCALE; prints one line per move: the
//     time it was sent and the screen position it moved to.
//   xdrive close WINDOW
//     asks the window to close as a window manager does (WM_DELETE_WINDOW)
//     and prints the time the server had the request.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int close_window(Display* d, Window window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &ev);
  XSync(d, False);
  std::printf("%.6f\n", now());
  XCloseDisplay(d);
  return 0;
}

int main(int argc, char** argv) {
  Display* d = argc > 1 ? XOpenDisplay(nullptr) : nullptr;
  if (argc == 3 && std::string_view(argv[1]) == "close" && d)
    return close_window(d, std::strtoul(argv[2], nullptr, 0));
  if (argc != 7 || std::string_view(argv[1]) != "moves" || !d) {
    std::fprintf(stderr, "usage: %s moves X0 Y0 SCALE COUNT SPACING_US | close WINDOW\n", argv[0]);
    return 2;
  }
  const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), scale = std::atoi(argv[4]);
  const int count = std::atoi(argv[5]);
  const double spacing = std::atof(argv[6]) * 1e-6;
  const Window root = DefaultRootWindow(d);
  double next = now() + spacing;
  for (int i = 0; i < count; ++i) {
    const int sx = 60 + (i * 7) % 520, sy = 60 + (i * 13) % 380;
    while (now() < next) {
      timespec rest{0, 200000};
      const double left = next - now();
      if (left < 0.0003) rest.tv_nsec = 20000;
      nanosleep(&rest, nullptr);
    }
    XWarpPointer(d, None, root, 0, 0, 0, 0, x0 + sx * scale + scale / 2, y0 + sy * scale + scale / 2);
    XFlush(d);
    std::printf("%.6f %d %d\n", now(), sx, sy);
    next += spacing;
  }
  XSync(d, False);
  XCloseDisplay(d);
  return 0;
}
