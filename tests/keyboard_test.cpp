// Quick clicks and keyboard play in the four-hole game, as a player meets them:
// whole runs through the headless backend, asserting on the screen and the
// score file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/keys.h"
#include "platform/services/graphics.h"
#include "tests/game_support.h"
#include "tests/keyboard_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using platform::machine;
namespace scan = platform::scan;
using namespace test;

constexpr long kSecond = 1'000'000'000L;

// --- Press and release in one burst -----------------------------------------

void burst_click(HeadlessBackend& h, test::Point p) { test::burst_click(h, p.x, p.y); }
void burst_drag(HeadlessBackend& h, test::Point from, test::Point to) {
  test::burst_drag(h, from.x, from.y, to.x, to.y);
}

TEST(Bursts, FourHoleButtonsAndDragsTakeEveryBurst) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  const auto hidden = test::hidden_row(kSecond);
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  auto fill = [&] {
    for (int j = 0; j < 4; ++j) {
      auto to = test::hole(0, j);
      burst_drag(h, test::colour_peg(1 + (hidden[j] % 8)), {to.x - 18, to.y - 18});
    }
  };
  fill();
  h.at_idle([&] {
    ++checks;
    std::vector<int> wrong;
    for (int j = 0; j < 4; ++j) wrong.push_back(1 + hidden[j] % 8);
    EXPECT_EQ(test::row_pegs(0), test::shown_row(wrong)) << "a one-burst drag was lost";
  });
  burst_click(h, test::button(test::CLEAR));
  h.at_idle([&] {
    ++checks;
    EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0})) << "CLEAR lost";
  });
  fill();
  burst_click(h, test::button(test::GO));
  h.at_idle([&] {
    ++checks;
    EXPECT_NE(test::key_pegs(0), test::key_pattern(0, 0)) << "GO! lost";
    EXPECT_EQ(test::row_pegs(1), test::shown_row({0, 0, 0, 0}));
  });
  burst_click(h, test::button(test::EXIT));
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  EXPECT_EQ(checks, 3);
}

// --- Keyboard play -------------------------------------------------------------

// The same four-hole win by the keyboard alone and by the mouse: the menu,
// the game, the pause and the name; the score files are byte for byte the same.
TEST(KeyboardPlay, FourHoleWinIsStoredAsTheSameMouseWin) {
  const auto hidden = test::hidden_row(kSecond);
  std::string by_keys, by_mouse;
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    int checks = 0;
    h.wait(200);
    down(h);  // the arrow comes to the button nearest it: EXIT
    up(h);    // START GAME
    enter(h);
    h.wait(100);
    // A wrong guess first, placed by picking up and dropping: colour 2 held
    // from the column and carried along the row, dropped in the first hole.
    down(h);  // the place nearest the arrow
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(machine().mouse.x, 315);  // the second hole of the current row
      EXPECT_EQ(machine().mouse.y, 445);
    });
    left(h), left(h), left(h);  // first hole, then the colour column
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(machine().mouse.x, 28);
      EXPECT_EQ(machine().mouse.y, 404);  // the colour nearest the row: code 8
    });
    for (int i = 0; i < 6; ++i) up(h);
    enter(h);  // picks up code 2
    right(h), right(h), left(h);
    enter(h);  // drops it into the first hole
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::row_pegs(0), test::shown_row({2, 0, 0, 0}));
      EXPECT_EQ(machine().mouse.x, 270) << "the arrow stands on the chosen hole";
      EXPECT_TRUE(machine().mouse.visible >= 0);
    });
    for (int k : {3, 4}) colour_key(h, k);  // into the next empty holes
    h.key('c').wait(40);                    // CLEAR
    h.at_idle([&] {
      ++checks;
      EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0}));
    });
    for (int k : hidden) colour_key(h, k);
    h.wait(1500).key('G').wait(100);  // GO! at 2.5 s
    by_keys = name_and_leave(h, 13, dir);  // PRESS ANY KEY
    EXPECT_EQ(checks, 4);
  }
  {
    test::ScratchDir dir;
    HeadlessBackend h(kSecond);
    h.wait(200).click(320, 293);
    test::play_row(h, 0, hidden);
    h.wait(1000);
    test::press(h, test::GO);
    by_mouse = name_and_leave(h, 13, dir);
  }
  EXPECT_EQ(by_keys, test::record(kName, 1, 2) + test::default_records(19));
  EXPECT_EQ(by_keys, by_mouse);
}

// The first key after a mouse move brings the arrow to the place nearest it,
// whatever the key; from there the keys move it on.
TEST(KeyboardPlay, AMouseMoveTakesOverAtOnce) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  HeadlessBackend h(kSecond);
  std::vector<std::pair<int, int>> seen;
  auto where = [&] { h.at_idle([&] { seen.push_back({machine().mouse.x, machine().mouse.y}); }); };
  h.wait(100);
  // The hole nearest the arrow at (320, 400), the two beyond it, then the
  // button nearest in height.
  for (int i = 0; i < 4; ++i) right(h);
  where();
  h.move(100, 300).wait(50);
  enter(h);  // only shows where the keyboard is: colour 5, nothing picked up
  where();
  right(h);
  where();
  h.at_idle([&] { EXPECT_EQ(test::row_pegs(0), test::shown_row({0, 0, 0, 0})); });
  for (int i = 0; i < 4; ++i) right(h);
  enter(h);  // EXIT
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  const std::vector<std::pair<int, int>> want = {{585, 380}, {28, 281}, {270, 445}};
  EXPECT_EQ(seen, want);
}

// Keys that arrive all at once act one after the other, each on the board the
// ones before it left: four pegs, CLEAR, four other pegs.
TEST(KeyboardPlay, KeysTypedAllAtOnceActInTurn) {
  test::ScratchDir dir;
  test::games_to_play = 1;
  HeadlessBackend h(kSecond);
  int checks = 0;
  h.wait(100);
  for (int code : {'1', '2', '3', '4', 'c', '5', '6', '7', '8'}) h.key(code);
  h.wait(100).at_idle([&] {
    ++checks;
    EXPECT_EQ(test::row_pegs(0), test::shown_row({5, 6, 7, 8}));
    EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{5});
  });
  right(h);  // from the last hole to the button nearest in height: EXIT
  enter(h);
  EXPECT_EQ(run(h, test::four_hole_program, dir), test::default_file());
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace qv
