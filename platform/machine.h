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
// new, blocks in the backend until the next event or the next whole second.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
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

// Colour of surface index k through the fixed binding and the DAC, 8 bits
// per channel (0xRRGGBB).
std::uint32_t shown_rgb(const std::uint8_t* dac, int index);

// The mouse arrow: kArrowW x kArrowH cells, ' ' transparent, '#' black, '.' white;
// hot spot at (0, 0).
constexpr int kArrowW = 12;
constexpr int kArrowH = 19;
extern const char* const kArrow[kArrowH];

// Render a frame into 0xRRGGBB pixels (640 x 480), pointer composed on top.
void render_rgb(const Frame& frame, std::uint32_t* out);

struct InputEvent {
  enum Kind { Motion, Button, Key, Quit } kind;
  int x = 0, y = 0;        // Motion: screen position (already mapped, may be out of range)
  int button = 0;          // Button: 0 left, 1 right
  bool down = false;
  int code = 0;            // Key: first code (0 for an extended key)
  int code2 = -1;          // Key: second code of an extended key
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Enter the graphics mode; false with an error text on failure.
  virtual bool start(std::string& error) = 0;
  virtual void stop() = 0;
  // Queue the input that has arrived, without waiting.
  virtual void pump() = 0;
  // Block until input may have arrived or `ms` milliseconds have passed.
  virtual void block(int ms) = 0;
  virtual std::int64_t now_ms() = 0;       // monotonic
  virtual long calendar_seconds() = 0;
  virtual int ms_to_next_second() = 0;
  virtual void present(const Frame& frame) = 0;
  virtual int refresh_ms() { return 16; }
  // The game moved the pointer (driver 04h or a range that clamped it).
  virtual void pointer_moved(int /*x*/, int /*y*/) {}
};

// Thrown out of an input service when the player closed the window or the
// process got SIGINT or SIGTERM; the program's own quit path catches it.
struct QuitRequest {};
// Thrown by exit_program; the runner turns it into the exit code.
struct ProgramExit { int code; };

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

class Machine {
 public:
  Pixels pixels{};
  std::array<std::uint8_t, 64 * 3> dac{};
  MouseState mouse;
  GraphicsState gfx;
  std::deque<std::uint8_t> keys;        // the keyboard buffer
  std::string font_path;                // where font files are looked for
  std::string last_error;               // text of the last failed graphics start
  bool fail_image_alloc = false;        // tests: image_alloc finds no memory
  bool driver_registered = false;
  bool font_registered = false;

  void set_backend(Backend* backend);
  Backend* backend() const { return backend_; }

  // Backends: add input in arrival order.
  void queue(const InputEvent& event);
  void request_quit();
  bool quit_requested() const;

  // The wait primitive. Called by every input service.
  void poll();
  // Apply queued input up to the next button change; true if anything was applied.
  bool apply_input();
  // Mark the surface changed (drawing calls do this).
  void touch() { dirty_ = true; }
  void pointer_changed() { pointer_dirty_ = true; }
  // Present now if anything changed.
  void present_now();
  // A status read saw the buttons: further queued input may be applied.
  void buttons_seen() { unseen_button_ = false; }
  std::uint64_t presents() const { return presents_; }

  void reset_for_run();  // fresh state for a new run (tests)

 private:
  Backend* backend_ = nullptr;
  std::deque<InputEvent> pending_;
  bool unseen_button_ = false;
  int gated_polls_ = 0;  // polls since a button change no status read has seen
  bool dirty_ = true;
  bool pointer_dirty_ = true;
  int idle_polls_ = 0;
  std::int64_t last_present_ms_ = -1000000;
  std::uint64_t presents_ = 0;
  int last_shown_x_ = -1, last_shown_y_ = -1;
  bool last_shown_visible_ = false;
};

Machine& machine();

// SIGINT and SIGTERM become quit requests.
void install_signal_handlers();

// Runs a program entry under the current backend and returns its exit code:
// ProgramExit gives its code, the entry's return value is the code otherwise.
int run(int (*entry)());

}  // namespace qv::platform
