/*
 * Checks how a ten-slot window scrolls over the twenty rows of the six-hole game, comparing the
 * game's data with what is read back from the headless screen. play_rows fills the data and
 * place_window sets the position; scroll_ylos and scroll_alas then change rivi and alin, and
 * expect_window compares the picture. Slot s shows absolute row alin + s, and rivi is the current
 * row's slot, rivi6 - alin.
 */
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/board6.h"
#include "game/clock.h"
#include "game/scroll.h"
#include "hiiri/hiiri.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/board6_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using test::Row6;

bool cursor_shown() { return platform::machine().mouse.visible >= 0; }

// A drawn board with the game's data beside it; rows below `rivi6` scored.
class Scroll : public ::testing::Test {
 protected:
  void SetUp() override {
    lauta6();
    asenna_hiiri();
    hiiri_esiin();
    aika = aika2 = 0;
    start_clock();
  }

  // Rows 0..n-1 played: pegs and counts that differ from row to row.
  void play_rows(int n) {
    for (int r = 0; r < n; ++r) {
      // Codes run from 1 to 12: row 0 gets 1, 3, 5, 7, 9, 11 and row 1 gets 2, 4, 6, 8, 10, 12.
      // The pattern repeats only after 12 rows, so no two played rows in a ten-row window look
      // alike.
      for (int h = 0; h < 6; ++h) balls[r][h] = (r + 2 * h) % 12 + 1;
      snadit[r][0] = static_cast<unsigned char>(r % 4);
      snadit[r][1] = static_cast<unsigned char>((r / 4) % 3);
    }
    // Needs n of at least 1, or the index would be -1.
    snadit[n - 1][0] = 2;
    snadit[n - 1][1] = 3;
  }

  // Game state at absolute row `current` with the window at `lowest`.
  void place_window(int current, int lowest) {
    rivi6 = current;
    alin = lowest;
    // expect_window wants row arrows at slot rivi and nowhere else, hence the call for slot 0
    // before the one for rivi.
    nuolet(0, 0, 36);
    rivi = current - lowest;
    nuolet(rivi, 63, 36);
  }

  // Stale marks everywhere: pegs in every hole, white key pegs in every place.
  void smear() {
    setfillstyle(SOLID_FILL, 57);
    for (int s = 0; s < 10; ++s) {
      // The fill stops only at colour 62, so it relies on a closed ring of that colour around the
      // hole.
      for (int h = 0; h < 6; ++h) floodfill(test::hole_x(h), test::slot_y(s), 62);
      for (int n = 0; n < 6; ++n) pikkupallo(n, s, 6, 63, 0);
    }
  }

  void expect_window() {
    for (int s = 0; s < 10; ++s) {
      int r = alin + s;
      Row6 row;
      for (int h = 0; h < 6; ++h) row[h] = balls[r][h];
      EXPECT_TRUE(test::row_is(s, row)) << "row " << r;
      EXPECT_EQ(test::key_pegs(s), test::keys_for(snadit[r][0], snadit[r][1]))
          << "slot " << s << ", row " << r;
      // With rivi at 10 or more the current row is above the window, and all ten slots must be
      // free of arrows.
      if (s == rivi)
        EXPECT_TRUE(test::row_arrows_at(s)) << "slot " << s;
      else
        EXPECT_TRUE(test::no_row_arrows_at(s)) << "slot " << s;
    }
  }

  // Constructed before SetUp runs, so lauta6() already has a graphics mode to draw in.
  test::Screen screen;
  int balls[20][6] = {};
  unsigned char snadit[20][2] = {};
  int rivi = 0, alin = 0;
};

TEST_F(Scroll, AtTheStartNeitherWayScrollsAndBothArrowsStayOff) {
  rivi6 = 0;
  const platform::Pixels before = platform::machine().pixels;
  scroll_ylos(rivi, 0, alin, balls, snadit, 1);
  EXPECT_FALSE(cursor_shown());
  // Shown again so that the next check sees scroll_alas hide the cursor by itself.
  hiiri_esiin();
  scroll_alas(rivi, alin, balls, snadit);
  EXPECT_FALSE(cursor_shown());
  EXPECT_EQ(rivi, 0);
  EXPECT_EQ(alin, 0);
  EXPECT_TRUE(platform::machine().pixels == before);

  check_nuolet(alin, 0);
  EXPECT_TRUE(cursor_shown());
  EXPECT_EQ(test::scroll_arrow(true), 1);
  EXPECT_EQ(test::scroll_arrow(false), 1);
}

