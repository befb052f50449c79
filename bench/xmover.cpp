// xmover X0 Y0 SCALE COUNT SPACING_US: moves the desktop pointer COUNT times,
// SPACING_US microseconds apart, over the screen of a game window whose
// screen pixel (0, 0) lies at root position (X0, Y0) at SCALE, in a zigzag
// over the board; prints one line per move: the CLOCK_MONOTONIC time of the
// move and the screen position it moved to.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s X0 Y0 SCALE COUNT SPACING_US\n", argv[0]);
    return 2;
  }
  const int x0 = std::atoi(argv[1]), y0 = std::atoi(argv[2]), scale = std::atoi(argv[3]);
  const int count = std::atoi(argv[4]);
  const double spacing = std::atof(argv[5]) * 1e-6;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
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
