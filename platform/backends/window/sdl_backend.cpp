// The SDL2 window backend: the presenter scales the picture by a whole
// number into the window surface (no renderer, so no GPU stack and no extra
// threads), only the part of the window that changed is converted and sent,
// and SDL's events become the machine's input in arrival order, pointer
// motion taken to its latest position. On X11 a wait blocks
// on the X connection and on the quit signal's descriptor together, so a
// waiting program wakes for nothing else. This file: the window's start and
// end, and the pump and the wait.
#include "platform/backends/window/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/backends/window/sdl_window.h"
#include "platform/backends/window/sdl_x11.h"
#include "platform/hosts/host.h"

namespace qv::platform {

namespace {

// True if `driver` is among the comma-separated names of SDL_VIDEODRIVER.
bool driver_requested(const char* driver) {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  if (!env) return false;
  std::string list = env;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool SdlBackend::start(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The backend captures the pointer itself (see captured_): SDL's own
  // capture asks the X server twice at every press and release.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  auto fail = [&](const std::string& why) {
    error = why.empty() ? "video not available" : why;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    SDL_Quit();
    return false;
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  // Before the window exists, since setting it drops what is queued.
  motion_held_ = false;
  queued_ = 0;
  after_quit_ = 0;
  captured_ = false;
  SDL_SetEventFilter(filter, this);

  // With no display SDL falls back to a driver that draws nowhere; what
  // SDL_GetError holds then is left over from the drivers it tried.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return fail(SDL_GetError());
  for (const char* blind : {"offscreen", "dummy"})
    if (SDL_strcasecmp(driver, blind) == 0 && !driver_requested(blind))
      return fail("x11 not available");

  SDL_Rect usable{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int fits = whole_scale(usable.w, usable.h);
  int scale = options_.scale > 0 ? options_.scale : fits;
  if (scale > fits) {
    std::fprintf(stderr, "quarvellon: --scale %d does not fit the desktop (%d x %d); using scale %d\n", scale,
                 usable.w, usable.h, fits);
    scale = fits;
  }
  window_ = SDL_CreateWindow("Quarvellon", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kWidth * scale, kHeight * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) return fail(SDL_GetError());
  SDL_SetWindowMinimumSize(window_, kWidth, kHeight);
  if (options_.fullscreen) set_fullscreen(true);
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return fail(SDL_GetError());

  SDL_DisplayMode mode;
  refresh_ms_ = 16;
  int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ms_ = std::clamp(1000 / mode.refresh_rate, 1, 100);

  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  x_fd_ = x11::watch(window_);
  lost_reported_ = false;
  pump_due_ = true;
  pointer_followed_ = !desktop_pointer(start_gx_, start_gy_);
  // Nothing is shown before the first frame, which follows at once.
  presenter_ = Presenter{};
  last_x_ = last_y_ = -1;
  return true;
}

void SdlBackend::stop() {
  if (!window_) return;
  SDL_SetEventFilter(nullptr, nullptr);
  motion_held_ = false;
  SDL_Window* window = window_;
  x_fd_ = -1;
  window_ = nullptr;
  surface_ = nullptr;
  // With the X server or the window gone there is nothing to take down;
  // the process is about to end. The tables are saved before the window
  // closes: a display that does not answer (a stopped X server) holds up
  // the end by this long at most, and is then left as a lost one.
  constexpr int kLongestAnswerMs = 1000;
  const bool lost = x11::lost() || !x11::answers(kLongestAnswerMs);
  x11::unwatch();
  if (lost) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// The X server or the window went away: end as a window close does.
void SdlBackend::check_connection() {
  if (lost_reported_ || !x11::lost()) return;
  lost_reported_ = true;
  queue_input(InputEvent::quit());
}

// After the connection is gone (the display lost, or cut by a quit signal)
// SDL's video must not be called again: its X calls would use the cut
// connection.
bool SdlBackend::video_gone() const { return !window_ || lost_reported_ || x11::lost(); }

void SdlBackend::pump() {
  if (video_gone()) {
    check_connection();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!pump_due_ && now - last_pump_ < std::chrono::milliseconds(2)) return;
  last_pump_ = now;
  pump_due_ = false;
  SDL_PumpEvents();
  if (x11::lost()) {
    // What SDL still holds is left: the display is gone, the run ends.
    check_connection();
    return;
  }
  release_motion();
  // A bounded batch per pump: the machine looks at quit requests between
  // pumps, and what is left waits for the next one, in SDL's queue, as
  // long as the machine holds as much as it may.
  constexpr int kBatch = 64, kMostPerPump = 1024;
  SDL_Event batch[kBatch];
  bool drained = false;
  for (int taken = 0; taken < kMostPerPump;) {
    const std::size_t waiting = queued_input();
    if (waiting >= kMostWaiting) break;
    const int room = static_cast<int>(std::min<std::size_t>(kBatch, kMostWaiting - waiting));
    const int n = SDL_PeepEvents(batch, room, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) {
      drained = true;
      break;
    }
    for (int i = 0; i < n; ++i) take(batch[i]);
    taken += n;
    pump_due_ = true;
  }
  // A key of the digit row whose text did not follow: SDL queues the text
  // right behind the key, so none is coming once its queue is empty.
  if (drained) row_key_alone();
  // Motion left out of a flood: the pointer's last position, once the
  // queue is empty.
  if (int x, y; drained && x11::motion_left_out(x, y)) motion(x, y);
  check_connection();
}

void SdlBackend::block(int ms) {
  if (video_gone()) {
    check_connection();
    return;
  }
  pump_due_ = true;
  release_capture();
  if (x_fd_ < 0) {
    // SDL's wait does not wake for a signal, nor for motion held outside
    // its queue: short waits, so that both are answered promptly.
    constexpr int kLongestWait = 100, kStep = 10;
    int left = ms == kNoTimeout ? kLongestWait : std::clamp(ms, 1, kLongestWait);
    SDL_Event e;
    while (left > 0 && !motion_held_ && !host::quit_signalled() && queued_input() < kMostWaiting) {
      const int step = std::min(left, kStep);
      if (SDL_WaitEventTimeout(&e, step)) {
        take(e);
        break;
      }
      left -= step;
    }
    pump();
    return;
  }
  // Take what Xlib has already read (and send what it holds) first: the
  // descriptor shows only what is still to be read.
  SDL_PumpEvents();
  check_connection();
  if (video_gone()) return;
  if (!motion_held_ && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    x11::wait(ms == kNoTimeout ? -1 : std::max(ms, 1));
    pump_due_ = true;
  }
  pump();
}

void SdlBackend::tell_player(const std::string& text) {
  if (window_ && video_gone()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Quarvellon", text.c_str(), window_);
}

int SdlBackend::ms_to_next_second() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  int ms = 1000 - static_cast<int>(ts.tv_nsec / 1000000);
  return std::clamp(ms, 1, 1000);
}

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  return std::make_unique<SdlBackend>(options);
}

}  // namespace qv::platform
