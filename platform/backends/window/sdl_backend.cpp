// The SDL2 window backend: the presenter scales the picture by a whole
// number into the window surface (no renderer, so no GPU stack and no extra
// threads), only the part of the window that changed is converted and sent,
// and SDL's events become the machine's input in arrival order, pointer
// motion taken to its latest position. On X11 a wait blocks
// on the X connection and on the quit signal's descriptor together, so a
// waiting program wakes for nothing else.
#include "platform/backends/window/sdl_backend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/backends/kit/keys.h"
#include "platform/backends/kit/presenter.h"
#include "platform/backends/kit/switches.h"
#include "platform/backends/kit/viewport.h"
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

// The key of an SDL key event, as translate_key names it: by its key code,
// or for the keypad by its position (the key code of a keypad key depends on
// Num Lock).
int key_of(SDL_Keycode sym, SDL_Scancode sc) {
  switch (sym) {
    case SDLK_RETURN: return key::Enter;
    case SDLK_KP_ENTER: return key::KeypadEnter;
    case SDLK_BACKSPACE: return key::Backspace;
    case SDLK_TAB: return key::Tab;
    case SDLK_ESCAPE: return key::Escape;
    case SDLK_UP: return key::Up;
    case SDLK_DOWN: return key::Down;
    case SDLK_LEFT: return key::Left;
    case SDLK_RIGHT: return key::Right;
    case SDLK_HOME: return key::Home;
    case SDLK_END: return key::End;
    case SDLK_PAGEUP: return key::PageUp;
    case SDLK_PAGEDOWN: return key::PageDown;
    case SDLK_INSERT: return key::Insert;
    case SDLK_DELETE: return key::Delete;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return key::F1 + (sym - SDLK_F1);
  if (sym >= SDLK_a && sym <= SDLK_z) return 'a' + (sym - SDLK_a);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return key::Keypad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return key::Keypad0;
  if (sc == SDL_SCANCODE_KP_PERIOD) return key::KeypadPeriod;
  return key::kOther;
}

// Where a key lies (InputEvent::position), for the keys whose place counts:
// the digit row and the keypad's digits.
int position_of(SDL_Scancode sc, int key) {
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return scan::Digit1 + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_MINUS) return scan::Minus;
  if (sc == SDL_SCANCODE_EQUALS) return scan::Equals;
  return key_position(key);
}

// Where the desktop pointer stands now; false where that cannot be asked.
bool desktop_pointer(int& x, int& y) {
  if (x11::desktop_pointer(x, y)) return true;
  SDL_GetGlobalMouseState(&x, &y);
  return false;
}

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(WindowOptions options) : options_(std::move(options)) {}
  ~SdlBackend() override { stop(); }

  bool start(std::string& error) override;
  void stop() override;
  void pump() override;
  void block(int ms) override;
  std::int64_t now_ms() override { return static_cast<std::int64_t>(SDL_GetTicks64()); }
  // The same clock as ms_to_next_second(): time() reads a coarser copy that
  // can still show the last second just after a wait for the next one ended.
  long calendar_seconds() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long>(ts.tv_sec);
  }
  int ms_to_next_second() override;
  void present(const Frame& frame) override;
  int refresh_ms() override { return refresh_ms_; }
  void pointer_moved(int x, int y) override;
  // Also before the window opens; with no display there the box just fails.
  void tell_player(const std::string& text) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Quarvellon", text.c_str(), window_);
  }

 private:
  static int SDLCALL filter(void* self, SDL_Event* e);
  void release_motion();
  void handle(const SDL_Event& e);
  void key_down(const SDL_KeyboardEvent& k);
  void motion(int wx, int wy);
  Viewport event_viewport() const;
  bool surface_buffer(PixelBuffer& buffer, Viewport& v);
  void show();
  void show_spans(const Span* spans, int count);
  void toggle_fullscreen();
  void check_connection();
  void set_fullscreen(bool full);
  void follow_pointer();
  void place_pointer();
  bool pointer_where_placed() const;
  void screenshot();

  WindowOptions options_;
  bool own_fullscreen_ = false;  // covering the display by itself, no window manager
  SDL_Rect windowed_{};          // the window's place before that

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  // The last presented frame, shown again when the window needs it.
  Presenter presenter_;
  int refresh_ms_ = 16;
  // Last position given to the machine; -1 forces the next one through.
  int last_x_ = -1, last_y_ = -1;
  int text_position_ = 0;  // where the key lies whose text comes next
  // D-pointer-start: the arrow follows the desktop pointer from its first move.
  // Until the desktop pointer moves, the arrow stays where the game put it:
  // where the desktop pointer stood at the start.
  bool pointer_followed_ = false;
  // Across a change of full screen, the arrow's pixel the desktop pointer is
  // put over, until the window has its new size.
  static constexpr Uint64 kKeepArrowMs = 1000;
  Point kept_arrow_{0, 0};
  Uint64 keep_arrow_until_ = 0;
  // Where that put the desktop pointer, if known.
  Point placed_{0, 0};
  bool placed_known_ = false;
  int start_gx_ = 0, start_gy_ = 0;
  // The X connection (-1 when SDL does not run on X11) and its state.
  int x_fd_ = -1;
  bool lost_reported_ = false;
  // A pump right after the last one found nothing only costs system calls:
  // the machine's wait watches the connection anyway.
  bool pump_due_ = true;
  std::chrono::steady_clock::time_point last_pump_{};
  // The latest pointer motion SDL reported, held back from its queue until
  // another event follows it or the queue is read.
  SDL_Event held_motion_{};
  bool motion_held_ = false;
};

