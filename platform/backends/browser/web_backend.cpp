// The browser backend. The page (web/page.js) places and scales the canvas
// and queues its input events as records of five integers, pointer
// positions already in screen pixels; pump() takes them, and block() suspends the
// program on a promise that the next event or the timeout resolves, so a
// waiting page does nothing until something happens. Frames go to the
// canvas with one putImageData each; the machine presents only when the
// surface or the pointer changed. A name entry is told to the page, which
// then offers a text field for an on-screen keyboard.
#include "platform/backends/browser/web_backend.h"

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/backends/kit/keys.h"
#include "platform/backends/kit/rgb.h"
#include "platform/backends/kit/viewport.h"
#include "platform/machine/aid.h"

namespace qv::platform {

namespace {

constexpr int kRecordInts = 5;
constexpr int kMaxRecords = 256;

EM_JS(int, page_take, (int* out, int max_records), {
  return Module.qvTake(out, max_records);
});
EM_ASYNC_JS(void, page_wait, (int ms), {
  await Module.qvWait(ms);
});
EM_JS(void, page_show, (const void* rgba), {
  Module.qvShow(rgba);
});
EM_JS(void, page_text_entry, (int on), {
  Module.qvTextEntry(on);
});
EM_JS(void, page_announce, (const char* text), {
  Module.qvAnnounce(UTF8ToString(text));
});
EM_JS(void, page_toggle_full_screen, (), {
  Module.qvToggleFullScreen();
});
// The colour-vision aid changed: the page's check box and storage follow.
EM_JS(void, page_symbols, (int on), {
  Module.qvSymbols(on);
});
EM_JS(double, page_calendar_ms, (), {
  return Date.now();
});
EM_JS(double, page_now_ms, (), {
  return performance.now();
});

// The code page 437 code a typed character gives the program, or -1 for a
// character it does not take: one without a code, or a control code.
int typed_code(int unicode) {
  int code = unicode > 0 ? unicode_to_cp437(static_cast<char32_t>(unicode)) : -1;
  return code < 32 || code == 127 ? -1 : code;
}

class WebBackend : public Backend {
 public:
  explicit WebBackend(WebMoments moments) : moments_(std::move(moments)) {}

  bool start(std::string&) override {
    started_ = true;
    aid().set_keeper([](bool on) { page_symbols(on ? 1 : 0); });
    last_x_ = last_y_ = -1;
    pump();
    return true;
  }
  void stop() override { started_ = false; }
  void pump() override;
  void block(int ms) override;
  std::int64_t now_ms() override { return static_cast<std::int64_t>(page_now_ms()); }
  long calendar_seconds() override {
    return static_cast<long>(std::floor(page_calendar_ms() / 1000.0));
  }
  int ms_to_next_second() override {
    double ms = page_calendar_ms();
    int rest = 1000 - static_cast<int>(ms - 1000.0 * std::floor(ms / 1000.0));
    return rest < 1 ? 1 : rest > 1000 ? 1000 : rest;
  }
  void present(const Frame& frame) override;
  void pointer_moved(int, int) override { last_x_ = last_y_ = -1; }
  void announce(const char* text) override { page_announce(text); }
  void text_entry(bool on) override {
    if (!on && entering_) name_entered_ = true;
    entering_ = on;
    page_text_entry(on ? 1 : 0);
  }

 private:
  void motion(int px, int py);
  void row_key_alone();

