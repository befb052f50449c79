// Where things sit on the two boards. Both show ten slots, numbered 0 at the
// bottom to 9 at the top; every y below is the same for both boards.
#pragma once

namespace qv {

// y of the hole centres of slot `s`.
constexpr int slot_y(int s) { return 35 + 41 * (10 - s); }
// y of the upper and the lower row of key-peg holes of slot `s`.
constexpr int key_upper_y(int s) { return 28 + 41 * (10 - s); }
constexpr int key_lower_y(int s) { return 42 + 41 * (10 - s); }
// y of the tips of the row arrows beside slot `s`.
constexpr int arrow_y(int s) { return 34 + 41 * (10 - s); }

// x of hole `j` (0..3) of the four-hole board and (0..5) of the six-hole board.
constexpr int hole_x(int j) { return 270 + 45 * j; }
constexpr int hole6_x(int j) { return 249 + 39 * j; }

// Centre of colour `i` of the colour column: four holes, one column at x 28
// (i 0..7); six holes, two columns (i 0..11, six to a column).
constexpr int colour_y(int i) { return 117 + 41 * i; }
constexpr int colour6_x(int i) { return 28 + 40 * (i / 6); }
constexpr int colour6_y(int i) { return 158 + 41 * (i % 6); }

}  // namespace qv
