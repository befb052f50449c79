// The four-hole board, key pegs, row arrows, the reveal and the dragged image.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/frame/frame.h"
#include "board/board.h"
#include "game/scroll.h"
#include "platform/services/graphics.h"
#include "tests/game_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using test::kBlack;
using test::kBoard;
using test::kWhite;
using test::px;

struct Probe {
  int x, y, colour;
};

// Uses EXPECT, so one run reports each wrong probe with its position instead of stopping at the
// first.
void expect_probes(const std::vector<Probe>& probes) {
  for (const auto& p : probes)
    EXPECT_EQ(px({p.x, p.y}), p.colour) << "at (" << p.x << ", " << p.y << ")";
}

// The board drawn as the game starts it: the menu's text style in force.
void board() {
  // lauta has to replace the bottom justification set here, since Geometry expects centred text
  // afterwards.
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  lauta();
}

TEST(Board, Geometry) {
  test::Screen screen;
  putpixel(600, 450, 9);  // lauta clears the screen first
  board();
  std::vector<Probe> probes = {
      {600, 450, kBlack},
      // the board, edges included
      {200, 10, kBoard}, {440, 470, kBoard}, {199, 240, kBlack}, {441, 240, kBlack},
      {320, 9, kBlack}, {320, 471, kBlack}, {210, 60, kBoard},
      // hidden-row box: outer and inner frame, face
      {244, 13, 0}, {245, 14, 0}, {431, 53, 1}, {430, 52, 1}, {260, 30, 2}, {420, 48, 2},
      // the buttons' frames and faces
      {540, 240, 4}, {630, 280, 2}, {545, 245, 3}, {540, 300, 4}, {630, 400, 2}, {625, 395, 3},
  };
  for (int row = 0; row < 10; ++row) {
    for (int j = 0; j < 4; ++j) {
      auto c = test::hole(row, j);
      // black discs of radius 18 on the board
      probes.push_back({c.x, c.y, kBlack});
      probes.push_back({c.x + 18, c.y, kBlack});
      probes.push_back({c.x, c.y - 18, kBlack});
      // Radius 18 is still black and 19 is board again, so a disc one pixel too small or too large
      // fails on one side or the other.
      probes.push_back({c.x - 19, c.y, kBoard});
      probes.push_back({c.x, c.y + 19, kBoard});
    }
    for (int p = 0; p < 4; ++p) {
      // empty rings of radius 5
      auto k = test::key_peg(row, p);
      probes.push_back({k.x, k.y, kBoard});
      probes.push_back({k.x - 5, k.y, kBlack});
      probes.push_back({k.x, k.y + 5, kBlack});
      probes.push_back({k.x + 6, k.y, kBoard});
    }
  }
  for (int code = 1; code <= 8; ++code) {
    auto c = test::colour_peg(code);
    probes.push_back({c.x, c.y, test::peg_colour(code)});
    probes.push_back({c.x + 17, c.y, test::peg_colour(code)});
    // Here the outermost pixel belongs to an outline of colour 1: the peg's own colour reaches 17,
    // the outline sits at 18 and the background starts at 19.
    probes.push_back({c.x + 18, c.y, 1});
    probes.push_back({c.x, c.y - 18, 1});
    probes.push_back({c.x + 19, c.y, kBlack});
  }
  expect_probes(probes);
  // The row arrows point at row 0 only.
  EXPECT_EQ(px(test::left_arrow_tip(0)), kWhite);
  EXPECT_EQ(px(test::right_arrow_tip(0)), kWhite);
  EXPECT_EQ(px(test::left_arrow_tip(1)), kBlack);
  // Left in force: triplex size 3, centred both ways.
  const auto& g = platform::machine().gfx;
  EXPECT_EQ(g.font, TRIPLEX_FONT);
  EXPECT_EQ(g.charsize, 3);
  EXPECT_EQ(g.hjust, CENTER_TEXT);
  EXPECT_EQ(g.vjust, CENTER_TEXT);
}

TEST(Board, Texts) {
  test::Screen screen;
  board();
  // The last argument is the background, which is left out of the result, so a single entry means
  // the text has one colour and nothing else lies in the area.
  EXPECT_EQ(test::colours_in(10, 10, 75, 40, kBlack), std::vector<int>{kWhite});  // "TIME:"
  EXPECT_EQ(test::colours_in(300, 18, 376, 50, 2), std::vector<int>{1});          // "?"
  EXPECT_EQ(test::caption_colours(test::GO), std::vector<int>{1});
  EXPECT_EQ(test::caption_colours(test::CLEAR), std::vector<int>{5});
  EXPECT_EQ(test::caption_colours(test::EXIT), std::vector<int>{5});
  EXPECT_TRUE(test::colours_in(80, 10, 160, 35, kBlack).empty());  // no time value yet
}

// The six-hole board's key-peg rings of one slot, on board colour.
void six_hole_rings(int slot) {
  // Colour 62 reads back as 62 & 15 = 14, the board colour. For slot 0 the rings lie at y = 28 +
  // 410 = 438 and 42 + 410 = 452.
  setfillstyle(SOLID_FILL, 62);
  bar(170, 0, 230, 479);
  setcolor(0);
  for (int x : {182, 197, 212})
    for (int y : {28, 42}) circle(x, y + 41 * (10 - slot), 5);
}

