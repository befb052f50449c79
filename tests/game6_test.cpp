#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/palette.h"
#include "game/clock.h"
#include "game/game6.h"
#include "hiiri/hiiri.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/board6_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using test::Row6;

constexpr long kStart = 1'700'000'000L;

// The hidden row a game started at calendar second `t` draws.
Row6 hidden_row(long t) {
  const auto codes = test::hidden_row(t, 6, 12);
  Row6 r;
  std::copy(codes.begin(), codes.end(), r.begin());
  return r;
}

bool cursor_shown() { return platform::machine().mouse.visible >= 0; }

// The screen below the clock, left of the buttons when `board_only`.
bool same_screen(const platform::Pixels& a, const platform::Pixels& b, bool board_only = false) {
  int width = board_only ? 540 : platform::kWidth;
  for (int y = 36; y < platform::kHeight; ++y)
    if (std::memcmp(a.data() + y * platform::kWidth, b.data() + y * platform::kWidth, width) != 0)
      return false;
  return true;
}

// Colour of the caption on a button face (1 or 5), or -1 when none or mixed.
int caption(int top) {
  int ones = 0, fives = 0;
  for (int y = top + 1; y < top + 40; ++y)
    for (int x = 541; x < 630; ++x) {
      ones += getpixel(x, y) == 1;
      fives += getpixel(x, y) == 5;
    }
  return ones && !fives ? 1 : fives && !ones ? 5 : -1;
}
constexpr int kGo = 240, kClear = 300;

// Pixels of colour 63 where the end texts stand.
int end_text_pixels() {
  int n = 0;
  for (int y = 125; y < 215; ++y)
    for (int x = 485; x < 640; ++x) n += getpixel(x, y) == 15;
  return n;
}

class Game6 : public ::testing::Test {
 protected:
  // Drags colour (1..12) from its column and drops it with the picture's
  // centre `dx`, `dy` off the centre of hole `hole` in slot `slot`.
  void peg(int colour, int hole, int slot, int dx = 0, int dy = 0) {
    int k = colour - 1;
    h.drag(28 + 40 * (k / 6), 158 + 41 * (k % 6), test::hole_x(hole) - 15 + dx,
           test::slot_y(slot) - 15 + dy);
  }
  void row(const Row6& g, int slot) {
    for (int i = 0; i < 6; ++i) peg(g[i], i, slot);
  }
  void go() { h.click(585, 260); }
  void clear() { h.click(585, 320); }
  void exit() { h.click(585, 380); }
  void up_arrow() { h.click(585, 60); }
  void down_arrow() { h.click(585, 100); }
  void at_idle(std::function<void()> fn) { h.at_idle(std::move(fn)); }

  // A wrong guess for row r, varied from row to row.
  Row6 wrong(int r) const {
    Row6 g;
    for (int i = 0; i < 6; ++i)
      g[i] = r % 3 == 0 ? (hidden[i] + i + r) % 12 + 1 : hidden[(i + r) % 6];
    g[0] = hidden[0] % 12 + 1;
    return g;
  }

  // Plays and scores wrong rows until absolute row `n`; records them.
  void wrong_rows(int n) {
    for (int r = static_cast<int>(played.size()); r < n; ++r) {
      played.push_back(wrong(r));
      row(played.back(), std::min(r, 9));
      go();
    }
  }

  // The ten slots show rows `alin`.. as the first `scored` rows of `played`
  // were guessed, the rest empty. (Checks run while the script plays, after
  // all of it was written: callers pass the count of their moment.) At the
  // end of a game (`arrows_slot` -2) the texts cover the right row arrows.
  void expect_window(int alin, int arrows_slot, int scored) {
    for (int s = 0; s < 10; ++s) {
      int r = alin + s;
      Row6 shown{};
      std::string keys = "......";
      if (r < scored) {
        shown = played[r];
        auto [b, w] = test::score(hidden, shown);
        keys = test::keys_for(b, w);
      }
      EXPECT_TRUE(test::row_is(s, shown)) << "row " << r;
      EXPECT_EQ(test::key_pegs(s), keys) << "slot " << s << ", row " << r;
      if (s == arrows_slot)
        EXPECT_TRUE(test::row_arrows_at(s));
      else
        EXPECT_TRUE(test::no_row_arrows_at(s, arrows_slot == -2)) << "slot " << s;
    }
  }

  void expect_revealed() {
    for (int i = 0; i < 6; ++i) {
      int x = test::hole_x(i);
      EXPECT_EQ(getpixel(x + 15, 33), 0);
      for (int dx = -9; dx <= 9; dx += 3)
        EXPECT_EQ(getpixel(x + dx, 33), test::peg_pixel(hidden[i], x + dx, 33)) << "peg " << i;
    }
  }