bool SdlBackend::start(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

// Called by SDL as it queues each event, before it is queued. What the X
// connection reports is noted here and never queued, and pointer motion
// waits outside the queue, each motion replacing the one before, until some
// other event follows: a flood of motion then costs one queued event, while
// every button and key still comes after the motion that preceded it.
int SDLCALL SdlBackend::filter(void* self, SDL_Event* e) {
  auto* b = static_cast<SdlBackend*>(self);
  switch (e->type) {
    case SDL_SYSWMEVENT:
      x11::note_event(*e);
      return 0;
    case SDL_MOUSEMOTION:
      b->held_motion_ = *e;
      b->motion_held_ = true;
      return 0;
    default:
      b->release_motion();
      return 1;
  }
}

// The held motion into SDL's queue, behind what is there already.
void SdlBackend::release_motion() {
  if (!motion_held_) return;
  motion_held_ = false;
  SDL_PeepEvents(&held_motion_, 1, SDL_ADDEVENT, 0, 0);
}

void SdlBackend::pump() {
  if (!window_ || lost_reported_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!pump_due_ && now - last_pump_ < std::chrono::milliseconds(2)) return;
  last_pump_ = now;
  pump_due_ = false;
  SDL_PumpEvents();
  release_motion();
  // A bounded batch per pump: the machine looks at quit requests between
  // pumps, and what is left waits for the next one.
  constexpr int kBatch = 64, kMostPerPump = 1024;
  SDL_Event batch[kBatch];
  for (int taken = 0; taken < kMostPerPump;) {
    const int n = SDL_PeepEvents(batch, kBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (n <= 0) break;
    for (int i = 0; i < n; ++i) handle(batch[i]);
    taken += n;
    pump_due_ = true;
  }
  check_connection();
}

void SdlBackend::block(int ms) {
  if (!window_ || lost_reported_) return;
  pump_due_ = true;
  if (x_fd_ < 0) {
    // SDL's wait does not wake for a signal, nor for motion held outside
    // its queue: short waits, so that both are answered promptly.
    constexpr int kLongestWait = 100, kStep = 10;
    int left = ms == kNoTimeout ? kLongestWait : std::clamp(ms, 1, kLongestWait);
    SDL_Event e;
    while (left > 0 && !motion_held_ && !host::quit_signalled()) {
      const int step = std::min(left, kStep);
      if (SDL_WaitEventTimeout(&e, step)) {
        handle(e);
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
  if (lost_reported_) return;
  if (!motion_held_ && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    pollfd fds[2] = {{x_fd_, POLLIN, 0}, {host::quit_wake_fd(), POLLIN, 0}};
    ::poll(fds, fds[1].fd >= 0 ? 2 : 1, ms == kNoTimeout ? -1 : std::max(ms, 1));
    pump_due_ = true;
  }
  pump();
}

int SdlBackend::ms_to_next_second() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  int ms = 1000 - static_cast<int>(ts.tv_nsec / 1000000);
  return std::clamp(ms, 1, 1000);
}

void SdlBackend::present(const Frame& frame) {
  Span spans[Presenter::kMostSpans];
  const int count = presenter_.take(frame, spans);
  if (count < 0)
    show();
  else if (count > 0)
    show_spans(spans, count);
  report_presented(frame);
}

Viewport SdlBackend::event_viewport() const {
  int w = kWidth, h = kHeight;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return fit_viewport(w, h);
}

void SdlBackend::pointer_moved(int x, int y) {
  last_x_ = last_y_ = -1;
  if (!window_ || SDL_GetMouseFocus() != window_ ||
      !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
    return;
  Point p = to_window(event_viewport(), Point{x, y});
  SDL_WarpMouseInWindow(window_, p.x, p.y);
}

void SdlBackend::motion(int wx, int wy) {
  if (!pointer_followed_) {
    // Events that report where the desktop pointer already stood at the
    // start (the window appearing under it) do not move the arrow.
    int gx = 0, gy = 0;
    if (desktop_pointer(gx, gy) && gx == start_gx_ && gy == start_gy_) return;
    pointer_followed_ = true;
  }
  Point p = to_screen(event_viewport(), Point{wx, wy});
  if (p.x == last_x_ && p.y == last_y_) return;
  last_x_ = p.x;
  last_y_ = p.y;
  queue_motion(p.x, p.y);
}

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

void SdlBackend::screenshot() {
  if (!options_.on_screenshot || !presenter_.has_frame()) return;
  options_.on_screenshot(presenter_.shown());
}

void SdlBackend::key_down(const SDL_KeyboardEvent& k) {
  const Uint16 mod = k.keysym.mod;
  KeyStroke press;
  press.key = key_of(k.keysym.sym, k.keysym.scancode);
  press.ctrl = (mod & KMOD_CTRL) != 0;
  press.shift = (mod & KMOD_SHIFT) != 0;
  press.alt = (mod & KMOD_ALT) != 0;
  press.num_lock = (mod & KMOD_NUM) != 0;
  press.repeat = k.repeat != 0;
  text_position_ = position_of(k.keysym.scancode, press.key);
  const KeyAction action = translate_key(press);
  if (action.kind == KeyAction::ToggleFullScreen) toggle_fullscreen();
  if (action.kind == KeyAction::Screenshot) screenshot();
  if (action.kind == KeyAction::ToggleSymbols) queue_symbols_toggle();
  if (action.kind == KeyAction::Codes) queue_key(action.code, action.code2, text_position_);
  // Everything else that types a character arrives as text input, which
  // follows the key press.
}

void SdlBackend::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      queue_input(InputEvent::quit());
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Without a window manager nobody holds the window to its
          // minimum size: another program may make it smaller.
          if ((e.window.data1 < kWidth || e.window.data2 < kHeight) && !own_fullscreen_ &&
              !x11::window_manager_running(window_))
            SDL_SetWindowSize(window_, std::max(e.window.data1, kWidth), std::max(e.window.data2, kHeight));
          surface_ = SDL_GetWindowSurface(window_);
          show();
          // A window manager may give the full-screen size a moment after
          // the request; unless the player moved the pointer since.
          if (SDL_GetTicks64() < keep_arrow_until_ && pointer_where_placed())
            place_pointer();
          else
            follow_pointer();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          show();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          queue_input(InputEvent::quit());
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      motion(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (button < 0) break;
      motion(e.button.x, e.button.y);
      queue_input(InputEvent::button_change(button, e.type == SDL_MOUSEBUTTONDOWN));
      break;
    }
    case SDL_TEXTINPUT:
      for (int code : utf8_to_cp437(e.text.text)) queue_key(code, -1, text_position_);
      text_position_ = 0;
      break;
    case SDL_KEYDOWN:
      key_down(e.key);
      break;
    default:
      break;
  }
}

// The window surface as a buffer to convert into, locked where it must be,
// its colours mapped; false if there is nothing to draw into.
bool SdlBackend::surface_buffer(PixelBuffer& buffer, Viewport& v) {
  if (!window_ || !presenter_.has_frame() || x11::lost()) return false;
  if (!surface_) surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  SDL_Surface* s = surface_;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  const SDL_PixelFormat* f = s->format;
  presenter_.map_colours([f](std::uint32_t rgb) {
    return SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  });
  buffer = {static_cast<std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, f->BytesPerPixel};
  v = fit_viewport(s->w, s->h);
  return true;
}

// The whole window: black bars around the scaled frame.
void SdlBackend::show() {
  PixelBuffer buffer{};
  Viewport v{};
  if (!surface_buffer(buffer, v)) return;
  SDL_Surface* s = surface_;
  const int sc = v.scale;
  const Span part = Presenter::visible_part(buffer, v);
  const int shown_w = part.x1, shown_h = part.y1;
  if (shown_w > 0 && shown_h > 0) presenter_.convert(part, v, buffer);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);

  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, s->w, v.y},
      {0, v.y + shown_h * sc, s->w, s->h - (v.y + shown_h * sc)},
      {0, v.y, v.x, shown_h * sc},
      {v.x + shown_w * sc, v.y, s->w - (v.x + shown_w * sc), shown_h * sc},
  };
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
  SDL_UpdateWindowSurface(window_);
}

// Only the given rectangles of the screen: converted and sent.
void SdlBackend::show_spans(const Span* spans, int count) {
  PixelBuffer buffer{};
  Viewport v{};
  if (!surface_buffer(buffer, v)) return;
  const Span part = Presenter::visible_part(buffer, v);
  SDL_Rect rects[Presenter::kMostSpans];
  int n = 0;
  for (int i = 0; i < count && n < Presenter::kMostSpans; ++i) {
    Span c{std::max(spans[i].x0, part.x0), std::max(spans[i].y0, part.y0), std::min(spans[i].x1, part.x1),
           std::min(spans[i].y1, part.y1)};
    if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
    presenter_.convert(c, v, buffer);
    rects[n++] = {v.x + c.x0 * v.scale, v.y + c.y0 * v.scale, (c.x1 - c.x0) * v.scale, (c.y1 - c.y0) * v.scale};
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (n > 0) SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  return std::make_unique<SdlBackend>(options);
}

}  // namespace qv::platform
