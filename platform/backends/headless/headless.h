// Headless backend: the machine driven by a script of timed input on a clock
// the script controls. Used by the tests and by the screenshot tool.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace qv::platform {

// Thrown when the program waits for input and the script has none left.
struct ScriptExhausted {};

class HeadlessBackend : public Backend {
 public:
  // `calendar_start`: the calendar second at script time 0.
  explicit HeadlessBackend(long calendar_start = 1'000'000'000L);

  // Building a script. Items are timed by the waits before them; items with
  // no wait between them arrive together.
  HeadlessBackend& move(int x, int y);
  HeadlessBackend& down(int button = 0);
  HeadlessBackend& up(int button = 0);
  HeadlessBackend& click(int x, int y, int button = 0);  // move, down, up with pauses
  HeadlessBackend& drag(int x1, int y1, int x2, int y2);  // press at 1, move to 2 in steps, release
  // A key pressed: its codes, and where it lies (InputEvent::position; 0
  // unknown). key_repeat is the keyboard's repeat of a held key, key_up its
  // release, as the window reports them; the three name the same key by the
  // same codes (a letter in either case).
  HeadlessBackend& key(int code, int code2 = -1, int position = 0);
  HeadlessBackend& key_repeat(int code, int code2 = -1, int position = 0);
  HeadlessBackend& key_up(int code, int code2 = -1, int position = 0);
  HeadlessBackend& text(const std::string& utf8);  // printable characters as typed
  HeadlessBackend& wait(int ms);
  HeadlessBackend& close();                        // the window's close request
  HeadlessBackend& symbols();                      // the colour-vision aid's key (F9)
  // Runs `fn` once the program has taken all earlier input and waits.
  HeadlessBackend& at_idle(std::function<void()> fn);

  // Parses a script text (see tools/README.md); false with a message on error.
  bool load_script(const std::string& text, std::string& error,
                   std::function<void(const std::string&)> on_snapshot = {});

  void fail_start(const std::string& error) { start_error_ = error; }
  std::int64_t script_ms() const { return now_; }
  bool finished() const { return next_ >= items_.size(); }
  int presented() const { return presents_; }
  // The messages the program told the player (tell_player), in order.
  const std::vector<std::string>& told() const { return told_; }

  // Backend
  bool start(std::string& error) override;
  void stop() override;
  void pump() override;
  void block(int ms) override;
  std::int64_t now_ms() override { return now_; }
  long calendar_seconds() override;
  int ms_to_next_second() override;
  void present(const Frame& frame) override;
  void tell_player(const std::string& text) override { told_.push_back(text); }

 private:
  struct Item {
    std::int64_t at;
    bool idle_call;
    InputEvent event;
    std::function<void()> fn;
  };
  void push(const InputEvent& e);
  HeadlessBackend& stroke(int code, int code2, int position, InputEvent::Stroke stroke);

  std::vector<Item> items_;
  std::size_t next_ = 0;
  std::int64_t end_ = 0;   // time of the next item added
  std::int64_t now_ = 0;
  long calendar_start_;
  std::string start_error_;
  bool started_ = false;
  int presents_ = 0;
  std::vector<std::string> told_;
  int last_x_ = 320, last_y_ = 240;
};

// Runs `entry` headless with `backend` on a fresh machine and returns the
// exit code; a script that ran dry gives kScriptExhausted.
constexpr int kScriptExhausted = -100;
int run_headless(HeadlessBackend& backend, int (*entry)());

}  // namespace qv::platform