  void expect_default_table(int t) {
    for (const HIGHTYPE& e : HIGH[t]) {
      EXPECT_STREQ(e.nimi, "MASTER-QERLO!\n");
      EXPECT_EQ(e.level, 99);
      EXPECT_EQ(e.aika, 962);
    }
  }

  int run() {
    test::games_to_play = 1;
    return test::run_program(h, test::six_hole_program);
  }

  test::ScratchDir dir;  // start-up reads the tables here, shutdown writes them
  platform::HeadlessBackend h{kStart};
  const Row6 hidden = hidden_row(kStart);
  std::vector<Row6> played;
  platform::Pixels snapshot{};
};

TEST_F(Game6, WinInRowTwelveAfterTwoAutomaticScrollsEntersTheSixHoleTable) {
  wrong_rows(10);
  at_idle([&] {
    // The tenth row failed in the top slot: rows 1..10 shown, row 10 current.
    expect_window(1, 9, 10);
    EXPECT_EQ(test::scroll_arrow(true), 5);
    EXPECT_EQ(test::scroll_arrow(false), 5);
    EXPECT_TRUE(cursor_shown());
  });
  wrong_rows(11);
  played.push_back(hidden);
  row(hidden, 9);
  go();
  at_idle([&] {
    expect_window(2, -2, 12);
    EXPECT_GT(end_text_pixels(), 100);
    EXPECT_EQ(test::key_pegs(9), "BBBBBB");
    expect_revealed();
  });
  h.wait(200).key(' ').wait(300).text("ABC").key(13).wait(100);
  EXPECT_EQ(run(), 0);

  EXPECT_STREQ(HIGH[1][0].nimi, "ABC\n");
  EXPECT_EQ(HIGH[1][0].level, 12);
  EXPECT_EQ(HIGH[1][0].aika, static_cast<short>(aika));
  EXPECT_GT(aika, 10);
  EXPECT_STREQ(HIGH[1][1].nimi, "MASTER-QERLO!\n");
  EXPECT_EQ(HIGH[1][9].level, 99);
  expect_default_table(0);
}

TEST_F(Game6, TwentyFailedRowsRevealTheHiddenRowWithoutAHighScoreCheck) {
  wrong_rows(20);
  at_idle([&] {
    expect_window(10, -2, 20);
    EXPECT_GT(end_text_pixels(), 100);
    expect_revealed();
    EXPECT_TRUE(cursor_shown());
  });
  h.wait(200).key(' ').wait(100);
  EXPECT_EQ(run(), 0);
  expect_revealed();  // no name entry cleared the screen
  expect_default_table(1);
}

