// The SDL2 window backend: the picture is scaled by a whole number into the
// window surface (no renderer, so no GPU stack and no extra threads), only
// the part of the window that changed is converted and sent, and SDL's
// events become the machine's input in arrival order. On X11 a wait blocks
// on the X connection and on the quit signal's descriptor together, so a
// waiting program wakes for nothing else.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <poll.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/sdl_x11.h"
#include "platform/viewport.h"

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

// A rectangle of the screen, [x0, x1) x [y0, y1).
struct Span {
  int x0, y0, x1, y1;
};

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

 private:
  void handle(const SDL_Event& e);
  void key_down(const SDL_KeyboardEvent& k);
  void motion(int wx, int wy);
  Viewport event_viewport() const;
  int changed_spans(const Frame& frame, Span* spans, int most);
  void show();
  void show_spans(const Span* spans, int count);
  void convert(const Span& span, const Viewport& v);
  void map_colours();
  void toggle_fullscreen();
  void check_connection();
  void set_fullscreen(bool full);
  bool window_manager_running() const;
  void follow_pointer();
  void screenshot();

  WindowOptions options_;
  bool own_fullscreen_ = false;  // covering the display by itself, no window manager
  SDL_Rect windowed_{};          // the window's place before that

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  // The last presented frame, shown again when the window needs it.
  Pixels shown_{};
  std::array<std::uint8_t, 64 * 3> shown_dac_{};
  bool shown_pointer_ = false;
  int shown_x_ = 0, shown_y_ = 0;
  bool have_frame_ = false;
  bool first_reported_ = false;
  bool report_frames_ = false;
  int refresh_ms_ = 16;
  // Last position given to the machine; -1 forces the next one through.
  int last_x_ = -1, last_y_ = -1;
  // D-pointer-start: the arrow follows the desktop pointer from its first move.
  // Until the desktop pointer moves, the arrow stays where the game put it:
  // where the desktop pointer stood at the start.
  bool pointer_followed_ = false;
  int start_gx_ = 0, start_gy_ = 0;
  // The X connection (-1 when SDL does not run on X11) and its state.
  int x_fd_ = -1;
  bool lost_reported_ = false;
  // A pump right after the last one found nothing only costs system calls:
  // the machine's wait watches the connection anyway.
  bool pump_due_ = true;
  std::chrono::steady_clock::time_point last_pump_{};
  // Surface values of the sixteen colours and of the pointer's two.
  std::uint32_t lut_[16] = {};
  std::uint64_t pairs_[256] = {};  // two neighbouring pixels at once, left one first
  std::uint32_t arrow_black_ = 0, arrow_white_ = 0;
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

  // With no display SDL falls back to a driver that draws nowhere; what
  // SDL_GetError holds then is left over from the drivers it tried.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return fail(SDL_GetError());
  for (const char* blind : {"offscreen", "dummy"})
    if (SDL_strcasecmp(driver, blind) == 0 && !driver_requested(blind))
      return fail("x11 not available");

  SDL_Rect usable{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = options_.scale > 0 ? options_.scale : whole_scale(usable.w, usable.h);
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
  report_frames_ = std::getenv("QV_REPORT_FRAMES") != nullptr;
  // Nothing is shown before the first frame, which follows at once.
  have_frame_ = false;
  last_x_ = last_y_ = -1;
  return true;
}

void SdlBackend::stop() {
  if (!window_) return;
  const bool lost = x11::lost();
  SDL_Window* window = window_;
  x11::unwatch();
  x_fd_ = -1;
  window_ = nullptr;
  surface_ = nullptr;
  // With the X server or the window gone there is nothing to take down;
  // the process is about to end.
  if (lost) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// The X server or the window went away: end as a window close does.
void SdlBackend::check_connection() {
  if (lost_reported_ || !x11::lost()) return;
  lost_reported_ = true;
  queue_input(InputEvent{InputEvent::Quit});
}

void SdlBackend::pump() {
  if (!window_ || lost_reported_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!pump_due_ && now - last_pump_ < std::chrono::milliseconds(2)) return;
  last_pump_ = now;
  pump_due_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(e);
    pump_due_ = true;
  }
  check_connection();
}

