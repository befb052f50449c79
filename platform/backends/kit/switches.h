// Switches for benchmarks and tests, read from the environment once, at the
// first use. Nothing a player sets: the README names them for benchmarks.
//   QV_REPORT_FIRST_FRAME  the CLOCK_MONOTONIC time of the first frame a
//                          window presents goes to stderr ("first frame T")
//   QV_REPORT_FRAMES       that of every presented frame, with the arrow it
//                          shows ("frame T VISIBLE X Y")
#pragma once

#include "platform/machine/backend.h"

namespace qv::platform {

struct Switches {
  bool report_first_frame = false;
  bool report_frames = false;
};

const Switches& switches();

// A window presented `frame`: reported as the switches ask.
void report_presented(const Frame& frame);

}  // namespace qv::platform
