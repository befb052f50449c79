// Scan codes of a PC keyboard: the second code of an extended key, and
// where a key lies (InputEvent::position).
#pragma once

namespace qv::platform {

// Scan codes that follow a 0 for the extended keys.
namespace scan {
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PgDn = 81, Ins = 82, Del = 83, F1 = 59, ShiftTab = 15;
// The keypad's 5, which has no cursor function.
constexpr int Pad5 = 76;
// Places of keys (InputEvent::position): the digit row 1 .. 9, 0, then the
// minus and equals keys to its right.
constexpr int Digit1 = 2, Digit0 = 11, Minus = 12, Equals = 13;
}

}  // namespace qv::platform
