// Reading the six-hole board back from the surface.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/frame/frame.h"
#include "app/state/palette.h"
#include "platform/services/graphics.h"

namespace qv::test {

using Row6 = std::array<int, 6>;

inline int hole_x(int hole) { return 249 + 39 * hole; }
inline int slot_y(int slot) { return 35 + 41 * (10 - slot); }

// Surface index of peg colour v (1..12; 0 an empty hole) at (x, y).
inline int peg_pixel(int v, int x, int y) {
  if (v == 0) return 0;
  int c = varit6[v - 1] & 15;
  if (style6[v - 1] == SOLID_FILL) return c;
  unsigned row = (y & 1) ? 0x33u : 0xCCu;
  return ((row >> (7 - (x & 7))) & 1u) ? c : 0;
}

// The disc of radius 15 at (x, y) shows peg colour v from its centre out to
// its rim, board colour just outside it.
inline ::testing::AssertionResult disc_is(int x, int y, int v) {
  static const int pts[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, -2}, {-5, 4}, {7, 7},
                               {15, 0}, {-15, 0}, {0, 15}, {0, -15}};
  for (const auto& p : pts) {
    int got = getpixel(x + p[0], y + p[1]), want = peg_pixel(v, x + p[0], y + p[1]);
    if (got != want)
      return ::testing::AssertionFailure() << "colour " << v << " at (" << x << ", " << y
                                           << ") offset (" << p[0] << ", " << p[1] << "): pixel "
                                           << got << ", expected " << want;
  }
  if (getpixel(x + 17, y) != 14 || getpixel(x, y + 17) != 14)
    return ::testing::AssertionFailure() << "board colour missing around (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult row_is(int slot, const Row6& row) {
  for (int h = 0; h < 6; ++h) {
    auto r = disc_is(hole_x(h), slot_y(slot), row[h]);
    if (!r) return r << " (slot " << slot << ", hole " << h << ")";
  }
  return ::testing::AssertionSuccess();
}

// The six key-peg places of a slot in pikkupallo's order: 'B' black, 'W'
// white, '.' an empty ring, '?' anything else.
inline std::string key_pegs(int slot) {
  std::string s;
  for (int n = 0; n < 6; ++n) {
    int x = 182 + 15 * (n % 3), y = (10 - slot) * 41 + (n > 2 ? 28 : 42);
    bool ring = getpixel(x + 5, y) == 0 && getpixel(x - 5, y) == 0 && getpixel(x, y + 5) == 0;
    int c = getpixel(x, y), c2 = getpixel(x + 2, y - 1);
    char k = '?';
    if (ring && c == c2) k = c == 0 ? 'B' : c == 15 ? 'W' : c == 14 ? '.' : '?';
    s += k;
  }
  return s;
}

inline std::string keys_for(int black, int white) {
  std::string s(black, 'B');
  s += std::string(white, 'W');
  s += std::string(6 - black - white, '.');
  return s;
}

// Both row arrows of a slot drawn in colour 63 (tips and one shaft pixel).
inline bool row_arrows_at(int slot) {
  int y = 34 + 41 * (10 - slot);
  return getpixel(154, y) == 15 && getpixel(486, y) == 15 && getpixel(140, y - 4) == 15 &&
         getpixel(500, y + 4) == 15;
}
// Neither arrow drawn; `left_only` where the end texts cover the right one.
inline bool no_row_arrows_at(int slot, bool left_only = false) {
  int y = 34 + 41 * (10 - slot);
  bool left = getpixel(154, y) == 0 && getpixel(140, y - 4) == 0 && getpixel(140, y + 4) == 0;
  return left && (left_only || (getpixel(486, y) == 0 && getpixel(500, y + 4) == 0));
}

// Colour of the up (true) or down scroll arrow: tip and both shafts agree, or -1.
inline int scroll_arrow(bool up) {
  int c = up ? getpixel(585, 50) : getpixel(585, 110);
  int s1 = up ? getpixel(581, 62) : getpixel(581, 98);
  int s2 = up ? getpixel(589, 62) : getpixel(589, 98);
  return c == s1 && c == s2 ? c : -1;
}

// Black and white key pegs of a guess against the hidden row.
inline std::pair<int, int> score(const Row6& hidden, const Row6& guess) {
  int black = 0, common = 0;
  for (int i = 0; i < 6; ++i) black += hidden[i] == guess[i];
  for (int c = 1; c <= 12; ++c) {
    int a = 0, b = 0;
    for (int i = 0; i < 6; ++i) {
      a += hidden[i] == c;
      b += guess[i] == c;
    }
    common += std::min(a, b);
  }
  return {black, common - black};
}

}  // namespace qv::test