void SdlBackend::block(int ms) {
  if (!window_ || lost_reported_) return;
  pump_due_ = true;
  if (x_fd_ < 0) {
    // SDL's wait does not wake for a signal: keep waits short enough that
    // SIGINT and SIGTERM are answered promptly.
    constexpr int kLongestWait = 100;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms == kNoTimeout ? kLongestWait : std::clamp(ms, 1, kLongestWait)))
      handle(e);
    pump();
    return;
  }
  // Take what Xlib has already read (and send what it holds) first: the
  // descriptor shows only what is still to be read.
  SDL_PumpEvents();
  check_connection();
  if (lost_reported_) return;
  if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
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
  constexpr int kMostSpans = 8;
  Span spans[kMostSpans];
  int count = -1;  // the whole window
  if (have_frame_ && std::memcmp(shown_dac_.data(), frame.dac, shown_dac_.size()) == 0)
    count = changed_spans(frame, spans, kMostSpans);
  else
    shown_ = *frame.pixels;
  std::memcpy(shown_dac_.data(), frame.dac, shown_dac_.size());
  shown_pointer_ = frame.pointer_visible;
  shown_x_ = frame.pointer_x;
  shown_y_ = frame.pointer_y;
  have_frame_ = true;
  if (count < 0)
    show();
  else if (count > 0)
    show_spans(spans, count);
  if (report_frames_ || !first_reported_) {
    // With QV_REPORT_FIRST_FRAME set, the CLOCK_MONOTONIC time of the first
    // presented frame goes to stderr (the start-up benchmark reads it); with
    // QV_REPORT_FRAMES, that of every frame with the pointer it shows.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (!first_reported_ && std::getenv("QV_REPORT_FIRST_FRAME"))
      std::fprintf(stderr, "first frame %lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
    if (report_frames_)
      std::fprintf(stderr, "frame %lld.%09ld %d %d %d\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec,
                   frame.pointer_visible ? 1 : 0, frame.pointer_x, frame.pointer_y);
    first_reported_ = true;
  }
}

// Takes the frame's pixels into shown_ and returns the rectangles that
// changed (pixels, and the pointer where it moved, appeared or went), at
// most `most` of them: rows that changed, grouped into bands with the
// columns they changed; 0 if nothing did.
int SdlBackend::changed_spans(const Frame& frame, Span* spans, int most) {
  std::array<std::int16_t, kHeight> lo, hi;
  lo.fill(kWidth);
  hi.fill(-1);
  const std::uint8_t* now = frame.pixels->data();
  std::uint8_t* was = shown_.data();
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* n = now + y * kWidth;
    std::uint8_t* w = was + y * kWidth;
    if (std::memcmp(n, w, kWidth) == 0) continue;
    // The first and last differing byte, eight at a time.
    auto same8 = [&](int at) { return std::memcmp(n + at, w + at, 8) == 0; };
    int l = 0, r = kWidth - 8;
    while (same8(l)) l += 8;
    while (same8(r)) r -= 8;
    r += 7;
    while (n[l] == w[l]) ++l;
    while (n[r] == w[r]) --r;
    std::memcpy(w + l, n + l, static_cast<std::size_t>(r - l + 1));
    lo[y] = static_cast<std::int16_t>(l);
    hi[y] = static_cast<std::int16_t>(r);
  }
  auto add_arrow = [&](int px, int py) {
    for (int y = std::max(py, 0); y < std::min(py + kArrowH, kHeight); ++y) {
      lo[y] = static_cast<std::int16_t>(std::min<int>(lo[y], std::clamp(px, 0, kWidth - 1)));
      hi[y] = static_cast<std::int16_t>(std::max<int>(hi[y], std::clamp(px + kArrowW - 1, 0, kWidth - 1)));
    }
  };
  const bool pointer_changed = frame.pointer_visible != shown_pointer_ ||
                               (frame.pointer_visible &&
                                (frame.pointer_x != shown_x_ || frame.pointer_y != shown_y_));
  if (pointer_changed) {
    if (shown_pointer_) add_arrow(shown_x_, shown_y_);
    if (frame.pointer_visible) add_arrow(frame.pointer_x, frame.pointer_y);
  }
  // Bands of changed rows; rows a few apart share a band.
  constexpr int kGap = 8;
  int count = 0;
  bool overflow = false;
  Span all{kWidth, kHeight, 0, 0};
  for (int y = 0; y < kHeight;) {
    if (hi[y] < 0) {
      ++y;
      continue;
    }
    Span band{lo[y], y, hi[y] + 1, y + 1};
    int gap = 0;
    for (++y; y < kHeight && gap <= kGap; ++y) {
      if (hi[y] < 0) {
        ++gap;
        continue;
      }
      gap = 0;
      band.x0 = std::min<int>(band.x0, lo[y]);
      band.x1 = std::max<int>(band.x1, hi[y] + 1);
      band.y1 = y + 1;
    }
    all = {std::min(all.x0, band.x0), std::min(all.y0, band.y0), std::max(all.x1, band.x1),
           std::max(all.y1, band.y1)};
    if (count < most)
      spans[count++] = band;
    else
      overflow = true;
  }
  if (overflow) {
    spans[0] = all;
    count = 1;
  }
  return count;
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

