// The emulated machine behind the game's services: screen surface, DAC,
// mouse driver, keyboard buffer and the input queue that backends fill.
//
// The seam has two sides:
//  * the game calls the services of graphics.h, input.h and system.h;
//  * a Backend (SDL2 window or headless script) delivers input events,
//    presents frames and provides time and blocking waits.
//
// Every input service polls through Machine::poll(), the one wait primitive:
// it takes the backend's pending input, presents the picture when it changed
// (at most once per refresh) and, when the program keeps polling with nothing
// new, blocks in the backend until the next event or quit signal, or the
// next whole second when the program has read the calendar since the last
// wait (a running game clock), or the next refresh when a frame is due.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/machine/backend.h"
#include "platform/machine/exits.h"
#include "platform/machine/keyplay.h"

namespace qv::platform {

struct MouseState {
  int x = 320, y = 240;            // pointer position, inside the ranges
  int raw_x = 320, raw_y = 240;    // last position the desktop reported
  int buttons = 0;                 // bit 0 left, bit 1 right
  int visible = -1;                // driver's counter: shown at 0
  int xmin = 0, xmax = kWidth - 1, ymin = 0, ymax = kHeight - 1;
  int ratio_x = 8, ratio_y = 16;
  int double_speed = 64;
  unsigned page = 0;
  struct Info { int count = 0, x = 0, y = 0; } press[2], release[2];
  bool enabled = true;
};

struct GraphicsState {
  int color = 15;
  int fill_pattern = 1, fill_color = 15;
  int font = 0, direction = 0, charsize = 1;
  int hjust = 0, vjust = 2;
  int cp_x = 0, cp_y = 0;
  int result = 0;
  bool active = false;
};

// What a service reads from the mouse driver: the button state (with the
// position or not), the position alone, or nothing of the mouse.
enum class Read { Other, Position, Buttons };

class Machine {
 public:
  Pixels pixels{};
  std::array<std::uint8_t, 64 * 3> dac{};
  MouseState mouse;
  GraphicsState gfx;
  std::deque<std::uint8_t> keys;        // the keyboard buffer
  KeyPlay keyplay;                      // keys that stand for the mouse
  std::string font_path;                // where font files are looked for
  std::string last_error;               // text of the last failed graphics start
  bool fail_image_alloc = false;        // tests: image_alloc finds no memory
  bool driver_registered = false;
  bool font_registered = false;

  void set_backend(Backend* backend);
  Backend* backend() const { return backend_; }

  // Backends: add input in arrival order.
  void queue(const InputEvent& event);
  std::size_t queued() const { return pending_.size(); }
  void request_quit();
  bool quit_requested() const;

  // The screen in use: its places for keyboard play (none: every key goes
  // to the keyboard buffer), and whether it reads a typed line. A screen
  // opens when the places come or go and when a typed line begins or ends;
  // a key acts only on the screen it arrived on.
  void declare_places(const Place* places, int count, int carry_dx, int carry_dy);
  void no_places();
  void text_entry(bool on);

  // The wait primitive. Called by every input service, saying what it reads.
  void poll(Read read = Read::Other);
  // Apply queued input as far as a read of this kind may take it (see
  // backend.h); true if anything was applied.
  bool apply_input(Read read);
  // Mark the surface changed (drawing calls do this).
  void touch() { dirty_ = true; }
  void pointer_changed() { pointer_dirty_ = true; }
  // Present now if anything changed.
  void present_now();
  std::uint64_t presents() const { return presents_; }
  // The program read the calendar: its next wait ends at the next second.
  void calendar_read() { calendar_read_ = true; }

  // The arrow is on the screen: the graphics mode is on, the driver's
  // counter shows it and the driver is not disabled.
  bool pointer_shown() const { return gfx.active && mouse.visible >= 0 && mouse.enabled; }

  void reset_for_run();  // fresh state for a new run (tests)

 private:
  // Input as queued, with the screen that was in use when it arrived.
  struct Queued {
    InputEvent event;
    std::uint64_t screen;
  };
  bool key_acts(const Queued& q);

  Backend* backend_ = nullptr;
  std::deque<Queued> pending_;
  std::uint64_t screen_ = 0;  // counts the screens opened
  bool text_entry_ = false;
  // The last key pressed (the one the keyboard repeats), on which screen,
  // and whether it is still down.
  struct Press {
    int key = 0;
    std::uint64_t screen = 0;
    bool down = false;
  } press_;
  bool unseen_button_ = false;  // a button change applied that no button read has seen
  bool position_read_ = false;  // the position was read alone since the last button read
  bool force_button_ = false;   // the next read may apply a button change, whatever it reads
  int gated_polls_ = 0;  // polls since input began to wait for a button read
  bool dirty_ = true;
  bool pointer_dirty_ = true;
  int idle_polls_ = 0;
  bool calendar_read_ = false;
  std::int64_t last_present_ms_ = -1000000;
  std::uint64_t presents_ = 0;
  int last_shown_x_ = -1, last_shown_y_ = -1;
  bool last_shown_visible_ = false;
};

Machine& machine();

// Runs a program entry under the current backend and returns its exit code:
// ProgramExit gives its code, the entry's return value is the code otherwise;
// an allocation that failed anywhere ends as out_of_memory() says.
int run(int (*entry)());

// The end of a run that found no memory: the graphics mode is left, "Out of
// memory" goes to the console, and the exit code is 1. Nothing is saved.
int out_of_memory();

}  // namespace qv::platform
