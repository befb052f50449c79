/*
 * Converts between window and screen coordinates through a whole scale and a centring offset.
 */
#include "platform/backends/kit/viewport.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace qv::platform {

namespace {

// Floor division for a positive divisor.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int whole_scale(int w, int h) { return std::max(1, std::min(w / kWidth, h / kHeight)); }

Viewport fit_viewport(int w, int h) {
  int s = whole_scale(w, h);
  // A 1500 x 1000 window gets scale 2 and offset (110, 20).
  return Viewport{s, std::max(0, (w - kWidth * s) / 2), std::max(0, (h - kHeight * s) / 2)};
}

Point to_screen(const Viewport& v, Point window) {
  int x = floor_div(window.x - v.x, v.scale);
  int y = floor_div(window.y - v.y, v.scale);
  return Point{std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1)};
}

Point to_window(const Viewport& v, Point screen) {
  int x = std::clamp(screen.x, 0, kWidth - 1);
  int y = std::clamp(screen.y, 0, kHeight - 1);
  // Half a block is added to reach the centre: at scale 3 and offset 0, screen 10 gives 31, and 31
  // / 3 is 10 again.
  return Point{v.x + x * v.scale + v.scale / 2, v.y + y * v.scale + v.scale / 2};
}

}  // namespace qv::platform