void SdlBackend::toggle_fullscreen() {
  set_fullscreen(!own_fullscreen_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN));
  surface_ = SDL_GetWindowSurface(window_);
  show();
  follow_pointer();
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
  if (window_manager_running()) {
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

// An X11 window manager announces itself on the root window; other video
// drivers always have something that places windows.
bool SdlBackend::window_manager_running() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    Display* d = info.info.x11.display;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &items, &after, &data) == Success &&
                 type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
  }
#endif
  return true;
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
  if (!options_.on_screenshot || !have_frame_) return;
  options_.on_screenshot(Frame{&shown_, shown_dac_.data(), shown_pointer_, shown_x_, shown_y_});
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
  const KeyAction action = translate_key(press);
  if (action.kind == KeyAction::ToggleFullScreen) toggle_fullscreen();
  if (action.kind == KeyAction::Screenshot) screenshot();
  if (action.kind == KeyAction::Codes) queue_key(action.code, action.code2);
  // Everything else that types a character arrives as text input.
}

void SdlBackend::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      queue_input(InputEvent{InputEvent::Quit});
      break;
    case SDL_SYSWMEVENT:
      x11::note_event(e);
      check_connection();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_ = SDL_GetWindowSurface(window_);
          show();
          follow_pointer();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          show();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          queue_input(InputEvent{InputEvent::Quit});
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
      InputEvent ev{InputEvent::Button};
      ev.button = button;
      ev.down = e.type == SDL_MOUSEBUTTONDOWN;
      queue_input(ev);
      break;
    }
    case SDL_TEXTINPUT:
      for (int code : utf8_to_cp437(e.text.text)) queue_key(code);
      break;
    case SDL_KEYDOWN:
      key_down(e.key);
      break;
    default:
      break;
  }
}

namespace {

// One screen row at whole scale `sc` into a 32-bit surface row; inlined, so
// a constant scale gives a loop of its own.
[[gnu::always_inline]] inline void scale_row(const std::uint8_t* src, int n, const std::uint32_t* lut,
                                             std::uint8_t* out, int sc) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t value = lut[src[x] & 15];
    for (int k = 0; k < sc; ++k, out += 4) std::memcpy(out, &value, 4);
  }
}

// A surface value of `bpp` bytes.
void put(std::uint8_t* out, std::uint32_t value, int bpp) {
  switch (bpp) {
    case 4: std::memcpy(out, &value, 4); break;
    case 2: { Uint16 w = static_cast<Uint16>(value); std::memcpy(out, &w, 2); break; }
    case 3:
      if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value >> 16);
      } else {
        out[0] = static_cast<std::uint8_t>(value >> 16);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value);
      }
      break;
    default: *out = static_cast<std::uint8_t>(value); break;
  }
}

}  // namespace

