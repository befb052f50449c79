// Where the SDL window is not built on X11: nothing to watch.
#include "platform/sdl_x11.h"

namespace qv::platform::x11 {

int watch(SDL_Window*) { return -1; }
void unwatch() {}
bool lost() { return false; }
bool desktop_pointer(int&, int&) { return false; }
void note_event(const SDL_Event&) {}

}  // namespace qv::platform::x11
