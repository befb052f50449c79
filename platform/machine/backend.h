// The contract between the emulated machine and a backend (the SDL2 window,
// the headless script, a browser canvas). A backend implements Backend,
// delivers input with queue_input() in arrival order and shows the Frames
// the machine hands it. Nothing else of the machine is a backend's business.
//
// How input is queued: the machine applies queued events in order. A button
// change waits for a read of the button state and is the last thing that
// read applies; what follows it waits for the next such read, and a read of
// the position alone never takes a button change. So every press and release
// reaches the code that reads the buttons, however close together they come,
// and a position read between two button reads sees the motion between them.
// Motion carries screen coordinates already mapped by the backend's viewport;
// they may lie outside the screen and are clamped to the driver's ranges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::platform {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The 16-colour surface: one colour index (0..15) per pixel.
using Pixels = std::array<std::uint8_t, kWidth * kHeight>;

// One shown frame: surface, DAC and pointer, as a backend needs it.
struct Frame {
  const Pixels* pixels;
  const std::uint8_t* dac;  // 64 registers x (r, g, b), 6 bits each
  bool pointer_visible;
  int pointer_x, pointer_y;
};

// One piece of input, made by the named constructors below.
struct InputEvent {
  enum Kind { Motion, Button, Key, Quit, Symbols };
  // Motion, Button: what moved the pointer or changed the button.
  enum Mover {
    ByHand,     // the player's mouse (or touch)
    ByKeys,     // keyboard play
    ByBackend,  // the backend put the desktop pointer there itself (a change
                // of window mode); it is where the arrow is, not a move
  };
  // Key: the key went down, the keyboard repeats it while held, it came up.
  enum Stroke { Press, Repeat, Release };

  Kind kind = Quit;
  int x = 0, y = 0;        // Motion: screen position (already mapped, may be out of range)
  int button = 0;          // Button: 0 left, 1 right
  bool down = false;       // Button: pressed
  Mover by = ByHand;       // Motion, Button
  int code = 0;            // Key: first code (0 for an extended key, kNoCode for a key
                           // that types nothing the PC has a code for);
                           // Symbols: 1 aid on, 0 off, kToggle switched over
  int code2 = -1;          // Key: second code of an extended key
  int position = 0;        // Key: PC scan code of the key pressed (where it lies), 0 unknown
  Stroke stroke = Press;   // Key
  int key = 0;             // Key: the backend's own number of the key, the same for
                           // its press, repeats and release; 0 unknown

  static InputEvent motion(int x, int y, Mover by = ByHand) {
    InputEvent e{Motion};
    e.x = x;
    e.y = y;
    e.by = by;
    return e;
  }
  static InputEvent button_change(int button, bool down, Mover by = ByHand) {
    InputEvent e{Button};
    e.button = button;
    e.down = down;
    e.by = by;
    return e;
  }
  static InputEvent key_stroke(int code, int code2 = -1, int position = 0, Stroke stroke = Press,
                               int key = 0) {
    InputEvent e{Key};
    e.code = code;
    e.code2 = code2;
    e.position = position;
    e.stroke = stroke;
    e.key = key;
    return e;
  }
  static InputEvent quit() { return InputEvent{Quit}; }
  // `code`: 1 aid on, 0 off, kToggle switched over.
  static InputEvent symbols(int code) {
    InputEvent e{Symbols};
    e.code = code;
    return e;
  }
};

// InputEvent::code of a key that types nothing the PC has a code for (a
// letter of another script on the digit row): only where it lies counts.
constexpr int kNoCode = -1;

// InputEvent::Symbols code that switches the aid over.
constexpr int kToggle = -1;

// block()'s argument for a wait without a time limit.
constexpr int kNoTimeout = -1;

class Backend {
 public:
  virtual ~Backend() = default;
  // Enter the graphics mode; false with an error text on failure.
  virtual bool start(std::string& error) = 0;
  virtual void stop() = 0;
  // Queue the input that has arrived, without waiting.
  virtual void pump() = 0;
  // Block until input may have arrived, a quit signal has arrived (see
  // host::quit_wake_fd) or `ms` milliseconds (at least 1) have passed; with
  // kNoTimeout there is no time limit. A backend that cannot be woken by a
  // signal must keep its waits short.
  virtual void block(int ms) = 0;
  virtual std::int64_t now_ms() = 0;       // monotonic
  virtual long calendar_seconds() = 0;
  virtual int ms_to_next_second() = 0;
  virtual void present(const Frame& frame) = 0;
  virtual int refresh_ms() { return 16; }
  // The game moved the pointer (driver 04h or a range that clamped it).
  virtual void pointer_moved(int /*x*/, int /*y*/) {}
  // A message the player must see before playing on (tell_player); shown
  // where the backend can, also before start().
  virtual void tell_player(const std::string& /*text*/) {}
  // The game starts (true) or ends (false) reading a typed line.
  virtual void text_entry(bool /*on*/) {}
  // A sentence for a screen reader (see announce in system.h).
  virtual void announce(const char* /*text*/) {}
};

// Backends: add input in arrival order; a quit request (window closed,
// signal) makes the next input service end the program's run.
void queue_input(const InputEvent& event);
// Shorthands of queue_input: a pointer position in screen pixels, a key's
// codes (`code2` the scan code after a 0, or -1), where the key lies on the
// keyboard (see InputEvent::position), its stroke and number.
void queue_motion(int x, int y, InputEvent::Mover by = InputEvent::ByHand);
void queue_key(int code, int code2 = -1, int position = 0, InputEvent::Stroke stroke = InputEvent::Press,
               int key = 0);
void request_quit();
// The colour-vision aid switched over (its key), in order with the input.
void queue_symbols_toggle();
// How many queued events the program has not taken yet: a backend under a
// flood of input holds back (or leaves out) what does not fit.
std::size_t queued_input();

}  // namespace qv::platform
