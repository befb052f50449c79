#include "platform/machine/machine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/machine/aid.h"

namespace qv::platform {

namespace {

// Polls in a row that find nothing new before the machine blocks.
constexpr int kIdlePolls = 48;
// Polls after which a button change that no status read has seen stops
// holding back the input behind it; loops that read the mouse do so far
// more often.
constexpr int kUnseenButtonPolls = 4 * kIdlePolls;

std::atomic<bool> g_quit{false};

}  // namespace

Machine& machine() {
  static Machine m;
  return m;
}

void queue_input(const InputEvent& event) { machine().queue(event); }

void queue_motion(int x, int y, InputEvent::Mover by) { queue_input(InputEvent::motion(x, y, by)); }

void queue_key(int code, int code2, int position, InputEvent::Stroke stroke, int key) {
  queue_input(InputEvent::key_stroke(code, code2, position, stroke, key));
}

void request_quit() { machine().request_quit(); }

void queue_symbols_toggle() { queue_input(InputEvent::symbols(kToggle)); }

std::size_t queued_input() { return machine().queued(); }

void Machine::set_backend(Backend* backend) { backend_ = backend; }

// Motion right behind motion is taken to its latest position: the machine
// applies all of it before the program looks again, so nothing could see
// the positions between, and a flood of motion keeps the queue short.
void Machine::queue(const InputEvent& event) {
  if (event.kind == InputEvent::Motion && !pending_.empty() && pending_.back().event.kind == InputEvent::Motion) {
    pending_.back() = {event, screen_};
    return;
  }
  pending_.push_back({event, screen_});
}

void Machine::declare_places(const Place* places, int count, int carry_dx, int carry_dy) {
  if (!keyplay.active()) ++screen_;
  keyplay.declare(places, count, carry_dx, carry_dy);
}

void Machine::no_places() {
  if (keyplay.active()) ++screen_;
  keyplay.clear();
}

void Machine::text_entry(bool on) {
  if (on != text_entry_) ++screen_;
  text_entry_ = on;
}

void Machine::request_quit() { g_quit.store(true); }

bool Machine::quit_requested() const { return g_quit.load() || host::quit_signalled(); }

// Everything but the backend starts as a new machine has it, so that nothing
// of one run outlives it.
void Machine::reset_for_run() {
  Backend* const backend = backend_;
  // On the heap: the surface is too large for a small stack.
  *this = *std::make_unique<Machine>();
  backend_ = backend;
  g_quit.store(false);
  host::reset_quit_signal();
  aid().set(false);
}

namespace {

void push_key(std::deque<std::uint8_t>& keys, int code) {
  // The buffer holds 32 keys; more are dropped until the program reads some.
  if (keys.size() < 32) keys.push_back(static_cast<std::uint8_t>(code));
}

bool same_key(int a, int b) { return a == 0 || b == 0 || a == b; }

}  // namespace

// D-key-once: a key acts once, on the screen where it went down. A key
// that arrived before the screen in use opened acts on none; a release
// only ends the key's hold. The keyboard's repeats of a held key act only
// where the press did, and only as far as that screen takes repeats: a
// typed line every key, keyboard play the keys that move the arrow, any
// other screen (a pause) none.
bool Machine::key_acts(const Queued& q) {
  const InputEvent& e = q.event;
  switch (e.stroke) {
    case InputEvent::Release:
      if (press_.down && same_key(e.key, press_.key)) press_.down = false;
      return false;
    case InputEvent::Press:
      press_ = {e.key, q.screen, true};
      return q.screen == screen_;
    case InputEvent::Repeat:
      if (q.screen != screen_ || !press_.down || press_.screen != screen_ || !same_key(e.key, press_.key))
        return false;
      return text_entry_ || (keyplay.active() && keyplay.moves(e));
  }
  return false;
}

// D-click-order: every button change reaches a button read, in order.
bool Machine::apply_input(Read read) {
  bool applied = false, moved = false;
  // A button read sees the change that held the input back; from here on it
  // takes the motion that followed, and a next change only when nothing
  // came before it.
  const bool after_change = read == Read::Buttons && unseen_button_;
  if (read == Read::Buttons || force_button_) unseen_button_ = false;
  std::vector<InputEvent> made;
  while (!pending_.empty() && !unseen_button_) {
    const Queued q = pending_.front();
    const InputEvent& e = q.event;
    if (e.kind == InputEvent::Button) {
      int b = e.button & 1;
      int bit = 1 << b;
      bool was = (mouse.buttons & bit) != 0;
      if (was != e.down) {
        // A change is the last thing a read applies, and only a button read
        // takes one: after the motion before it when no read of the
        // position alone could have seen that motion.
        bool may = force_button_ ||
                   (read == Read::Buttons && !(moved && (after_change || position_read_)));
        if (!may) break;
        force_button_ = false;
        if (e.down) mouse.buttons |= bit; else mouse.buttons &= ~bit;
        MouseState::Info& info = e.down ? mouse.press[b] : mouse.release[b];
        info.count++;
        info.x = mouse.x;
        info.y = mouse.y;
        unseen_button_ = true;
      }
      pending_.pop_front();
      applied = true;
      continue;
    }
    pending_.pop_front();
    applied = true;
    switch (e.kind) {
      case InputEvent::Motion: {
        if (e.by != InputEvent::ByKeys) {
          // The backend's own report of where it put the pointer, or one to
          // where the arrow already is, moves nothing of keyboard play's.
          const bool moves_arrow = std::clamp(e.x, mouse.xmin, mouse.xmax) != mouse.x ||
                                   std::clamp(e.y, mouse.ymin, mouse.ymax) != mouse.y;
          if (e.by == InputEvent::ByHand && (e.x != mouse.raw_x || e.y != mouse.raw_y) && moves_arrow)
            keyplay.moved_by_hand();
          mouse.raw_x = e.x;
          mouse.raw_y = e.y;
        }
        int nx = std::clamp(e.x, mouse.xmin, mouse.xmax);
        int ny = std::clamp(e.y, mouse.ymin, mouse.ymax);
        if (nx != mouse.x || ny != mouse.y) pointer_dirty_ = true;
        mouse.x = nx;
        mouse.y = ny;
        moved = true;
        break;
      }
      case InputEvent::Key:
        if (!key_acts(q)) break;
        made.clear();
        if (keyplay.take(e, mouse, made)) {
          for (auto i = made.rbegin(); i != made.rend(); ++i) pending_.push_front({*i, screen_});
          break;
        }
        if (e.code == kNoCode) break;
        push_key(keys, e.code);
        if (e.code2 >= 0) push_key(keys, e.code2);
        break;
      case InputEvent::Quit:
        g_quit.store(true);
        break;
      case InputEvent::Symbols:
        aid().set(e.code == kToggle ? !aid().on() : e.code != 0);
        break;
      case InputEvent::Button:
        break;
    }
  }
  force_button_ = false;
  if (read == Read::Buttons) position_read_ = false;
  if (read == Read::Position) position_read_ = true;
  return applied;
}

void Machine::present_now() {
  if (!backend_) return;
  bool visible = pointer_shown();
  Frame f{&pixels, dac.data(), visible, mouse.x, mouse.y};
  // Frames are paced from the start of a present, so that its own cost
  // does not lengthen the period.
  last_present_ms_ = backend_->now_ms();
  backend_->present(f);
  dirty_ = false;
  pointer_dirty_ = false;
  last_shown_x_ = mouse.x;
  last_shown_y_ = mouse.y;
  last_shown_visible_ = visible;
  ++presents_;
}

void Machine::poll(Read read) {
  if (quit_requested()) throw QuitRequest{};
  if (!backend_) return;
  backend_->pump();
  // A loop that reads only the keyboard (name entry) never reads a button
  // change: after a run of polls without a button read, let the change and
  // the input behind it through, keys and the window's close among it.
  if (read == Read::Buttons)
    gated_polls_ = 0;
  else if (!pending_.empty() || unseen_button_)
    if (++gated_polls_ >= kUnseenButtonPolls) {
      gated_polls_ = 0;
      force_button_ = true;
    }
  bool progressed = apply_input(read);
  if (progressed) idle_polls_ = 0;
  aid().catch_up();

  bool visible = pointer_shown();
  bool pointer_changed = visible != last_shown_visible_ ||
                         (visible && (mouse.x != last_shown_x_ || mouse.y != last_shown_y_));
  bool needs = gfx.active && (dirty_ || pointer_changed);
  std::int64_t now = backend_->now_ms();
  int refresh = backend_->refresh_ms();
  if (needs && now - last_present_ms_ >= refresh) {
    present_now();
    needs = false;
  }
  if (!progressed && pending_.empty() && ++idle_polls_ >= kIdlePolls) {
    idle_polls_ = 0;
    // Only a program that reads the clock needs to run at the next whole
    // second; otherwise nothing but input (or a quit signal) ends the wait.
    int ms = calendar_read_ ? backend_->ms_to_next_second() : kNoTimeout;
    calendar_read_ = false;
    if (needs) {
      int pace = static_cast<int>(std::max<std::int64_t>(1, refresh - (now - last_present_ms_)));
      ms = ms == kNoTimeout ? pace : std::min(ms, pace);
    }
    backend_->block(ms == kNoTimeout ? ms : std::max(ms, 1));
  }
  if (quit_requested()) throw QuitRequest{};
}

// D-out-of-memory: a failed allocation ends the program with a message, saving nothing.
int out_of_memory() {
  auto& m = machine();
  if (m.gfx.active && m.backend()) m.backend()->stop();
  m.gfx.active = false;
  host::console_write("Out of memory\n");
  return 1;
}

int run(int (*entry)()) {
  try {
    return entry();
  } catch (const ProgramExit& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

}  // namespace qv::platform
