// The X connection's functions where SDL never runs on X11 (Windows): no
// window is on X11, so nothing is watched, the display is never lost, and
// the system always has something that places windows.
#include "platform/backends/window/sdl_x11.h"

namespace qv::platform::x11 {

int watch(SDL_Window*) { return -1; }
void wait(int) {}
void unwatch() {}
bool lost() { return false; }
void cut() {}
bool desktop_pointer(int&, int&) { return false; }
bool motion_left_out(int&, int&) { return false; }
void note_event(const SDL_Event&) {}
bool window_manager_running(SDL_Window*) { return true; }
bool answers(int) { return true; }

}  // namespace qv::platform::x11
