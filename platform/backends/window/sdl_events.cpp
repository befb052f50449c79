// The SDL window backend's input: SDL's events, held and filtered as they
// are queued, become the machine's input in arrival order.
#include <SDL.h>

#include <algorithm>

#include "platform/backends/kit/keys.h"
#include "platform/backends/kit/viewport.h"
#include "platform/backends/window/sdl_window.h"
#include "platform/backends/window/sdl_x11.h"
#include "platform/hosts/host.h"

namespace qv::platform {

namespace {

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

}  // namespace

// Where the desktop pointer stands now; false where that cannot be asked.
bool desktop_pointer(int& x, int& y) {
  if (x11::desktop_pointer(x, y)) return true;
  SDL_GetGlobalMouseState(&x, &y);
  return false;
}

// Called by SDL as it queues each event, before it is queued. What the X
// connection reports is noted here and never queued, and pointer motion
// waits outside the queue, each motion replacing the one before, until some
// other event follows: a flood of motion then costs one queued event, while
// every button and key still comes after the motion that preceded it.
// Presses, releases and text are let in as admit() says.
int SDLCALL SdlBackend::filter(void* self, SDL_Event* e) {
  auto* b = static_cast<SdlBackend*>(self);
  // A quit signal during a flood: SDL's pump goes on reading for as long as
  // events arrive, so the connection is cut, which ends it; the quit then
  // goes on as after a lost display, the tables saved.
  if (host::quit_signalled() && ++b->after_quit_ > kMostAfterQuit) x11::cut();
  switch (e->type) {
    case SDL_SYSWMEVENT:
      x11::note_event(*e);
      return 0;
    case SDL_MOUSEMOTION:
      b->held_motion_ = *e;
      b->motion_held_ = true;
      return 0;
    case SDL_MOUSEWHEEL:
    case SDL_TEXTEDITING:
      return 0;  // nothing the game reads
    default:
      if (!b->admit(*e)) return 0;
      b->release_motion();
      return 1;
  }
}

namespace {

bool counted(Uint32 type) {
  return type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP || type == SDL_KEYDOWN || type == SDL_KEYUP ||
         type == SDL_TEXTINPUT;
}

}  // namespace

// Whether an event may join SDL's queue: any while fewer than kMostQueued
// presses, releases and texts wait there; beyond that no press, and with a
// press left out its repeats, its text and its release. A release of a
// press let in always follows it.
bool SdlBackend::admit(const SDL_Event& e) {
  if (!counted(e.type)) return true;
  const bool full = queued_ >= kMostQueued;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (full) {
        button_dropped_[e.button.button & 7] = true;
        return false;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (button_dropped_[e.button.button & 7]) {
        button_dropped_[e.button.button & 7] = false;
        return false;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (!e.key.repeat && !full) key_dropped_[sc] = false;  // its release went elsewhere
      text_dropped_ = full || key_dropped_[sc];
      if (text_dropped_) {
        if (!e.key.repeat) key_dropped_[sc] = true;
        return false;
      }
      break;
    }
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (key_dropped_[sc]) {
        key_dropped_[sc] = false;
        return false;
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (text_dropped_ || full) {
        text_dropped_ = false;
        return false;
      }
      break;
    default:
      break;
  }
  ++queued_;
  return true;
}

// The held motion into SDL's queue, behind what is there already.
void SdlBackend::release_motion() {
  if (!motion_held_) return;
  motion_held_ = false;
  SDL_PeepEvents(&held_motion_, 1, SDL_ADDEVENT, 0, 0);
}

// An event taken off SDL's queue.
void SdlBackend::take(const SDL_Event& e) {
  if (counted(e.type) && queued_ > 0) --queued_;
  handle(e);
}

void SdlBackend::release_capture() {
  if (!captured_ || SDL_GetMouseState(nullptr, nullptr) != 0) return;
  SDL_CaptureMouse(SDL_FALSE);
  captured_ = false;
}

Viewport SdlBackend::event_viewport() const {
  int w = kWidth, h = kHeight;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return fit_viewport(w, h);
}

void SdlBackend::pointer_moved(int x, int y) {
  last_x_ = last_y_ = -1;
  if (video_gone() || SDL_GetMouseFocus() != window_ ||
      !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS))
    return;
  Point p = to_window(event_viewport(), Point{x, y});
  SDL_WarpMouseInWindow(window_, p.x, p.y);
}

void SdlBackend::motion(int wx, int wy, InputEvent::Mover by) {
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
  queue_motion(p.x, p.y, by);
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
  text_stroke_ = press.repeat ? InputEvent::Repeat : InputEvent::Press;
  text_key_ = k.keysym.scancode;
  const KeyAction action = translate_key(press);
  if (action.kind == KeyAction::ToggleFullScreen) toggle_fullscreen();
  if (action.kind == KeyAction::Screenshot) screenshot();
  if (action.kind == KeyAction::ToggleSymbols) queue_symbols_toggle();
  if (action.kind == KeyAction::Codes)
    queue_key(action.code, action.code2, text_position_, text_stroke_, text_key_);
  // Everything else that types a character arrives as text input, which
  // follows the key press; a key of the digit row acts by where it lies even
  // when its text has no code or does not come (a dead key).
  row_key_waiting_ = action.kind == KeyAction::Ignore && text_position_ >= scan::Digit1 &&
                     text_position_ <= scan::Equals;
}

void SdlBackend::key_text(const char* utf8) {
  bool typed = false;
  for (int code : utf8_to_cp437(utf8)) {
    queue_key(code, -1, text_position_, text_stroke_, text_key_);
    typed = true;
  }
  if (!typed && row_key_waiting_) queue_key(kNoCode, -1, text_position_, text_stroke_, text_key_);
  // Text that follows no key press (an input method's) is a press of its own.
  row_key_waiting_ = false;
  text_position_ = 0;
  text_stroke_ = InputEvent::Press;
  text_key_ = 0;
}

// The digit-row key whose text did not come: its place alone.
void SdlBackend::row_key_alone() {
  if (!row_key_waiting_) return;
  row_key_waiting_ = false;
  queue_key(kNoCode, -1, text_position_, text_stroke_, text_key_);
}

void SdlBackend::handle(const SDL_Event& e) {
  if (e.type != SDL_TEXTINPUT) row_key_alone();
  switch (e.type) {
    case SDL_QUIT:
      queue_input(InputEvent::quit());
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != SDL_GetWindowID(window_)) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          size_changed(e.window.data1, e.window.data2);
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
      // Across a change of full screen, the pointer the backend put over
      // the arrow is no move of the player's (keyboard play goes on).
      motion(e.motion.x, e.motion.y,
             SDL_GetTicks64() < keep_arrow_until_ && pointer_where_placed() ? InputEvent::ByBackend
                                                                            : InputEvent::ByHand);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (button < 0) break;
      motion(e.button.x, e.button.y);
      queue_input(InputEvent::button_change(button, e.type == SDL_MOUSEBUTTONDOWN));
      // Captured (where the window has the keyboard's focus) until the
      // program next waits with the buttons up.
      if (e.type == SDL_MOUSEBUTTONDOWN && !captured_) captured_ = SDL_CaptureMouse(SDL_TRUE) == 0;
      break;
    }
    case SDL_TEXTINPUT:
      key_text(e.text.text);
      break;
    case SDL_KEYDOWN:
      key_down(e.key);
      break;
    case SDL_KEYUP: {
      const int key = key_of(e.key.keysym.sym, e.key.keysym.scancode);
      queue_key(kNoCode, -1, position_of(e.key.keysym.scancode, key), InputEvent::Release,
                e.key.keysym.scancode);
      break;
    }
    default:
      break;
  }
}

}  // namespace qv::platform
