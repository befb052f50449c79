/*
 * Runs start-up alone or the whole program on a headless backend, then checks the machine state,
 * captured output, exit code and the score file left behind. A test that runs the program first
 * makes a scratch directory, then queues its input or failure on the backend, since run_program
 * plays the script through to its end. The machine state stays readable after the run, which is
 * how the tests see whether graphics mode was left.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/frame/frame.h"
#include "hiiri/hiiri.h"
#include "platform/backends/kit/rgb.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::machine;


TEST(Frame, StartUpEntersGraphicsLoadsPaletteAndPlacesHiddenPointer) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  bool checked = false;
  h.at_idle([&] { checked = true; });
  EXPECT_EQ(test::run_program(h, [] {
              init_all();
              auto& m = machine();
              EXPECT_TRUE(m.gfx.active);
              EXPECT_EQ(m.mouse.x, 320);
              EXPECT_EQ(m.mouse.y, 400);
              // The pointer counts as shown from 0 upward, so any negative value means hidden.
              EXPECT_LT(m.mouse.visible, 0);
              EXPECT_EQ(m.mouse.ratio_x, 6);
              EXPECT_EQ(m.mouse.ratio_y, 6);
              // The mask keeps the low four bits of a colour number: 63 looks up entry 15, and 62
              // below looks up 14.
              EXPECT_EQ(platform::shown_rgb(m.dac.data(), 63 & 15), 0xFFFFFFu);
              EXPECT_EQ(platform::shown_rgb(m.dac.data(), 62 & 15), 0x790000u);
              EXPECT_EQ(platform::shown_rgb(m.dac.data(), 5), 0xCACACAu);
              return 0;
            }),
            0);
  EXPECT_FALSE(checked);  // start-up reads no input
}

TEST(Frame, FailedGraphicsStartPrintsThreeLinesAndExitsOne) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  h.fail_start("x11 not available");
  testing::internal::CaptureStdout();
  int code = test::run_program(h, program_main);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out,
            "\n\rQerlo''s Quarvellon!\n\r"
            "Graphics error: x11 not available\n\r"
            "Press any key to halt:\n\r");
  EXPECT_FALSE(std::filesystem::exists(dir.file("vornhigh.kvx")));
}

TEST(Frame, TablesAreLoadedBeforeTheGraphicsModeIsEntered) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir.file("vornhigh.kvx"));  // exists, cannot be read
  platform::HeadlessBackend h;
  // Escape matters only if the failed load goes unnoticed: the program would then reach the menu
  // and exit with 0, failing the code check instead of running out of script.
  h.wait(100).key(27);
  testing::internal::CaptureStdout();
  int code = test::run_program(h, program_main);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File could not be opened");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(h.presented(), 0);  // the message came before any picture
}

TEST(Frame, RegistrationAcceptsOnlyTheLinkedDriverAndFont) {
  // Zero or more means accepted, negative refused. The last call passes a valid driver as a font,
  // so the kind must match too.
  EXPECT_GE(registerbgidriver(linked_vga_driver), 0);
  EXPECT_GE(registerbgifont(linked_triplex_font), 0);
  EXPECT_LT(registerbgidriver(nullptr), 0);
  EXPECT_LT(registerbgifont(linked_vga_driver), 0);
}

TEST(Frame, EscapeLeavesGraphicsThenSavesWithCodeZero) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  h.wait(100).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_FALSE(machine().gfx.active);
  EXPECT_TRUE(std::filesystem::exists(dir.file("vornhigh.kvx")));
}

TEST(Frame, WindowCloseEndsLikeTheMenusExit) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  h.wait(100).close();
  EXPECT_EQ(test::run_program(h, program_main), 0);
  EXPECT_FALSE(machine().gfx.active);
  EXPECT_TRUE(std::filesystem::exists(dir.file("vornhigh.kvx")));
}

TEST(Frame, ScriptThatRunsDryEndsTheRun) {
  test::ScratchDir dir;
  platform::HeadlessBackend h;
  // With no input queued, the run ends with its own code, distinct from the 0 of a normal exit.
  EXPECT_EQ(test::run_program(h, program_main), platform::kScriptExhausted);
}

}  // namespace
}  // namespace qv
