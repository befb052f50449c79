// Shared pieces of the menu, name entry and high-score tests: screen regions,
// reference drawings and a clean start for whole runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/state/common.h"
#include "board/boxes.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv::test {

struct Rect {
  int x1, y1, x2, y2;
};

// Colour indices of a rectangle of the surface, row by row.
inline std::vector<std::uint8_t> grab(Rect r) {
  std::vector<std::uint8_t> out;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) out.push_back(static_cast<std::uint8_t>(getpixel(x, y)));
  return out;
}

inline int count_colour(const std::vector<std::uint8_t>& v, int colour) {
  int n = 0;
  for (auto p : v) n += p == (colour & 15);
  return n;
}

// True (with a failure) inside a run, where a fresh screen would take the
// machine from the program.
inline bool inside_run() {
  if (!platform::machine().backend()) return false;
  ADD_FAILURE() << "reference screen drawn inside a run";
  return true;
}

// What `draw` leaves in `r` on a fresh screen. Call outside a run.
template <class Draw>
std::vector<std::uint8_t> reference(Rect r, Draw draw) {
  if (inside_run()) return {};
  Screen s;
  draw();
  return grab(r);
}

// A caption of the menu as drawn at (320, y): box, then text in `colour`.
inline void draw_caption(int y, const char* text, int colour) {
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  box(320, y, text);
  setcolor(colour);
  outtextxy(320, y, text);
}

// Click area of a menu caption at (320, y).
inline Rect caption_area(int y, const char* text) {
  if (inside_run()) return {};
  Screen s;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  Rect r{};
  laske_alue(r.x1, r.y1, r.x2, r.y2, 320, y, text);
  return r;
}

// The difficulty text as the menu draws it, on black.
inline void draw_difficulty(int which, int colour) {
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  setcolor(colour);
  outtextxy(320, 200, kuvaus[which]);
}

constexpr Rect kDifficultyText{185, 184, 445, 202};

// Each test starts a run as the program starts: empty tables, four holes,
// its own working directory.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  // The next test starts clean too, whatever the run left in the globals.
  void TearDown() override { reset_program_state(); }
  ScratchDir dir;
};


}  // namespace qv::test
