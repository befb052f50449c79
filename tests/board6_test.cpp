/*
 * Checks the drawing of the six-hole board by reading pixels back from the screen. The fixture
 * first soils the screen and then draws the board with lauta6, so a checked spot that the drawing
 * misses shows up as a wrong colour. Expected peg colours come from peg_pixel, which works out
 * solid and checkered fills from varit6 and style6. The reveal and the scroll arrows are then
 * drawn on top, and their tests check both what must appear and what must stay or vanish.
 */
#include <gtest/gtest.h>

#include "app/frame/frame.h"
#include "board/board6.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/board6_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using test::Row6;

// The board as the menu starts a game: stale screen, menu's text settings.
class Board6 : public ::testing::Test {
 protected:
  // The fill of 9 covers the whole 640 by 480 screen, so ground that lauta6 fails to clear reads
  // as 9 instead of 0. BOTTOM_TEXT differs from the CENTER_TEXT expected afterwards, so that check
  // fails unless lauta6 sets it.
  void SetUp() override {
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 639, 479);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    settextjustify(CENTER_TEXT, BOTTOM_TEXT);
    setcolor(1);
    lauta6();
  }
  test::Screen screen;
};

TEST_F(Board6, StartsWithEmptyRowsArrowsAtTheBottomAndBothScrollArrowsOff) {
  for (int slot = 0; slot < 10; ++slot) {
    EXPECT_TRUE(test::row_is(slot, Row6{}));
    EXPECT_EQ(test::key_pegs(slot), "......") << "slot " << slot;
    if (slot == 0)
      EXPECT_TRUE(test::row_arrows_at(0));
    else
      EXPECT_TRUE(test::no_row_arrows_at(slot)) << "slot " << slot;
  }
  EXPECT_EQ(test::scroll_arrow(true), 1);
  EXPECT_EQ(test::scroll_arrow(false), 1);

  // Board, background cleared around it, cover, button and arrow-box faces.
  EXPECT_EQ(getpixel(166, 12), 14);
  EXPECT_EQ(getpixel(474, 468), 14);
  EXPECT_EQ(getpixel(163, 200), 0);
  EXPECT_EQ(getpixel(477, 200), 0);
  EXPECT_EQ(getpixel(100, 450), 0);
  EXPECT_EQ(getpixel(232, 17), 2);
  EXPECT_EQ(getpixel(228, 13), 0);
  EXPECT_EQ(getpixel(464, 53), 1);
  for (int top : {240, 300, 360}) {
    EXPECT_EQ(getpixel(543, top + 37), 3);
    EXPECT_EQ(getpixel(539, top - 1), 4);
    EXPECT_EQ(getpixel(631, top + 41), 2);
  }
  EXPECT_EQ(getpixel(576, 71), 3);
  EXPECT_EQ(getpixel(576, 89), 3);

  const auto& g = platform::machine().gfx;
  EXPECT_EQ(g.font, TRIPLEX_FONT);
  EXPECT_EQ(g.charsize, 3);
  EXPECT_EQ(g.hjust, CENTER_TEXT);
  EXPECT_EQ(g.vjust, CENTER_TEXT);
  EXPECT_EQ(g.color, 1);
}

TEST_F(Board6, ColourColumnsHoldTheTwelveColoursInRingsOfColourOne) {
  for (int k = 0; k < 12; ++k) {
    // Six pegs go to a column: k = 7 gives x = 28 + 40 = 68 and y = 158 + 41 = 199.
    int x = 28 + 40 * (k / 6), y = 158 + 41 * (k % 6);
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(getpixel(x + 15, y), 1);
    EXPECT_EQ(getpixel(x, y - 15), 1);
    EXPECT_EQ(getpixel(x + 17, y), 0);
    int dark = 0;
    for (int dx = -10; dx <= 10; ++dx)
      for (int dy = -10; dy <= 10; ++dy) {
        int want = test::peg_pixel(k + 1, x + dx, y + dy);
        ASSERT_EQ(getpixel(x + dx, y + dy), want) << "at offset " << dx << ", " << dy;
        dark += want == 0;
      }
    // Colours 7, 9 and 11 are checkers of the fill colours of 1, 3 and 5.
    bool checker = k == 6 || k == 8 || k == 10;
    EXPECT_EQ(dark > 0, checker);
  }
}

TEST_F(Board6, RevealDrawsTheHiddenRowOverTheCoverOnly) {
  const Row6 rows[] = {{1, 2, 3, 4, 5, 6}, {7, 7, 7, 7, 7, 7}, {12, 11, 10, 9, 8, 7}};
  for (const Row6& hidden : rows) {
    // A fresh board puts back the cover that the previous pass replaced.
    lauta6();
    const platform::Pixels before = platform::machine().pixels;
    oikea_esiin6(hidden.data());
    for (int i = 0; i < 6; ++i) {
      int x = test::hole_x(i);
      EXPECT_EQ(getpixel(x + 15, 33), 0) << "black ring of peg " << i;
      // The radius condition drops grid points too near the rim: offset (12, 4) gives 160 and is
      // read, (12, 8) gives 208 and is not.
      for (int dx = -12; dx <= 12; dx += 3)
        for (int dy = -12; dy <= 12; dy += 4)
          if (dx * dx + dy * dy < 14 * 14) {
            ASSERT_EQ(getpixel(x + dx, 33 + dy), test::peg_pixel(hidden[i], x + dx, 33 + dy))
                << "peg " << i << " offset " << dx << ", " << dy;
          }
      EXPECT_EQ(getpixel(x + 19, 33), 14);
    }
    EXPECT_EQ(getpixel(232, 17), 14);
    // Nothing outside the cover's face changes, its outer edge lines included.
    const auto& after = platform::machine().pixels;
    int changed_outside = 0;
    for (int y = 0; y < platform::kHeight; ++y)
      for (int x = 0; x < platform::kWidth; ++x)
        if ((x < 229 || x > 463 || y < 14 || y > 52) &&
            before[y * platform::kWidth + x] != after[y * platform::kWidth + x])
          ++changed_outside;
    EXPECT_EQ(changed_outside, 0);
  }
}

TEST_F(Board6, RecolouredScrollArrowLeavesNoTraceOfTheOldColour) {
  struct Case { void (*draw)(int); int x1, y1, x2, y2; };
  const Case cases[] = {{nuoli_ylos, 574, 47, 596, 73}, {nuoli_alas, 574, 87, 596, 113}};
  for (const Case& c : cases)
    for (int from : {1, 5}) {
      int to = from == 1 ? 5 : 1;
      c.draw(from);
      c.draw(to);
      int old_colour = 0, new_colour = 0;
      for (int y = c.y1 + 1; y < c.y2; ++y)
        for (int x = c.x1 + 1; x < c.x2; ++x) {
          old_colour += getpixel(x, y) == from;
          new_colour += getpixel(x, y) == to;
        }
      EXPECT_EQ(old_colour, 0);
      // Without this lower bound, a draw that painted nothing at all would pass the check for the
      // old colour.
      EXPECT_GT(new_colour, 30);
    }
}

}  // namespace
}  // namespace qv
