// Keys of keyboard play and bursts of mouse input for whole runs through the
// headless backend.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/frame/frame.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/keys.h"
#include "tests/support.h"

namespace qv::test {

using platform::HeadlessBackend;
namespace scan = platform::scan;

// Keys of keyboard play.
inline void up(HeadlessBackend& h) { h.key(0, scan::Up).wait(40); }
inline void down(HeadlessBackend& h) { h.key(0, scan::Down).wait(40); }
inline void left(HeadlessBackend& h) { h.key(0, scan::Left).wait(40); }
inline void right(HeadlessBackend& h) { h.key(0, scan::Right).wait(40); }
inline void enter(HeadlessBackend& h) { h.key(13).wait(40); }
// The digit-row key of colour code k, as a French layout types it: what
// counts is where the key lies, not what it types.
inline void colour_key(HeadlessBackend& h, int k) {
  static const int kFrench[12] = {'&', 130, '"', '\'', '(', '-', 138, '_', 135, 133, ')', '='};
  h.key(kFrench[k - 1], -1, scan::Digit1 + k - 1).wait(40);
}
// A name typed with keys that keyboard play uses in a game: G, C, digits
// (with their places), minus, equals, space.
inline void type_name(HeadlessBackend& h) {
  h.key('G').wait(30).key('C').wait(30).key('1', -1, scan::Digit1).wait(30);
  h.key('0', -1, scan::Digit0).wait(30).key('-', -1, scan::Minus).wait(30);
  h.key('=', -1, scan::Equals).wait(30).key(' ').wait(30).key('Q').wait(30);
  h.key(0, scan::Up).wait(30).key(13).wait(30);
}
inline const char kName[] = "GC10-= Q";

// Runs `entry` to its end and returns the score file it left.
inline std::string run(HeadlessBackend& h, int (*entry)(), const ScratchDir& dir) {
  EXPECT_EQ(run_program(h, entry), 0);
  EXPECT_TRUE(h.finished());
  return read_file(dir.file("vornhigh.kvx"));
}

// The pause of a won game ended by `pause_key`, the name typed, Escape in the
// menu: the program run to its end, and the score file it left.
inline std::string name_and_leave(HeadlessBackend& h, int pause_key, const ScratchDir& dir) {
  h.wait(300).key(pause_key);
  h.wait(200);
  type_name(h);
  h.wait(300).key(27);
  return run(h, program_main, dir);
}

// Everything the player does here arrives at once: no time between moving,
// pressing and releasing.
inline void burst_click(HeadlessBackend& h, int x, int y) { h.move(x, y).down().up().wait(100); }
inline void burst_drag(HeadlessBackend& h, int x1, int y1, int x2, int y2) {
  h.move(x1, y1).down().move(x2, y2).up().wait(100);
}

}  // namespace qv::test
