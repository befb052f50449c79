// Quick clicks in the menu and the six-hole game, and keyboard play in the
// six-hole game: whole runs through the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/keys.h"
#include "platform/services/graphics.h"
#include "tests/board6_support.h"
#include "tests/keyboard_support.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;
namespace scan = platform::scan;
using namespace test;

constexpr long kSecond = 1'000'000'000L;

TEST(Bursts, SixHoleScrollButtonsTakeEveryBurst) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  // A row of colour 1 that is not the hidden one (the hidden row of this
  // second holds other colours too).
  for (int j = 0; j < 6; ++j)
    burst_drag(h, 28, 158, test::hole_x(j) - 15, test::slot_y(0) - 15);
  burst_click(h, 585, 260);
  burst_click(h, 585, 60);
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::scroll_arrow(true), 1) << "scroll up lost";
    EXPECT_EQ(test::scroll_arrow(false), 5);
    EXPECT_TRUE(test::row_arrows_at(0));
  });
  burst_click(h, 585, 100);
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::scroll_arrow(false), 1) << "scroll down lost";
    EXPECT_TRUE(test::row_arrows_at(1));
  });
  burst_click(h, 585, 380);
  EXPECT_EQ(run(h, test::six_hole_program, dir), test::default_file());
  EXPECT_EQ(checks, 2);
}

TEST(Bursts, MenuElementsTakeEveryBurst) {
  test::ScratchDir dir;
  const auto six = test::reference(test::kDifficultyText, [] { test::draw_difficulty(1, 5); });
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  burst_click(h, 320, 192);  // the difficulty line
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::grab(test::kDifficultyText), six);
  });
  burst_click(h, 320, 243);  // VIEW HIGHSCORES: two pages, each left by a key
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(getpixel(120, 42), 0) << "still the menu";
  });
  h.key(' ').wait(100).key(' ').wait(100);
  burst_click(h, 320, 293);  // START GAME, six holes
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::scroll_arrow(true), 1);
  });
  burst_click(h, 585, 380);
  burst_click(h, 320, 343);  // EXIT AND SAVE HIGHSCORES
  EXPECT_EQ(run(h, program_main, dir), test::default_file());
  EXPECT_EQ(checks, 3);
}

TEST(KeyboardPlay, SixHoleWinIsStoredAsTheSameMouseWin) {
  const auto hidden = test::hidden_row(kSecond, 6, 12);
  std::vector<int> wrong(6);
  for (int j = 0; j < 6; ++j) wrong[j] = hidden[j] % 12 + 1;  // no peg right
  std::string by_keys, by_mouse;
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    int checks = 0;
    h.wait(200);
    // Tab goes round the menu in its order; Shift+Tab back.
    h.key(9).wait(40);           // the first key stands on START GAME
    h.key(9).wait(40);           // EXIT
    h.key(9).wait(40);           // round to the difficulty line
    h.key(' ').wait(100);        // six holes
    h.key(9).wait(40).key(9).wait(40).key(9).wait(40);  // VIEW, START, EXIT
    h.key(0, scan::ShiftTab).wait(40);                  // START GAME
    enter(h);
    h.wait(100);
    for (int k : wrong) colour_key(h, k);
    h.key('g').wait(100);
    h.key(0, scan::PgUp).wait(100);  // scroll up: the current row in slot 0
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::scroll_arrow(true), 1);
      EXPECT_TRUE(test::row_arrows_at(0));
    });
    h.key(0, scan::PgDn).wait(100);
    h.at_idle([&] {
      ++checks;
      EXPECT_TRUE(test::row_arrows_at(1));
    });
    for (int k : hidden) colour_key(h, k);
    h.wait(2000).key('g').wait(100);  // GO! at 3.4 s
    by_keys = name_and_leave(h, ' ', dir);
    EXPECT_EQ(checks, 2);
  }
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    auto peg = [&](int colour, int hole, int slot) {
      int k = colour - 1;
      h.drag(28 + 40 * (k / 6), 158 + 41 * (k % 6), test::hole_x(hole) - 15,
             test::slot_y(slot) - 15);
    };
    h.wait(200).click(320, 192).click(320, 293);
    for (int j = 0; j < 6; ++j) peg(wrong[j], j, 0);
    h.click(585, 260);
    for (int j = 0; j < 6; ++j) peg(hidden[j], j, 1);
    h.click(585, 260);
    by_mouse = name_and_leave(h, ' ', dir);
  }
  EXPECT_EQ(by_keys, test::default_records(10) + test::record(kName, 2, 3) + test::default_records(9));
  EXPECT_EQ(by_keys, by_mouse);
}

}  // namespace
}  // namespace qv
