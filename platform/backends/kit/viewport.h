// Placement of the 640 x 480 picture in a window of any size: the largest
// whole scale that fits (at least 1), centred, with black bars around it.
// Pure arithmetic, shared by the window backend and its tests.
#pragma once

namespace qv::platform {

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

struct Viewport {
  int scale;   // window pixels per screen pixel
  int x, y;    // window position of screen pixel (0, 0); never negative
  bool operator==(const Viewport&) const = default;
};

// Largest whole scale at which 640 x 480 fits into w x h; 1 if none does.
int whole_scale(int w, int h);

// The picture in a w x h window. A window smaller than the picture shows
// its top-left part (the offset stays 0 in that direction).
Viewport fit_viewport(int w, int h);

// Window point to screen point; points in the bars or outside the window
// clamp to the nearest screen pixel.
Point to_screen(const Viewport& v, Point window);

// Screen point to the window point at the centre of its block, which maps
// back to the same screen point.
Point to_window(const Viewport& v, Point screen);

}  // namespace qv::platform
