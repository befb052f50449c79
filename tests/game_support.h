// Helpers for whole games played through the headless backend: the board's
// geometry as the player sees it, scripted moves, and a program that starts
// up as the real one does and then runs games without the menu.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "app/state/palette.h"
#include "game/game.h"
#include "hiiri/hiiri.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv::test {

// Surface colours (low four bits of the colour numbers).
constexpr int kBlack = 0, kBoard = 62 & 15, kWhite = 63 & 15;

// Black and white key pegs of a guess, counted as a player counts them.
inline std::pair<int, int> score(const std::vector<int>& hidden, const std::vector<int>& guess) {
  int blacks = 0, common = 0;
  for (std::size_t i = 0; i < hidden.size(); ++i) blacks += hidden[i] == guess[i];
  for (int colour = 1; colour <= 12; ++colour)
    common += static_cast<int>(std::min(std::count(hidden.begin(), hidden.end(), colour),
                                        std::count(guess.begin(), guess.end(), colour)));
  return {blacks, common - blacks};
}

// --- Four-hole board geometry -------------------------------------------------
struct Point {
  int x, y;
};
inline Point colour_peg(int code) { return {28, 117 + 41 * (code - 1)}; }  // code 1..8
inline Point hole(int row, int j) { return {270 + 45 * j, 35 + 41 * (10 - row)}; }
inline Point hidden_peg(int j) { return {270 + 45 * j, 33}; }
// Key-peg place p (0..3) of a row: the lower pair left to right, then the upper.
inline Point key_peg(int row, int p) {
  static constexpr Point off[4] = {{218, 42}, {233, 42}, {218, 28}, {233, 28}};
  return {off[p].x, off[p].y + 41 * (10 - row)};
}
inline Point left_arrow_tip(int row) { return {190, 34 + 41 * (10 - row)}; }
inline Point right_arrow_tip(int row) { return {450, 34 + 41 * (10 - row)}; }
enum Button { GO = 1, CLEAR = 2, EXIT = 3 };
inline Point button(int b) { return {585, 260 + 60 * (b - 1)}; }

inline int px(Point p) { return platform::machine().pixels[p.y * platform::kWidth + p.x]; }
inline int peg_colour(int code) { return varit[code - 1] & 15; }

// Key pegs of a row as drawn, place by place: kBlack, kWhite or kBoard (empty).
inline std::array<int, 4> key_pegs(int row) {
  std::array<int, 4> k{};
  for (int p = 0; p < 4; ++p) k[p] = px(key_peg(row, p));
  return k;
}
inline std::array<int, 4> key_pattern(int blacks, int whites) {
  std::array<int, 4> k{};
  for (int p = 0; p < 4; ++p) k[p] = p < blacks ? kBlack : p < blacks + whites ? kWhite : kBoard;
  return k;
}
inline std::array<int, 4> row_pegs(int row) {
  std::array<int, 4> k{};
  for (int j = 0; j < 4; ++j) k[j] = px(hole(row, j));
  return k;
}
inline std::array<int, 4> shown_row(const std::vector<int>& codes) {
  std::array<int, 4> k{};
  for (int j = 0; j < 4; ++j) k[j] = codes[j] == 0 ? kBlack : peg_colour(codes[j]);
  return k;
}

// Colours found in a rectangle, other than `except`.
inline std::vector<int> colours_in(int x1, int y1, int x2, int y2, int except) {
  std::vector<int> found;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      int c = platform::machine().pixels[y * platform::kWidth + x];
      if (c != except && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
  std::sort(found.begin(), found.end());
  return found;
}
// The caption colours of a board button (its face is colour 3).
inline std::vector<int> caption_colours(int b) {
  return colours_in(542, 242 + 60 * (b - 1), 628, 278 + 60 * (b - 1), 3);
}

// The pixels that differ from `before`.
inline std::vector<Point> changed_since(const platform::Pixels& before) {
  std::vector<Point> changed;
  const auto& now = platform::machine().pixels;
  for (int i = 0; i < platform::kWidth * platform::kHeight; ++i)
    if (now[i] != before[i]) changed.push_back({i % platform::kWidth, i / platform::kWidth});
  return changed;
}

// The surface with the clock's value area blanked, for comparing screens
// taken at different seconds.
inline platform::Pixels board_view() {
  platform::Pixels p = platform::machine().pixels;
  for (int y = 10; y <= 35; ++y)
    for (int x = 80; x <= 160; ++x) p[y * platform::kWidth + x] = 0;
  return p;
}

// --- Scripted play ----------------------------------------------------------
// Drags colour `code` (1..8) from the column so that the dragged peg's centre,
// 18 pixels right of and below the pointer, ends `dx`, `dy` from hole j of `row`.
inline void place(platform::HeadlessBackend& h, int code, int row, int j, int dx = 0, int dy = 0) {
  Point from = colour_peg(code), to = hole(row, j);
  h.drag(from.x, from.y, to.x - 18 + dx, to.y - 18 + dy);
}
inline void play_row(platform::HeadlessBackend& h, int row, const std::vector<int>& codes) {
  for (int j = 0; j < 4; ++j)
    if (codes[j] != 0) place(h, codes[j], row, j);
}
inline void press(platform::HeadlessBackend& h, int b) {
  Point p = button(b);
  h.click(p.x, p.y);
}


}  // namespace qv::test
