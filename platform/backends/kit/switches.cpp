/*
 * Reads the environment into one shared record and prints timing lines to stderr for presented
 * frames when it asks for them.
 */
#include "platform/backends/kit/switches.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace qv::platform {

const Switches& switches() {
  static const Switches s = [] {
    Switches read;
    // Only presence counts: a variable set to an empty value also switches the report on.
    read.report_first_frame = std::getenv("QV_REPORT_FIRST_FRAME") != nullptr;
    read.report_frames = std::getenv("QV_REPORT_FRAMES") != nullptr;
    return read;
  }();
  return s;
}

void report_presented(const Frame& frame) {
  static bool first_reported = false;
  const Switches& s = switches();
  const bool first = s.report_first_frame && !first_reported;
  first_reported = true;
  if (!first && !s.report_frames) return;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // With both switches set, the first frame prints two lines carrying the same time.
  if (first) std::fprintf(stderr, "first frame %lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
  if (s.report_frames)
    std::fprintf(stderr, "frame %lld.%09ld %d %d %d\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec,
                 frame.pointer_visible ? 1 : 0, frame.pointer_x, frame.pointer_y);
}

}  // namespace qv::platform
