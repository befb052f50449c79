// The X connection under the SDL window, where SDL runs on X11: its
// descriptor, so that a wait can watch it together with the quit signal's,
// the loss of the X server or of the window, which Xlib would otherwise
// answer by ending the process at once (tables unsaved, exit code 1), a
// server that no longer answers, and whether a window manager runs.
// sdl_x11.cpp implements it over Xlib; where SDL never runs on X11
// (Windows), sdl_x11_none.cpp answers as for a window not on X11.
#pragma once

#include <SDL.h>

namespace qv::platform::x11 {

// Starts watching the display of `window`; returns the connection's
// descriptor, or -1 when the window is not on X11 (nothing is watched).
int watch(SDL_Window* window);
// Waits until the watched connection has something to read or a quit
// signal arrived (host::quit_wake_fd), `ms` milliseconds at most (negative:
// no limit).
void wait(int ms);
// Stops watching (before the window is destroyed).
void unwatch();
// True once the connection to the X server or the window itself is gone;
// nothing more may be asked of SDL's video then (no pump, no window call).
bool lost();
// Cuts the connection now (a quit signal under a flood of input); the
// display counts as lost from then on.
void cut();
// Where the desktop pointer stands now, asked of the X server; false when
// not watching.
bool desktop_pointer(int& x, int& y);
// True once, after pointer motion was left out of a flood with no motion
// queued since: `x`, `y` then say where the pointer stands in the window,
// asked of the X server, so that the last position is not lost.
bool motion_left_out(int& x, int& y);
// An SDL_SYSWMEVENT: notes the destruction of the window.
void note_event(const SDL_Event& event);
// True if a window manager runs on the display of `window`: on X11 one
// announces itself on the root window; other video drivers always have
// something that places windows.
bool window_manager_running(SDL_Window* window);
// True if the X server answers a round trip within `ms` milliseconds (or
// nothing is watched). If it does not (a stopped server), the connection is
// cut, which ends the wait, and the display counts as lost from then on.
// The deadline is the quit alarm's timer (SIGALRM): no thread is started.
bool answers(int ms);

}  // namespace qv::platform::x11