TEST_F(Scroll, FromRowFiveUpFiveTimesPutsTheCurrentRowInTheLowestSlot) {
  play_rows(5);
  balls[5][0] = 3;
  balls[5][4] = 7;
  place_window(5, 0);
  for (int i = 1; i <= 5; ++i) {
    scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);
    ASSERT_EQ(alin, i);
    ASSERT_EQ(rivi, 5 - i);
    SCOPED_TRACE(i);
    expect_window();
  }
  // A sixth step would push current row 5 below the window, so alin must stay at 5.
  scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);
  EXPECT_EQ(alin, 5);
  EXPECT_EQ(rivi, 0);
  check_nuolet(alin, rivi6);
  // An arrow reads 5 when its way is open and 1 when it is closed.
  EXPECT_EQ(test::scroll_arrow(true), 1);
  EXPECT_EQ(test::scroll_arrow(false), 5);
}

TEST_F(Scroll, DownTakesTheCurrentRowOutOfViewAndUpBringsItBack) {
  play_rows(15);
  balls[15][2] = 9;
  place_window(15, 5);
  scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);  // alin 6, current row in slot 9
  ASSERT_EQ(rivi, 9);
  smear();

  scroll_alas(rivi, alin, balls, snadit);
  EXPECT_EQ(alin, 5);
  EXPECT_EQ(rivi, 10);
  expect_window();  // rows 5..14, no row arrows at all
  check_nuolet(alin, rivi6);
  EXPECT_EQ(test::scroll_arrow(true), 5);
  EXPECT_EQ(test::scroll_arrow(false), 5);

  scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);
  EXPECT_EQ(alin, 6);
  EXPECT_EQ(rivi, 9);
  expect_window();
}

TEST_F(Scroll, TheWindowStopsAtRowsTenToNineteen) {
  play_rows(19);
  place_window(19, 9);
  smear();
  scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);
  EXPECT_EQ(alin, 10);
  EXPECT_EQ(rivi, 9);
  // Twenty rows less ten slots put the highest alin at 10, so this call moves nothing although
  // rivi is still above 0.
  scroll_ylos(rivi, rivi6, alin, balls, snadit, 1);
  EXPECT_EQ(alin, 10);
  EXPECT_EQ(rivi, 9);
  expect_window();
  check_nuolet(alin, rivi6);
  EXPECT_EQ(test::scroll_arrow(true), 1);
  EXPECT_EQ(test::scroll_arrow(false), 5);
}

TEST_F(Scroll, UnplayedRowsComeBackAsBlackDiscsAndEmptyRings) {
  play_rows(3);
  place_window(12, 2);
  smear();
  scroll_alas(rivi, alin, balls, snadit);
  EXPECT_EQ(alin, 1);
  expect_window();  // rows 1, 2 played, 3..10 empty
}

TEST_F(Scroll, TheAutomaticScrollLeavesRowArrowsAndCursorToTheCaller) {
  play_rows(9);
  place_window(9, 0);
  scroll_ylos(rivi, rivi6, alin, balls, snadit, 0);
  EXPECT_EQ(alin, 1);
  EXPECT_EQ(rivi, 9);
  EXPECT_TRUE(cursor_shown());
  EXPECT_TRUE(test::row_arrows_at(9));
  // Slots 0 to 8 now hold rows 1 to 9. The current row has moved to slot 8 while rivi still says
  // 9, until the caller updates it.
  for (int s = 0; s < 9; ++s) {
    Row6 row;
    for (int h = 0; h < 6; ++h) row[h] = balls[s + 1][h];
    EXPECT_TRUE(test::row_is(s, row));
    EXPECT_EQ(test::key_pegs(s), test::keys_for(snadit[s + 1][0], snadit[s + 1][1]));
  }
}

}  // namespace
}  // namespace qv
