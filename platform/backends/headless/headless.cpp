/*
 * Turns a script into a list of timed items and plays it back as the program asks for input. The
 * building calls stamp items with `end_`, which only wait() moves, and never backwards, so the
 * list stays in time order. On playback `next_` walks that list once: pump() hands over the input
 * that is due, and block() either runs a due idle call or moves the clock `now_`, with no real
 * time passing. When the program waits and no items are left, block() throws, and run_headless()
 * turns that into an exit code.
 */
#include "platform/backends/headless/headless.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <system_error>

#include "platform/backends/kit/keys.h"

namespace qv::platform {

HeadlessBackend::HeadlessBackend(long calendar_start) : calendar_start_(calendar_start) {}

void HeadlessBackend::push(const InputEvent& e) { items_.push_back(Item{end_, false, e, {}}); }

HeadlessBackend& HeadlessBackend::move(int x, int y) {
  last_x_ = x;
  last_y_ = y;
  push(InputEvent::motion(x, y));
  return *this;
}

HeadlessBackend& HeadlessBackend::down(int button) {
  push(InputEvent::button_change(button, true));
  return *this;
}

HeadlessBackend& HeadlessBackend::up(int button) {
  push(InputEvent::button_change(button, false));
  return *this;
}

HeadlessBackend& HeadlessBackend::click(int x, int y, int button) {
  // The pauses give the move, press and release separate times, so a program that waits in between
  // meets them one by one; a click takes 90 ms of script time.
  return move(x, y).wait(30).down(button).wait(30).up(button).wait(30);
}

HeadlessBackend& HeadlessBackend::drag(int x1, int y1, int x2, int y2) {
  move(x1, y1).wait(30).down().wait(30);
  constexpr int kSteps = 8;
  // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
  // end point: from 0 to 100 the steps are 12, 25, 37, 50, 62, 75, 87, 100.
  for (int i = 1; i <= kSteps; ++i)
    move(x1 + (x2 - x1) * i / kSteps, y1 + (y2 - y1) * i / kSteps).wait(20);
  return up().wait(30);
}

HeadlessBackend& HeadlessBackend::stroke(int code, int code2, int position, InputEvent::Stroke stroke) {
  // The key's number: where it lies, else its codes, a letter in either case.
  const int folded = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
  // Press, repeat and release must arrive at the same number to count as one key. 'A' and 'a' both
  // give 0x161, and the up arrow (code2 72) gives 0x248; the offsets keep the two kinds of code
  // apart. A release carries the number but no character code.
  const int id = position != 0 ? position : code2 >= 0 ? 0x200 + code2 : 0x100 + folded;
  push(InputEvent::key_stroke(stroke == InputEvent::Release ? kNoCode : code, code2, position, stroke, id));
  return *this;
}

HeadlessBackend& HeadlessBackend::key(int code, int code2, int position) {
  return stroke(code, code2, position, InputEvent::Press);
}

HeadlessBackend& HeadlessBackend::key_repeat(int code, int code2, int position) {
  return stroke(code, code2, position, InputEvent::Repeat);
}

HeadlessBackend& HeadlessBackend::key_up(int code, int code2, int position) {
  return stroke(code, code2, position, InputEvent::Release);
}

HeadlessBackend& HeadlessBackend::text(const std::string& utf8) {
  for (int code : utf8_to_cp437(utf8)) key(code).wait(30);
  return *this;
}

HeadlessBackend& HeadlessBackend::wait(int ms) {
  // A negative wait counts as 0, since pump() and block() rely on item times that never decrease.
  end_ += std::max(ms, 0);
  return *this;
}

HeadlessBackend& HeadlessBackend::close() {
  push(InputEvent::quit());
  return *this;
}

HeadlessBackend& HeadlessBackend::symbols() {
  push(InputEvent::symbols(kToggle));
  return *this;
}

HeadlessBackend& HeadlessBackend::at_idle(std::function<void()> fn) {
  items_.push_back(Item{end_, true, InputEvent{}, std::move(fn)});
  return *this;
}

namespace {

// A whole word as a decimal number in [lo, hi]; no sign but a leading '-',
// nothing after the digits.
bool parse_int(const std::string& word, int lo, int hi, int& value) {
  // from_chars accepts no leading blanks or '+', and `end == last` rejects trailing characters
  // such as in "12x".
  if (word.empty()) return false;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && value >= lo && value <= hi;
}

// Accepts, in either case, a name from the table, f1 to f10, ctrl+a to ctrl+z, or a character code
// from 0 to 255. A number is the code itself: "13" is Enter, and "1" is code 1, not the digit. A
// single letter is no key name; the text command types those.
bool parse_key(const std::string& word, int& code, int& code2) {
  std::string w;
  for (char c : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  code2 = -1;
  struct Named { const char* name; int code; int code2; };
  static const Named names[] = {
      {"enter", 13, -1}, {"esc", 27, -1},    {"escape", 27, -1}, {"backspace", 8, -1},
      {"tab", 9, -1},    {"space", 32, -1},  {"up", 0, 72},      {"down", 0, 80},
      {"left", 0, 75},   {"right", 0, 77},   {"home", 0, 71},    {"end", 0, 79},
      {"pgup", 0, 73},   {"pgdn", 0, 81},    {"ins", 0, 82},     {"del", 0, 83},
  };
  for (const auto& n : names)
    if (w == n.name) {
      code = n.code;
      code2 = n.code2;
      return true;
    }
  int n;
  if (w.size() >= 2 && w[0] == 'f' && std::isdigit(static_cast<unsigned char>(w[1]))) {
    if (!parse_int(w.substr(1), 1, 10, n)) return false;
    code = 0;
    // f1 gives 59 and f10 gives 68.
    code2 = 58 + n;
    return true;
  }
  if (w.rfind("ctrl+", 0) == 0 && w.size() == 6 && w[5] >= 'a' && w[5] <= 'z') {
    // ctrl+a gives 1 and ctrl+z gives 26; `code2` keeps the -1 set at the top.
    code = w[5] - 'a' + 1;
    return true;
  }
  if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0])) && parse_int(w, 0, 255, n)) {
    code = n;
    return true;
  }
  return false;
}

}  // namespace

