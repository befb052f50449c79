/*
 * Serves mouse, keyboard and text-page calls from state held in the shared machine object; only
 * the active page lives here. Reading the pointer or testing for a key polls the machine first, so
 * that waiting input is applied before fields are copied out. Calls that alter the pointer report
 * it through pointer_changed(), and the range and position calls also pass a moved pointer to the
 * backend, if there is one.
 */
#include "platform/services/input.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace qv {

using platform::machine;
using platform::MouseState;

namespace {

MouseState& mouse() { return machine().mouse; }

// Acts only when the pointer lies outside the range: x 700 with limits 0 and 639 becomes 639 and
// is reported, while x 300 causes no notice. std::clamp needs min <= max, which the range setters
// ensure.
void clamp_pointer() {
  auto& s = mouse();
  int x = std::clamp(s.x, s.xmin, s.xmax), y = std::clamp(s.y, s.ymin, s.ymax);
  if (x != s.x || y != s.y) {
    s.x = x;
    s.y = y;
    machine().pointer_changed();
    if (machine().backend()) machine().backend()->pointer_moved(x, y);
  }
}

}  // namespace

int mouse_reset() {
  auto& s = mouse();
  // The assignment below puts ranges, counts and the rest back to their defaults, so the page must
  // be saved around it.
  int page = static_cast<int>(s.page);
  s = MouseState{};
  s.page = static_cast<unsigned>(page);
  s.x = platform::kWidth / 2;
  s.y = platform::kHeight / 2;
  machine().pointer_changed();
  return 2;
}

void mouse_show() {
  auto& s = mouse();
  // Stops at 0, so extra shows do not add up, but each hide needs its own show: from -2 it takes
  // two.
  if (s.visible < 0) ++s.visible;
  machine().pointer_changed();
}

void mouse_hide() {
  --mouse().visible;
  machine().pointer_changed();
}

int mouse_status(int& x, int& y) {
  machine().poll(platform::Read::Buttons);
  auto& s = mouse();
  x = s.x;
  y = s.y;
  return s.buttons;
}

void mouse_position(int& x, int& y) {
  machine().poll(platform::Read::Position);
  x = mouse().x;
  y = mouse().y;
}

void mouse_set_position(int x, int y) {
  auto& s = mouse();
  s.x = x;
  s.y = y;
  s.x = std::clamp(s.x, s.xmin, s.xmax);
  s.y = std::clamp(s.y, s.ymin, s.ymax);
  machine().pointer_changed();
  if (machine().backend()) machine().backend()->pointer_moved(s.x, s.y);
}

namespace {

// `info` refers into the machine's state, so presses applied by the poll are counted before the
// reset to 0. The position returned is the one stored in the record, not the current pointer.
int take_info(MouseState::Info& info, int& x, int& y) {
  machine().poll();
  x = info.x;
  y = info.y;
  int n = info.count;
  info.count = 0;
  return n;
}

}  // namespace

// Only the lowest bit picks the record, which keeps the index at 0 or 1: button 2 reads record 0.
int mouse_press_info(int button, int& x, int& y) { return take_info(mouse().press[button & 1], x, y); }

int mouse_release_info(int button, int& x, int& y) {
  return take_info(mouse().release[button & 1], x, y);
}

void mouse_set_x_range(int min, int max) {
  auto& s = mouse();
  // Limits may come in either order: (500, 100) gives 100 to 500.
  s.xmin = std::min(min, max);
  s.xmax = std::max(min, max);
  clamp_pointer();
}

void mouse_set_y_range(int min, int max) {
  auto& s = mouse();
  s.ymin = std::min(min, max);
  s.ymax = std::max(min, max);
  clamp_pointer();
}

// The pointer's look is ours; the shapes a program defines are recorded only.
void mouse_set_graphics_cursor(int, int, const void*) {}
void mouse_set_text_cursor(int, int, int) {}

// D-pointer-own: the desktop pointer is followed as it is; the ratio is kept, unused.
void mouse_set_ratio(int x, int y) {
  // An absolute pointer from the desktop has nothing to scale.
  mouse().ratio_x = x;
  mouse().ratio_y = y;
}

void mouse_set_double_speed(int mickeys_per_second) { mouse().double_speed = mickeys_per_second; }
void mouse_set_page(unsigned page) { mouse().page = page; }
unsigned mouse_get_page() { return mouse().page; }

void mouse_disable() {
  mouse().enabled = false;
  machine().pointer_changed();
}

void mouse_software_reset() {
  mouse_reset();
  mouse().enabled = true;
}

namespace {
unsigned char g_active_page = 0;
}

void bios_set_cursor_shape(int, int) {}
void bios_set_active_page(unsigned char page) { g_active_page = page; }
unsigned char bios_active_page() { return g_active_page; }

int kbhit() {
  machine().poll();
  return machine().keys.empty() ? 0 : 1;
}

int getch() {
  auto& m = machine();
  while (m.keys.empty()) m.poll();
  // front() needs a non-empty queue, which the polling loop above guarantees.
  int c = m.keys.front();
  m.keys.pop_front();
  return c;
}

void text_entry_begin() {
  machine().text_entry(true);
  if (machine().backend()) machine().backend()->text_entry(true);
}

void text_entry_end() {
  machine().text_entry(false);
  if (machine().backend()) machine().backend()->text_entry(false);
}

void key_places(const Place* places, int count, int carry_dx, int carry_dy) {
  machine().declare_places(places, count, carry_dx, carry_dy);
}

void no_key_places() { machine().no_places(); }

}  // namespace qv
