// The SDL2 window backend: the picture is scaled by a whole number into the
// window surface (no renderer, so no GPU stack and no extra threads), and
// SDL's events become the machine's input in arrival order.
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/keys.h"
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

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(WindowOptions options) : options_(std::move(options)) {}
  ~SdlBackend() override { stop(); }

  bool start(std::string& error) override;
  void stop() override;
  void pump() override;
  void block(int ms) override;
  std::int64_t now_ms() override { return static_cast<std::int64_t>(SDL_GetTicks64()); }
  long calendar_seconds() override { return static_cast<long>(std::time(nullptr)); }
  int ms_to_next_second() override;
  void present(const Frame& frame) override;
  int refresh_ms() override { return refresh_ms_; }
  void pointer_moved(int x, int y) override;

 private:
  void handle(const SDL_Event& e);
  void key_down(const SDL_KeyboardEvent& k);
  void motion(int wx, int wy);
  void queue_key(int code, int code2 = -1);
  Viewport event_viewport() const;
  void show();
  void toggle_fullscreen();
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
  int refresh_ms_ = 16;
  // Last position given to the machine; -1 forces the next one through.
  int last_x_ = -1, last_y_ = -1;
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
  // Nothing is shown before the first frame, which follows at once.
  have_frame_ = false;
  last_x_ = last_y_ = -1;
  return true;
}

void SdlBackend::stop() {
  if (!window_) return;
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  SDL_Quit();
}

void SdlBackend::pump() {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void SdlBackend::block(int ms) {
  if (!window_) return;
  // A signal does not wake the wait: keep waits short enough that SIGINT
  // and SIGTERM are answered promptly.
  constexpr int kLongestWait = 100;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::clamp(ms, 1, kLongestWait))) handle(e);
  pump();
}

int SdlBackend::ms_to_next_second() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  int ms = 1000 - static_cast<int>(ts.tv_nsec / 1000000);
  return std::clamp(ms, 1, 1000);
}

void SdlBackend::present(const Frame& frame) {
  shown_ = *frame.pixels;
  std::memcpy(shown_dac_.data(), frame.dac, shown_dac_.size());
  shown_pointer_ = frame.pointer_visible;
  shown_x_ = frame.pointer_x;
  shown_y_ = frame.pointer_y;
  have_frame_ = true;
  show();
  // With QV_REPORT_FIRST_FRAME set, the CLOCK_MONOTONIC time of the first
  // presented frame goes to stderr (the start-up benchmark reads it).
  if (!first_reported_) {
    first_reported_ = true;
    if (std::getenv("QV_REPORT_FIRST_FRAME")) {
      timespec ts{};
      clock_gettime(CLOCK_MONOTONIC, &ts);
      std::fprintf(stderr, "first frame %lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
    }
  }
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
  Point p = to_screen(event_viewport(), Point{wx, wy});
  if (p.x == last_x_ && p.y == last_y_) return;
  last_x_ = p.x;
  last_y_ = p.y;
  InputEvent ev{InputEvent::Motion};
  ev.x = p.x;
  ev.y = p.y;
  queue_input(ev);
}

void SdlBackend::queue_key(int code, int code2) {
  InputEvent ev{InputEvent::Key};
  ev.code = code;
  ev.code2 = code2;
  queue_input(ev);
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
  SDL_GetGlobalMouseState(&gx, &gy);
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
  KeyDown press;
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

// Scales the last presented frame into the window surface, nearest
// neighbour, with black bars, in the surface's own pixel format, the pointer
// drawn over it.
void SdlBackend::show() {
  if (!window_ || !have_frame_) return;
  if (!surface_) surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return;
  SDL_Surface* s = surface_;
  const SDL_PixelFormat* f = s->format;
  const int bpp = f->BytesPerPixel;
  Viewport v = fit_viewport(s->w, s->h);
  const int sc = v.scale;
  const int shown_w = std::min(kWidth, (s->w - v.x) / sc);   // whole screen pixels that fit
  const int shown_h = std::min(kHeight, (s->h - v.y) / sc);

  const Uint32 black = SDL_MapRGB(f, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, s->w, v.y},
      {0, v.y + shown_h * sc, s->w, s->h - (v.y + shown_h * sc)},
      {0, v.y, v.x, shown_h * sc},
      {v.x + shown_w * sc, v.y, s->w - (v.x + shown_w * sc), shown_h * sc},
  };
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
  if (shown_w <= 0 || shown_h <= 0) {
    SDL_UpdateWindowSurface(window_);
    return;
  }

  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  // Surface values of the sixteen colours and of the pointer's two.
  auto map = [f](std::uint32_t rgb) {
    return SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                      static_cast<Uint8>(rgb));
  };
  Uint32 lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = map(shown_rgb(shown_dac_.data(), i));
  const Uint32 arrow_black = map(0x000000), arrow_white = map(0xFFFFFF);
  auto put = [bpp](std::uint8_t* out, Uint32 value) {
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
  };

  // Each screen row is converted once into the first of its window rows,
  // which are then copied; 32-bit surfaces (the usual case) take a loop of
  // plain stores.
  const std::size_t row_bytes = static_cast<std::size_t>(shown_w) * sc * bpp;
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < shown_h; ++y) {
    const std::uint8_t* src = shown_.data() + y * kWidth;
    std::uint8_t* first = base + static_cast<std::size_t>(v.y + y * sc) * s->pitch +
                          static_cast<std::size_t>(v.x) * bpp;
    std::uint8_t* out = first;
    if (bpp == 4 && sc == 1) {
      for (int x = 0; x < shown_w; ++x, out += 4) std::memcpy(out, &lut[src[x] & 15], 4);
    } else if (bpp == 4 && sc == 2) {
      for (int x = 0; x < shown_w; ++x, out += 8) {
        const Uint32 pair[2] = {lut[src[x] & 15], lut[src[x] & 15]};
        std::memcpy(out, pair, 8);
      }
    } else {
      for (int x = 0; x < shown_w; ++x) {
        const Uint32 value = lut[src[x] & 15];
        for (int k = 0; k < sc; ++k, out += bpp) put(out, value);
      }
    }
    const int r = y - shown_y_;
    if (shown_pointer_ && r >= 0 && r < kArrowH) {
      for (int c = 0; c < kArrowW; ++c) {
        const int x = shown_x_ + c;
        const char cell = kArrow[r][c];
        if (x < 0 || x >= shown_w || cell == ' ') continue;
        for (int k = 0; k < sc; ++k)
          put(first + (static_cast<std::size_t>(x) * sc + k) * bpp, cell == '#' ? arrow_black : arrow_white);
      }
    }
    for (int k = 1; k < sc; ++k)
      std::memcpy(first + static_cast<std::size_t>(k) * s->pitch, first, row_bytes);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options) {
  return std::make_unique<SdlBackend>(options);
}

}  // namespace qv::platform
