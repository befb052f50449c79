// The SDL2 window backend's class, shared by its files: its life and its
// waits (sdl_backend.cpp), SDL's events (sdl_events.cpp), the window's modes
// (sdl_modes.cpp) and presenting (sdl_present.cpp).
#pragma once

#include <SDL.h>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "platform/backends/kit/presenter.h"
#include "platform/backends/kit/viewport.h"
#include "platform/backends/window/sdl_backend.h"

namespace qv::platform {

// Where the desktop pointer stands now; false where that cannot be asked.
bool desktop_pointer(int& x, int& y);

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
  void tell_player(const std::string& text) override;

 private:
  static int SDLCALL filter(void* self, SDL_Event* e);
  bool admit(const SDL_Event& e);
  void release_motion();
  bool video_gone() const;
  void take(const SDL_Event& e);
  void handle(const SDL_Event& e);
  void key_down(const SDL_KeyboardEvent& k);
  void key_text(const char* utf8);
  void row_key_alone();
  void release_capture();
  void motion(int wx, int wy, InputEvent::Mover by = InputEvent::ByHand);
  Viewport event_viewport() const;
  bool surface_buffer(PixelBuffer& buffer, Viewport& v);
  void show();
  void show_spans(const Span* spans, int count);
  void toggle_fullscreen();
  void size_changed(int w, int h);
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
  // The key whose text comes next: where it lies, its stroke, SDL's number.
  int text_position_ = 0;
  InputEvent::Stroke text_stroke_ = InputEvent::Press;
  int text_key_ = 0;
  // A key of the digit row whose text has not come yet: it goes by where it
  // lies, whatever it types (or if it types nothing).
  bool row_key_waiting_ = false;
  // The pointer is captured while a button is down, so that a drag goes on
  // beyond the window; let go at the next wait with the buttons up, not at
  // each release (a capture costs the X server two round trips).
  bool captured_ = false;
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
  // Input floods: SDL's queue takes at most kMostQueued presses, releases
  // and texts, and the pump hands the machine no more while kMostWaiting
  // wait there; beyond that a press is left out with all that belongs to it
  // (its repeats, text and release), so the state the game sees stays whole.
  static constexpr int kMostQueued = 2048;
  static constexpr std::size_t kMostWaiting = 2048;
  int queued_ = 0;
  bool button_dropped_[8] = {};
  std::bitset<SDL_NUM_SCANCODES> key_dropped_;
  bool text_dropped_ = false;
  // Events SDL's pump has read since a quit signal arrived: under a flood
  // the pump would read on for as long as it lasts.
  static constexpr int kMostAfterQuit = 256;
  int after_quit_ = 0;
};

}  // namespace qv::platform