TEST(KeyPegs, PlacesOfBothLayouts) {
  struct Case {
    int mones, rivi, monta, vari, x, y;
  };
  // Places fill the lower line first, then the upper: with four holes, places 0 and 1 are at y =
  // 452 and 2 and 3 at 438 in row 0. Row 9 moves the upper line to 28 + 41 = 69. Six holes have
  // three places to a line, so place 3 starts the upper one.
  const Case cases[] = {
      {0, 0, 4, 0, 218, 452}, {1, 0, 4, 63, 233, 452}, {2, 0, 4, 0, 218, 438},
      {3, 9, 4, 63, 233, 69}, {0, 0, 6, 0, 182, 452},  {2, 0, 6, 63, 212, 452},
      {3, 0, 6, 0, 182, 438}, {4, 9, 6, 63, 197, 69},  {5, 0, 6, 63, 212, 438},
  };
  for (const auto& c : cases) {
    test::Screen screen;
    if (c.monta == 4)
      board();
    else
      six_hole_rings(c.rivi);
    // The current row, 4, differs from the rivi values drawn, 0 and 9, so a count filed under the
    // drawn row instead of rivi6 would be noticed.
    rivi6 = 4;
    oikein6[4][0] = oikein6[4][1] = 0;
    // Taken after the rings are drawn, so the later comparison sees only what pikkupallo paints. A
    // changed pixel must lie at a squared distance below 25, which leaves the ring at radius 5
    // untouched.
    const platform::Pixels before = platform::machine().pixels;
    pikkupallo(c.mones, c.rivi, c.monta, c.vari, 1);
    SCOPED_TRACE(::testing::Message() << c.monta << " holes, place " << c.mones);
    EXPECT_EQ(px({c.x, c.y}), c.vari & 15);
    EXPECT_EQ(px({c.x + 5, c.y}), kBlack);  // the ring stays
    // Only the inside of that ring changes.
    for (auto p : test::changed_since(before))
      ASSERT_LT((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y), 25) << p.x << ", " << p.y;
    // Only the six-hole layout counts, into the current row's pair.
    EXPECT_EQ(oikein6[4][c.vari ? 1 : 0], c.monta == 6 ? 1 : 0);
    // The other colour's counter must stay at 0: index 0 counts black pegs, index 1 white ones.
    EXPECT_EQ(oikein6[4][c.vari ? 0 : 1], 0);
  }
  test::Screen screen;
  six_hole_rings(0);
  oikein6[4][0] = oikein6[4][1] = 0;
  pikkupallo(5, 0, 6, 63, 0);  // update 0: drawn, not counted
  EXPECT_EQ(px({212, 438}), kWhite);
  EXPECT_EQ(oikein6[4][1], 0);
}

TEST(KeyPegs, RowsOffTheBoardAreCountedButNotDrawn) {
  test::Screen screen;
  board();
  const platform::Pixels before = platform::machine().pixels;
  rivi6 = 7;
  oikein6[7][0] = oikein6[7][1] = 0;
  // Of these five calls only the third and fourth count. The first two use the four-hole layout
  // and the last passes update 0, so one white and one black peg are expected.
  pikkupallo(0, -1, 4, 0, 1);
  pikkupallo(0, 10, 4, 63, 1);
  pikkupallo(1, 10, 6, 63, 1);
  pikkupallo(0, -1, 6, 0, 1);
  pikkupallo(2, 12, 6, 0, 0);
  EXPECT_TRUE(platform::machine().pixels == before);
  EXPECT_EQ(oikein6[7][0], 1);
  EXPECT_EQ(oikein6[7][1], 1);
}

// The pixels of a left arrow with its tip at (x, y), or of a right one.
std::set<std::pair<int, int>> arrow(int x, int y, int dir) {
  // A set takes points that belong to both head and shaft, such as the one at k = 4, only once, so
  // it can be compared directly with the pixels found by lit.
  std::set<std::pair<int, int>> s;
  // Two parallel shafts, 4 above and below the middle. With dir 1 they run left from the tip: a
  // tip at x = 190 gives x = 186 down to 170. With dir -1 they run right.
  for (int k = 4; k <= 20; ++k) {
    s.insert({x - dir * k, y - 4});
    s.insert({x - dir * k, y + 4});
  }
  // The head opens by one pixel up and down for each step back from the tip, ending 8 away.
  for (int k = 0; k <= 8; ++k) {
    s.insert({x - dir * k, y - k});
    s.insert({x - dir * k, y + k});
  }
  return s;
}

// Collects each pixel of the colour in the area, both corners included, so comparing the result
// with arrow finds stray pixels as well as missing ones.
std::set<std::pair<int, int>> lit(int x1, int y1, int x2, int y2, int colour) {
  std::set<std::pair<int, int>> s;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (px({x, y}) == colour) s.insert({x, y});
  return s;
}