// Checks and queues one line at a time, adding to whatever the script already holds. On an error
// the items of the earlier lines stay queued.
bool HeadlessBackend::load_script(const std::string& text, std::string& error,
                                  std::function<void(const std::string&)> on_snapshot) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string word; ls >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& cmd = w[0];
    // Returns false so that a bad line can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(n) + ": " + why;
      return false;
    };
    // The arguments as `count` numbers, each a whole decimal within range.
    int v[4] = {};
    auto numbers = [&](std::size_t count, int lo, int hi) {
      if (w.size() != count + 1) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!parse_int(w[i + 1], lo, hi, v[i])) return false;
      return true;
    };
    constexpr int kFar = 1'000'000;  // coordinates beyond the screen clamp; these are no typo
    if (cmd == "move") {
      if (!numbers(2, -kFar, kFar)) return fail("expected move X Y");
      move(v[0], v[1]);
    } else if (cmd == "click") {
      if (!numbers(2, -kFar, kFar)) return fail("expected click X Y");
      click(v[0], v[1]);
    } else if (cmd == "drag") {
      if (!numbers(4, -kFar, kFar)) return fail("expected drag X1 Y1 X2 Y2");
      drag(v[0], v[1], v[2], v[3]);
    } else if (cmd == "down" || cmd == "up") {
      if (w.size() > 2 || (w.size() == 2 && w[1] != "left" && w[1] != "right"))
        return fail("expected " + cmd + " [left|right]");
      int button = w.size() == 2 && w[1] == "right" ? 1 : 0;
      if (cmd == "down") down(button); else up(button);
    } else if (cmd == "wait") {
      if (!numbers(1, 0, 3'600'000)) return fail("expected wait MS (0 to 3600000)");
      wait(v[0]);
    } else if (cmd == "key" || cmd == "keydown" || cmd == "keyrepeat" || cmd == "keyup") {
      int k1, k2;
      if (w.size() != 2) return fail("expected " + cmd + " NAME");
      if (!parse_key(w[1], k1, k2)) return fail("unknown key '" + w[1] + "'");
      // Only "key" adds a pause; the other three leave the timing to the script's own wait lines,
      // so a key can be held for a chosen time.
      if (cmd == "key")
        key(k1, k2).wait(30);
      else
        stroke(k1, k2, 0, cmd == "keydown" ? InputEvent::Press : cmd == "keyrepeat" ? InputEvent::Repeat
                                                                                   : InputEvent::Release);
    } else if (cmd == "text") {
      // Works on the raw line because splitting into words would lose the spaces. The text runs
      // from the first quote to the last, so quotes inside it are typed too; only blanks may stand
      // between the command and the first quote or after the last.
      auto q1 = line.find('"'), q2 = line.rfind('"');
      if (q1 == std::string::npos || q2 == q1 ||
          line.find_first_not_of(" \t", q2 + 1) != std::string::npos ||
          line.find_first_not_of(" \t", line.find("text") + 4) != q1)
        return fail("expected text \"...\"");
      this->text(line.substr(q1 + 1, q2 - q1 - 1));
    } else if (cmd == "close") {
      if (w.size() != 1) return fail("expected close");
      close();
    } else if (cmd == "symbols") {
      if (w.size() != 1) return fail("expected symbols");
      symbols().wait(30);
    } else if (cmd == "snapshot") {
      if (w.size() != 2) return fail("expected snapshot FILE");
      const std::string file = w[1];
      // The name is captured by value, as the call runs long after this line's words are gone.
      // Without a callback the line is checked but queues nothing.
      if (on_snapshot) at_idle([on_snapshot, file] { on_snapshot(file); });
    } else {
      return fail("unknown command '" + cmd + "'");
    }
  }
  return true;
}