// Converts one rectangle of the last presented frame into the window
// surface (locked), nearest neighbour at the viewport's scale, in the
// surface's own pixel format, the pointer drawn over it. Each screen row is
// converted once into the first of its window rows, which are then copied.
void SdlBackend::convert(const Span& span, const Viewport& v) {
  SDL_Surface* s = surface_;
  const int bpp = s->format->BytesPerPixel;
  const int sc = v.scale;
  const int x0 = span.x0, x1 = span.x1;
  const std::size_t row_bytes = static_cast<std::size_t>(x1 - x0) * sc * bpp;
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = span.y0; y < span.y1; ++y) {
    const std::uint8_t* src = shown_.data() + y * kWidth + x0;
    std::uint8_t* first = base + static_cast<std::size_t>(v.y + y * sc) * s->pitch +
                          static_cast<std::size_t>(v.x + x0 * sc) * bpp;
    const int n = x1 - x0;
    if (bpp == 4) {
      switch (sc) {
        case 1: {
          // Two pixels per look-up and store.
          std::uint8_t* out = first;
          int x = 0;
          for (; x + 1 < n; x += 2, out += 8)
            std::memcpy(out, &pairs_[((src[x] & 15) << 4) | (src[x + 1] & 15)], 8);
          if (x < n) std::memcpy(out, &lut_[src[x] & 15], 4);
          break;
        }
        case 2: {
          std::uint8_t* out = first;
          for (int x = 0; x < n; ++x, out += 8) std::memcpy(out, &pairs_[(src[x] & 15) * 17], 8);
          break;
        }
        case 3: scale_row(src, n, lut_, first, 3); break;
        case 4: scale_row(src, n, lut_, first, 4); break;
        default: scale_row(src, n, lut_, first, sc); break;
      }
    } else {
      std::uint8_t* out = first;
      for (int x = 0; x < n; ++x)
        for (int k = 0; k < sc; ++k, out += bpp) put(out, lut_[src[x] & 15], bpp);
    }
    const int r = y - shown_y_;
    if (shown_pointer_ && r >= 0 && r < kArrowH) {
      for (int c = std::max(0, x0 - shown_x_); c < kArrowW; ++c) {
        const int x = shown_x_ + c;
        if (x >= x1) break;
        const char cell = kArrow[r][c];
        if (cell == ' ') continue;
        const std::uint32_t value = cell == '#' ? arrow_black_ : arrow_white_;
        std::uint8_t* out = first + static_cast<std::size_t>(x - x0) * sc * bpp;
        for (int k = 0; k < sc; ++k, out += bpp) put(out, value, bpp);
      }
    }
    for (int k = 1; k < sc; ++k)
      std::memcpy(first + static_cast<std::size_t>(k) * s->pitch, first, row_bytes);
  }
}

namespace {

// The screen rectangle that fits into surface `s` at viewport `v`, or an
// empty one.
Span shown_part(const SDL_Surface* s, const Viewport& v) {
  return {0, 0, std::clamp((s->w - v.x) / v.scale, 0, kWidth), std::clamp((s->h - v.y) / v.scale, 0, kHeight)};
}

}  // namespace

// The whole window: black bars around the scaled frame.
void SdlBackend::show() {
  if (!window_ || !have_frame_ || x11::lost()) return;
  if (!surface_) surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return;
  SDL_Surface* s = surface_;
  const Viewport v = fit_viewport(s->w, s->h);
  const int sc = v.scale;
  const Span part = shown_part(s, v);
  const int shown_w = part.x1, shown_h = part.y1;

  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, s->w, v.y},
      {0, v.y + shown_h * sc, s->w, s->h - (v.y + shown_h * sc)},
      {0, v.y, v.x, shown_h * sc},
      {v.x + shown_w * sc, v.y, s->w - (v.x + shown_w * sc), shown_h * sc},
  };
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
  if (shown_w > 0 && shown_h > 0) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    map_colours();
    convert(part, v);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }
  SDL_UpdateWindowSurface(window_);
}

// Only the given rectangles of the screen: converted and sent.
void SdlBackend::show_spans(const Span* spans, int count) {
  if (!window_ || x11::lost()) return;
  if (!surface_) surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return;
  SDL_Surface* s = surface_;
  const Viewport v = fit_viewport(s->w, s->h);
  const Span part = shown_part(s, v);
  SDL_Rect rects[8];
  int n = 0;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  map_colours();
  for (int i = 0; i < count && n < 8; ++i) {
    Span c{std::max(spans[i].x0, part.x0), std::max(spans[i].y0, part.y0), std::min(spans[i].x1, part.x1),
           std::min(spans[i].y1, part.y1)};
    if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
    convert(c, v);
    rects[n++] = {v.x + c.x0 * v.scale, v.y + c.y0 * v.scale, (c.x1 - c.x0) * v.scale, (c.y1 - c.y0) * v.scale};
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (n > 0) SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

void SdlBackend::map_colours() {
  const SDL_PixelFormat* f = surface_->format;
  auto map = [f](std::uint32_t rgb) {
    return SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  };
  for (int i = 0; i < 16; ++i) lut_[i] = map(shown_rgb(shown_dac_.data(), i));
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t two[2] = {lut_[i >> 4], lut_[i & 15]};
    std::memcpy(&pairs_[i], two, 8);
  }
  arrow_black_ = map(0x000000);
  arrow_white_ = map(0xFFFFFF);
}

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  return std::make_unique<SdlBackend>(options);
}

}  // namespace qv::platform