TEST(RowArrows, DrawAndEraseBesideTheRow) {
  struct Case {
    int rivi, XX, left_tip, right_tip;
  };
  // XX moves both arrows outwards: 36 takes the left tip from 190 to 154 and the right one from
  // 450 to 486.
  const Case cases[] = {{0, 0, 190, 450}, {9, 0, 190, 450}, {4, 36, 154, 486}};
  for (const auto& c : cases) {
    test::Screen screen;
    const platform::Pixels blank = platform::machine().pixels;
    int y = 34 + 41 * (10 - c.rivi);
    nuolet(c.rivi, 63, c.XX);
    EXPECT_EQ(lit(0, 0, 199, 479, kWhite), arrow(c.left_tip, y, 1)) << c.rivi;
    EXPECT_EQ(lit(441, 0, 639, 479, kWhite), arrow(c.right_tip, y, -1)) << c.rivi;
    // Drawing again in colour 0 is how an arrow is erased, and on a blank screen that must leave
    // no pixel behind.
    nuolet(c.rivi, 0, c.XX);
    EXPECT_TRUE(platform::machine().pixels == blank) << c.rivi;
  }
  test::Screen screen;
  const platform::Pixels blank = platform::machine().pixels;
  // Rows run from 0 to 9, so these are the nearest values off either end, and neither may draw
  // anything.
  nuolet(10, 63, 0);
  nuolet(-1, 63, 36);
  EXPECT_TRUE(platform::machine().pixels == blank);
}

TEST(HiddenRow, RevealReplacesTheCoverOnly) {
  // One row repeats a single colour and the other mixes four, so pegs drawn in the wrong order are
  // caught by the second.
  for (const std::vector<int>& row : {std::vector<int>{1, 1, 1, 1}, std::vector<int>{2, 5, 8, 3}}) {
    test::Screen screen;
    board();
    const platform::Pixels before = platform::machine().pixels;
    oikea_esiin(row.data());
    for (int j = 0; j < 4; ++j) {
      auto c = test::hidden_peg(j);
      EXPECT_EQ(px(c), test::peg_colour(row[j]));
      EXPECT_EQ(px({c.x + 18, c.y}), kBlack);  // a black outline
      EXPECT_EQ(px({c.x, c.y - 18}), kBlack);
    }
    // The inner frame corners at (245, 14) and (430, 52) turn to board colour with the cover's
    // face, while the outer frame one pixel further out keeps its 0 and 1.
    expect_probes({{250, 20, kBoard}, {338, 40, kBoard}, {245, 14, kBoard}, {430, 52, kBoard},
                   {244, 13, 0}, {431, 53, 1}});
    // Nothing outside the box changes.
    for (auto p : test::changed_since(before)) {
      ASSERT_TRUE(p.x >= 245 && p.x <= 430 && p.y >= 14 && p.y <= 52) << p.x << ", " << p.y;
    }
  }
}

TEST(DragImage, TwoExclusiveOrPutsRestoreTheScreenAtTheEdges) {
  test::Screen screen;
  board();
  // Something under every corner the image can reach.
  for (int y = 300; y < 480; ++y)
    for (int x = 450; x < 640; ++x) putpixel(x, y, (x * 7 + y * 3) % 16);
  // The deleter frees the image even when an ASSERT leaves the test early.
  std::unique_ptr<void, decltype(&image_free)> image(image_alloc(imagesize(10, 222, 46, 258)),
                                                     image_free);
  ASSERT_TRUE(image);
  // Both corners are included, so the image is 37 by 37 pixels. Put at (603, 478) it ends exactly
  // at x = 639 but has only two rows on the screen, and at (639, 479) just one pixel is left.
  getimage(10, 222, 46, 258, image.get());
  const platform::Pixels before = platform::machine().pixels;
  // A drag's puts: show at A, then remove at A and show at B, ..., remove.
  const std::pair<int, int> path[] = {{560, 420}, {620, 460}, {638, 478}, {638, 470},
                                      {603, 478}, {639, 479}, {600, 443}};
  // Exclusive-or undoes itself when repeated at the same place: 5 ^ 3 ^ 3 is 5 again. The
  // patterned ground makes a wrongly clipped or shifted second put visible.
  putimage(path[0].first, path[0].second, image.get(), XOR_PUT);
  EXPECT_FALSE(platform::machine().pixels == before);
  for (std::size_t i = 1; i < std::size(path); ++i) {
    // Removal has to come before the next show, as only then can the screen be compared with the
    // untouched one at each step.
    putimage(path[i - 1].first, path[i - 1].second, image.get(), XOR_PUT);
    EXPECT_TRUE(platform::machine().pixels == before) << i;
    putimage(path[i].first, path[i].second, image.get(), XOR_PUT);
  }
  // The loop ends with the image still shown at the last point, so one more put is needed to
  // remove it.
  putimage(path[std::size(path) - 1].first, path[std::size(path) - 1].second, image.get(), XOR_PUT);
  EXPECT_TRUE(platform::machine().pixels == before);
}

}  // namespace
}  // namespace qv