bool HeadlessBackend::start(std::string& error) {
  if (!start_error_.empty()) {
    error = start_error_;
    return false;
  }
  started_ = true;
  return true;
}

void HeadlessBackend::stop() { started_ = false; }

void HeadlessBackend::pump() {
  // Stops at an idle call even when input behind it is due, so that input waits until block() has
  // run the call.
  while (next_ < items_.size() && items_[next_].at <= now_ && !items_[next_].idle_call) {
    queue_input(items_[next_].event);
    ++next_;
  }
}

void HeadlessBackend::block(int ms) {
  // The program has taken what arrived and waits: run idle calls due now.
  while (next_ < items_.size() && items_[next_].at <= now_ && items_[next_].idle_call) {
    auto fn = items_[next_].fn;
    // Advance first, so the pump() below starts behind this call. It delivers input due at the
    // same time, and the return lets the program take it before the clock moves.
    ++next_;
    if (fn) fn();
    pump();
    return;
  }
  // Thrown even when the wait has a timeout: with no items left, a program that polls would
  // otherwise run forever.
  if (next_ >= items_.size()) throw ScriptExhausted{};
  std::int64_t next = items_[next_].at;
  // Goes to the next item or the timeout, whichever comes first. At 100 with an item at 130, a
  // wait of 50 ends at 130 and one of 10 at 110. A wait of 0 still moves 1 ms, so a polling loop
  // makes progress.
  now_ = ms == kNoTimeout ? std::max(now_, next) : std::min<std::int64_t>(next, now_ + std::max(ms, 1));
}

long HeadlessBackend::calendar_seconds() { return calendar_start_ + static_cast<long>(now_ / 1000); }

// From 1 to 1000: at 1250 ms 750 are left, and on a full second the whole 1000.
int HeadlessBackend::ms_to_next_second() { return static_cast<int>(1000 - now_ % 1000); }

void HeadlessBackend::present(const Frame&) { ++presents_; }

int run_headless(HeadlessBackend& backend, int (*entry)()) {
  Machine& m = machine();
  m.reset_for_run();
  m.set_backend(&backend);
  int code;
  try {
    code = run(entry);
  } catch (const ScriptExhausted&) {
    code = kScriptExhausted;
  }
  // The graphics mode left as closegraph leaves it.
  if (m.gfx.active) {
    m.gfx.active = false;
    backend.stop();
  }
  // The backend belongs to the caller and may be gone before the machine is used again.
  m.set_backend(nullptr);
  return code;
}

}  // namespace qv::platform
