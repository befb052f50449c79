// The SDL window backend's modes: full screen and back (with or without a
// window manager), and the arrow kept on its pixel of the picture across a
// change of the window's size.
#include <SDL.h>

#include <algorithm>

#include "platform/backends/kit/viewport.h"
#include "platform/backends/window/sdl_window.h"
#include "platform/backends/window/sdl_x11.h"

namespace qv::platform {

// The arrow stays on its pixel of the picture across the change, and the
// desktop pointer is put over it in the new place of the picture (SDL
// alone would keep the pointer where it was in the window, and a window
// manager moves the window, so the arrow would jump), inside the window
// even where the pointer was outside the old one.
void SdlBackend::toggle_fullscreen() {
  const Frame shown = presenter_.shown();
  kept_arrow_ = Point{shown.pointer_x, shown.pointer_y};
  keep_arrow_until_ = SDL_GetTicks64() + kKeepArrowMs;
  set_fullscreen(!own_fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN));
  surface_ = SDL_GetWindowSurface(window_);
  show();
  place_pointer();
}

// The desktop pointer is still where place_pointer() put it: the player has
// not moved it since, only the window changed under it.
bool SdlBackend::pointer_where_placed() const {
  Point now{0, 0};
  return placed_known_ && desktop_pointer(now.x, now.y) && now == placed_;
}

void SdlBackend::place_pointer() {
  const Point p = to_window(event_viewport(), kept_arrow_);
  last_x_ = last_y_ = -1;
  SDL_WarpMouseInWindow(window_, p.x, p.y);
  placed_known_ = desktop_pointer(placed_.x, placed_.y);
}

// Full screen is the window manager's business when one runs. Without one
// nobody acts on the request while SDL takes the window for display-sized,
// so the window itself is made to cover the display and put back after.
void SdlBackend::set_fullscreen(bool full) {
  if (own_fullscreen_) {
    if (full) return;
    own_fullscreen_ = false;
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    return;
  }
  if (x11::window_manager_running(window_)) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  if (!full) return;
  own_fullscreen_ = true;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_Rect bounds{0, 0, windowed_.w, windowed_.h};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds);
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
}

// After the window changed size or place under a still pointer, the arrow
// goes to where the pointer now is over the picture.
void SdlBackend::follow_pointer() {
  if (!window_ || SDL_GetMouseFocus() != window_) return;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  desktop_pointer(gx, gy);
  SDL_GetWindowPosition(window_, &wx, &wy);
  last_x_ = last_y_ = -1;
  motion(gx - wx, gy - wy);
}

// The window has a new size: the picture fills it again, and the arrow
// stays where it belongs.
void SdlBackend::size_changed(int w, int h) {
  // Without a window manager nobody holds the window to its minimum size:
  // another program may make it smaller.
  if ((w < kWidth || h < kHeight) && !own_fullscreen_ && !x11::window_manager_running(window_))
    SDL_SetWindowSize(window_, std::max(w, kWidth), std::max(h, kHeight));
  surface_ = SDL_GetWindowSurface(window_);
  show();
  // A window manager may give the full-screen size a moment after the
  // request; unless the player moved the pointer since.
  if (SDL_GetTicks64() < keep_arrow_until_ && pointer_where_placed())
    place_pointer();
  else
    follow_pointer();
}

}  // namespace qv::platform
