#include <gtest/gtest.h>

#include "app/frame.h"
#include "platform/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

TEST(Frame, EscapeLeavesWithCodeZero) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  h.wait(100).key(27);
  EXPECT_EQ(platform::run_headless(h, program_main), 0);
}

}  // namespace
}  // namespace qv