TEST_F(Game6, RowScoredOutOfViewShowsItsKeyPegsWhenScrolledBack) {
  wrong_rows(10);
  Row6 g = wrong(10);
  row(g, 9);
  down_arrow();
  at_idle([&] {
    EXPECT_TRUE(test::no_row_arrows_at(9));
    snapshot = platform::machine().pixels;
  });
  go();
  played.push_back(g);
  at_idle([&] { EXPECT_TRUE(same_screen(snapshot, platform::machine().pixels, true)); });
  up_arrow();
  at_idle([&] { expect_window(1, -1, 11); });  // row 10 back in slot 9, row 11 above the window
  up_arrow();
  at_idle([&] { expect_window(2, 9, 11); });
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, PegsAndClearWhileTheCurrentRowIsOutOfViewDrawNothing) {
  wrong_rows(10);
  peg(4, 0, 9);
  peg(8, 3, 9);
  down_arrow();
  at_idle([&] { snapshot = platform::machine().pixels; });
  peg(5, 2, 9);  // onto what is now row 9 on screen
  peg(6, 1, 0);
  peg(1, 0, 10, 0, 16);  // slot 10 lies on the hidden row's cover
  at_idle([&] { EXPECT_TRUE(same_screen(snapshot, platform::machine().pixels, true)); });
  clear();
  at_idle([&] { EXPECT_TRUE(same_screen(snapshot, platform::machine().pixels, true)); });
  up_arrow();
  at_idle([&] { expect_window(1, 9, 10); });  // row 10 empty again
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, GoActsOnlyOnAFullRowAndOnlyWhenReleasedOnGo) {
  const Row6 g = wrong(0);
  for (int i = 0; i < 5; ++i) peg(g[i], i, 0);
  go();
  at_idle([&] {
    EXPECT_EQ(test::key_pegs(0), "......");
    EXPECT_TRUE(test::row_arrows_at(0));
    EXPECT_EQ(caption(kGo), 1);
    EXPECT_EQ(caption(kClear), 5);
  });
  peg(g[5], 5, 0);
  at_idle([&] { EXPECT_EQ(caption(kGo), 5); });
  // Pressed on GO!, released on CLEAR: neither acts.
  h.move(585, 260).wait(30).down().wait(30).move(585, 290).wait(30).move(585, 320).wait(30);
  h.up().wait(30);
  at_idle([&] {
    EXPECT_TRUE(test::row_is(0, g));
    EXPECT_EQ(test::key_pegs(0), "......");
    EXPECT_TRUE(test::row_arrows_at(0));
    EXPECT_EQ(caption(kGo), 5);
    EXPECT_EQ(caption(kClear), 5);
  });
  clear();
  at_idle([&] {
    EXPECT_TRUE(test::row_is(0, Row6{}));
    EXPECT_EQ(caption(kGo), 1);
  });
  row(g, 0);
  go();
  played.push_back(g);
  at_idle([&] {
    expect_window(0, 1, 1);
    EXPECT_EQ(caption(kGo), 1);
  });
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, DropsAwayFromTheCurrentRowLeaveTheScreenAsItWas) {
  at_idle([&] { snapshot = platform::machine().pixels; });
  h.move(68, 158).wait(30).down().wait(30).move(490, 200).wait(30);
  at_idle([] {
    EXPECT_FALSE(cursor_shown());
    EXPECT_EQ(getpixel(505, 215), test::peg_pixel(7, 68, 158));  // the picture's centre
  });
  h.up().wait(30);
  h.drag(28, 158, 638, 478);             // pointer at the far corner
  h.drag(68, 363, 0, 36);                // and at the near one
  peg(3, 3, 3);                          // a hole of another row
  peg(7, 0, 0, 17, 0);                   // 17 pixels off a hole of the current row
  peg(9, 2, 0, 0, -17);
  at_idle([&] {
    EXPECT_TRUE(same_screen(snapshot, platform::machine().pixels));
    EXPECT_TRUE(cursor_shown());
  });
  peg(7, 0, 0, 12, 12);                  // just under 17 pixels
  peg(9, 2, 0, -16, 0);
  at_idle([&] { EXPECT_TRUE(test::row_is(0, Row6{7, 0, 9, 0, 0, 0})); });
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, ScrollArrowsDoNothingAtTheStart) {
  at_idle([&] { snapshot = platform::machine().pixels; });
  up_arrow();
  down_arrow();
  h.move(585, 60).wait(30).down().wait(30).move(585, 150).wait(30).up().wait(30);
  h.move(585, 100).wait(30).down().wait(30).move(585, 150).wait(30).up().wait(30);
  at_idle([&] {
    EXPECT_TRUE(same_screen(snapshot, platform::machine().pixels));
    EXPECT_EQ(test::scroll_arrow(true), 1);
    EXPECT_EQ(test::scroll_arrow(false), 1);
  });
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, AFailedPictureBufferIgnoresThePickUp) {
  at_idle([] { platform::machine().fail_image_alloc = true; });
  peg(2, 0, 0);
  at_idle([] {
    EXPECT_TRUE(test::row_is(0, Row6{}));
    EXPECT_TRUE(cursor_shown());
    platform::machine().fail_image_alloc = false;
  });
  peg(2, 0, 0);
  at_idle([] { EXPECT_TRUE(test::row_is(0, Row6{2, 0, 0, 0, 0, 0})); });
  exit();
  EXPECT_EQ(run(), 0);
}

TEST_F(Game6, ExitLeavesTheHiddenRowCovered) {
  peg(hidden[0], 0, 0);
  exit();
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(cursor_shown());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(getpixel(test::hole_x(i), 33), 2);
  EXPECT_TRUE(test::row_is(0, Row6{hidden[0], 0, 0, 0, 0, 0}));
  expect_default_table(1);
}

// The whole program: the six-hole game chosen and started from the menu.
class Game6Program : public Game6 {
 protected:
  void SetUp() override {
    // Toggle the difficulty, then START GAME, all within the first second,
    // so that the game draws hidden_row(kStart).
    h.wait(100).click(320, 195).click(320, 295);
  }
};

using test::record;

TEST_F(Game6Program, AWinInTheFirstRowIsSavedInTheSixHoleTable) {
  row(hidden, 0);
  go();
  at_idle([&] { EXPECT_EQ(test::key_pegs(0), "BBBBBB"); });
  h.wait(200).key(' ').wait(300).text("QV").key(13).wait(300).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);

  std::string want;
  want = test::default_records(10) + record("QV", 1, static_cast<int>(aika)) +
         test::default_records(9);
  EXPECT_EQ(test::read_file(dir.file("vornhigh.kvx")), want);
}

TEST_F(Game6Program, ClosingTheWindowMidDragForfeitsAndSavesTheTables) {
  peg(3, 0, 0);
  h.move(28, 158).wait(30).down().wait(30).move(200, 300).wait(30).close();
  EXPECT_EQ(test::run_program(h, program_main), 0);
  std::string want;
  want += test::default_records(20);
  EXPECT_EQ(test::read_file(dir.file("vornhigh.kvx")), want);
}

}  // namespace
}  // namespace qv