  WebMoments moments_;
  bool started_ = false;
  bool entering_ = false, name_entered_ = false;
  int last_x_ = -1, last_y_ = -1;
  // The key whose text comes next: where it lies, pressed or repeated; a
  // digit-row key whose text has not come yet.
  int text_position_ = 0;
  InputEvent::Stroke text_stroke_ = InputEvent::Press;
  bool row_key_waiting_ = false;
  std::array<int, kMaxRecords * kRecordInts> records_{};
  std::vector<std::uint32_t> rgb_ = std::vector<std::uint32_t>(kWidth * kHeight);
};

void WebBackend::motion(int px, int py) {
  Point p = to_screen(Viewport{1, 0, 0}, Point{px, py});
  if (p.x == last_x_ && p.y == last_y_) return;
  last_x_ = p.x;
  last_y_ = p.y;
  queue_motion(p.x, p.y);
}

void WebBackend::pump() {
  for (;;) {
    int n = page_take(records_.data(), kMaxRecords);
    for (int i = 0; i < n; ++i) {
      const int* r = &records_[static_cast<std::size_t>(i) * kRecordInts];
      switch (r[0]) {
        case web_record::Move:
          row_key_alone();
          motion(r[1], r[2]);
          break;
        case web_record::Button: {
          row_key_alone();
          motion(r[3], r[4]);
          queue_input(InputEvent::button_change(r[1], r[2] != 0));
          break;
        }
        case web_record::Key: {
          row_key_alone();
          KeyStroke press;
          press.key = r[1];
          press.shift = (r[2] & 1) != 0;
          press.ctrl = (r[2] & 2) != 0;
          press.alt = (r[2] & 4) != 0;
          press.repeat = (r[3] & 1) != 0;
          press.num_lock = (r[3] & 2) != 0;
          // The page names the place of the digit-row keys; the keypad's
          // follows from the key.
          text_position_ = r[4] != 0 ? r[4] : key_position(press.key);
          text_stroke_ = press.repeat ? InputEvent::Repeat : InputEvent::Press;
          KeyAction action = translate_key(press);
          // The page's transient activation of the key press still holds.
          if (action.kind == KeyAction::ToggleFullScreen) page_toggle_full_screen();
          if (action.kind == KeyAction::ToggleSymbols) queue_symbols_toggle();
          if (action.kind == KeyAction::Codes) queue_key(action.code, action.code2, text_position_, text_stroke_);
          // A key of the digit row acts by where it lies, also when what it
          // types has no code or it types nothing (a dead key).
          row_key_waiting_ = action.kind == KeyAction::Ignore && r[4] != 0;
          break;
        }
        case web_record::Text:
          if (int code = typed_code(r[1]); code > 0)
            queue_key(code, -1, text_position_, text_stroke_);
          else if (row_key_waiting_)
            queue_key(kNoCode, -1, text_position_, text_stroke_);
          // Text that follows no key press (the name field's) is a press of its own.
          row_key_waiting_ = false;
          text_position_ = 0;
          text_stroke_ = InputEvent::Press;
          break;
        case web_record::Symbols:
          row_key_alone();
          queue_input(InputEvent::symbols(r[1] != 0 ? 1 : 0));
          break;
        default:
          break;
      }
    }
    if (n < kMaxRecords) break;
  }
  row_key_alone();
}

void WebBackend::row_key_alone() {
  if (!row_key_waiting_) return;
  row_key_waiting_ = false;
  queue_key(kNoCode, -1, text_position_, text_stroke_);
}

void WebBackend::block(int ms) {
  if (!entering_) {
    if (name_entered_) {
      name_entered_ = false;
      if (moments_.name_entered) moments_.name_entered();
    }
    if (moments_.idle) moments_.idle();
  }
  // kNoTimeout: the page resolves the wait only for input.
  page_wait(ms == kNoTimeout ? -1 : ms < 1 ? 1 : ms);
  pump();
}

void WebBackend::present(const Frame& frame) {
  render_rgb(frame, rgb_.data());
  // 0xRRGGBB to the canvas's R, G, B, A bytes.
  for (std::uint32_t& p : rgb_)
    p = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
  page_show(rgb_.data());
}

}  // namespace

std::unique_ptr<Backend> make_web_backend(WebMoments moments) {
  return std::make_unique<WebBackend>(std::move(moments));
}

}  // namespace qv::platform

// For the page's name field: what a typed character gives the name (the
// field keeps only the characters the program takes).
extern "C" EMSCRIPTEN_KEEPALIVE int qv_typed_code(int unicode) {
  return qv::platform::typed_code(unicode);
}
