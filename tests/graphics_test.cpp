/*
 * Draws with the graphics calls and the box helpers, then reads single pixels or the whole surface
 * back and compares them with worked-out values. Each test makes its own test::Screen first, which
 * sets up graphics, and then draws on the machine's one pixel surface. Many coordinates lie on an
 * edge or just beside it, so that an error of one pixel changes the result. Larger effects are
 * compared through copies of the surface taken between steps, in some tests over a random
 * background.
 */
#include <gtest/gtest.h>

#include <array>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/palette.h"
#include "board/boxes.h"
#include "platform/backends/kit/rgb.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::machine;

// A copy, so it keeps its values when the surface is drawn on afterwards.
std::vector<std::uint8_t> snapshot() { return {machine().pixels.begin(), machine().pixels.end()}; }

// A fixed seed gives the same picture on each run, and & 15 keeps the values within the sixteen
// colours.
void scribble(unsigned seed) {
  std::mt19937 rng(seed);
  for (auto& p : machine().pixels) p = static_cast<std::uint8_t>(rng() & 15);
}

TEST(Graphics, InitgraphDefaults) {
  test::Screen s;
  auto& g = machine().gfx;
  EXPECT_TRUE(g.active);
  EXPECT_EQ(g.color, 15);
  EXPECT_EQ(g.fill_pattern, SOLID_FILL);
  EXPECT_EQ(g.fill_color, 15);
  EXPECT_EQ(g.font, DEFAULT_FONT);
  EXPECT_EQ(g.charsize, 1);
  EXPECT_EQ(g.hjust, LEFT_TEXT);
  EXPECT_EQ(g.vjust, TOP_TEXT);
  EXPECT_EQ(graphresult(), grOk);
}

// 62 is 48 + 14 and draws as 14; 63 draws as 15. Pixels, lines and bars must all cut the number in
// the same way.
TEST(Graphics, ColoursCountByLowFourBits) {
  test::Screen s;
  setcolor(62);
  putpixel(1, 1, 62);
  line(0, 0, 3, 0);
  EXPECT_EQ(s.pixel(1, 1), 14);
  EXPECT_EQ(s.pixel(3, 0), 14);
  setfillstyle(SOLID_FILL, 63);
  bar(5, 5, 6, 6);
  EXPECT_EQ(s.pixel(6, 6), 15);
}

TEST(Graphics, LineAndBarIncludeEndPoints) {
  test::Screen s;
  setcolor(3);
  line(10, 10, 20, 15);
  EXPECT_EQ(s.pixel(10, 10), 3);
  EXPECT_EQ(s.pixel(20, 15), 3);
  line(30, 30, 30, 30);
  EXPECT_EQ(s.pixel(30, 30), 3);
  setfillstyle(SOLID_FILL, 4);
  bar(100, 100, 102, 101);
  EXPECT_EQ(s.pixel(100, 100), 4);
  EXPECT_EQ(s.pixel(102, 101), 4);
  // One column and one line past the end: the bar covers 3 x 2 pixels and no more.
  EXPECT_EQ(s.pixel(103, 101), 0);
  EXPECT_EQ(s.pixel(102, 102), 0);
}

TEST(Graphics, ClippedLineKeepsThePixelsOfTheWholeLine) {
  test::Screen s;
  setcolor(5);
  line(-300, -100, 900, 500);
  auto clipped = snapshot();
  clearviewport();
  // The same line drawn from its visible part onwards, pixel by pixel.
  for (int i = 0; i <= 1200; ++i) {
    int x = -300 + i;
    // Rounds to the nearest line, halves upwards: at i = 1 the line has risen 0.5, and (1200 +
    // 1200) / 2400 = 1 gives y = -99. It enters the screen at i = 300, at (0, 50). A line clipped
    // there and started with fresh rounding could be a pixel off.
    int y = -100 + (2 * i * 600 + 1200) / 2400;
    putpixel(x, y, 5);
  }
  EXPECT_EQ(clipped, snapshot());
}

// Many of these calls leave nothing to compare; what counts is that they return. A width such as
// INT_MAX - INT_MIN does not fit in an int, so it must not be computed as one.
TEST(Graphics, ExtremeArgumentsStayOnTheSurface) {
  test::Screen s;
  setcolor(7);
  line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  line(INT_MAX, INT_MIN, INT_MIN, INT_MAX);
  line(INT_MIN, 5, INT_MAX, 5);
  circle(INT_MIN, INT_MIN, INT_MAX);
  circle(320, 240, INT_MAX);
  circle(320, INT_MAX, INT_MAX);
  circle(100, 100, -5);
  setfillstyle(INTERLEAVE_FILL, 9);
  bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  floodfill(INT_MIN, 10, 1);
  floodfill(10, INT_MAX, 1);
  EXPECT_EQ(imagesize(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0u);
  std::vector<std::uint8_t> buf(imagesize(0, 0, 9, 9));
  getimage(0, 0, 9, 9, buf.data());
  putimage(INT_MIN, INT_MIN, buf.data(), XOR_PUT);
  putimage(INT_MAX, INT_MAX, buf.data(), COPY_PUT);
  putimage(-5, -5, buf.data(), COPY_PUT);
  getimage(INT_MIN, 0, INT_MAX, 0, buf.data());  // too large: nothing is written
  // Row 400 is even and 600 & 7 is 0, so this pixel falls on a set bit of the interleave pattern.
  EXPECT_EQ(s.pixel(600, 400), 9);  // the full-screen bar is there
}

TEST(Graphics, InterleavePatternIsFixedToTheScreen) {
  test::Screen s;
  setfillstyle(INTERLEAVE_FILL, 63);
  bar(0, 0, 15, 3);
  bar(21, 1, 30, 2);  // odd start: same phase as the screen
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 31; ++x) {
      // Skips what lies outside both bars: columns 16 to 20, and rows 0 and 3 to the right of x
      // 15.
      if (x > 15 && (x < 21 || y == 0 || y == 3)) continue;
      std::uint8_t row = (y & 1) ? 0x33 : 0xCC;
      // Bit 7 belongs to x & 7 = 0. In row 1 the byte is 0x33, so x 22 reads bit 1, which is set.
      // Counted from the second bar's own left edge it would read bit 6, which is clear.
      int want = (row >> (7 - (x & 7))) & 1 ? 15 : 0;
      EXPECT_EQ(s.pixel(x, y), want) << x << "," << y;
    }
}

TEST(Graphics, FloodFillStopsAtBorderOfLowBits) {
  test::Screen s;
  setcolor(62);
  circle(100, 100, 18);
  setfillstyle(SOLID_FILL, 5);
  floodfill(100, 100, 62);  // 62 draws as 14; the fill must stop there
  EXPECT_EQ(s.pixel(100, 100), 5);
  // The top of the ring is at y 100 - 18 = 82, so the fill reaches 83 and must leave 81 black.
  EXPECT_EQ(s.pixel(100, 83), 5);
  EXPECT_EQ(s.pixel(100, 82), 14);
  EXPECT_EQ(s.pixel(100, 81), 0);
  EXPECT_EQ(s.pixel(300, 300), 0);
  // A seed on the border colour fills nothing.
  floodfill(100, 82, 14);
  EXPECT_EQ(s.pixel(300, 300), 0);
}

TEST(Graphics, FloodFillDoesNotLeakThroughDiagonalSteps) {
  test::Screen s;
  setcolor(1);
  line(0, 0, 639, 479);
  line(0, 479, 300, 0);
  circle(500, 200, 5);
  // Painted pixels become 1, like the border, or 0, like untouched ground, so a pixel's colour
  // cannot tell the fill where it has been.
  setfillstyle(INTERLEAVE_FILL, 1);  // the pattern writes the border colour too
  floodfill(600, 10, 1);
  EXPECT_EQ(s.pixel(10, 400), 0);   // below the first diagonal
  // 500 & 7 is 4, a set bit in 0xCC, so a leak into the ring would show as 1 here. The same holds
  // for (100, 10).
  EXPECT_EQ(s.pixel(500, 200), 0);  // inside the ring
  EXPECT_EQ(s.pixel(100, 10), 0);   // left of the second line
  EXPECT_EQ(s.pixel(602, 10), 0);   // pattern: clear bit
  EXPECT_EQ(s.pixel(600, 10), 1);   // pattern: set bit
}

TEST(Graphics, XorPutTwiceRestoresTheScreenAlsoOverTheEdges) {
  test::Screen s;
  scribble(7);
  std::vector<std::uint8_t> img(imagesize(10, 99, 46, 135));
  getimage(10, 99, 46, 135, img.data());
  auto before = snapshot();
  // The image is 37 x 37: at (620, 460) it runs over the right and bottom edges, and at (-20, -30)
  // only 17 x 7 of its pixels are on the surface.
  for (auto [x, y] : {std::pair{620, 460}, {638, 478}, {-20, -30}, {300, 200}}) {
    putimage(x, y, img.data(), XOR_PUT);
    putimage(x, y, img.data(), XOR_PUT);
    EXPECT_EQ(before, snapshot()) << x << "," << y;
  }
}

TEST(Graphics, GetImageOffScreenPartsAreBlack) {
  test::Screen s;
  scribble(3);
  // Only the first 10 x 10 of these 20 x 20 pixels lie on the surface. The last one stands for
  // (649, 489) and is put at (19, 19).
  std::vector<std::uint8_t> img(imagesize(630, 470, 649, 489));
  getimage(630, 470, 649, 489, img.data());
  clearviewport();
  putimage(0, 0, img.data(), COPY_PUT);
  EXPECT_EQ(s.pixel(19, 19), 0);
}

TEST(Graphics, CircleIsTrueAndClosed) {
  test::Screen s;
  setcolor(2);
  circle(200, 200, 18);
  EXPECT_EQ(s.pixel(218, 200), 2);
  EXPECT_EQ(s.pixel(182, 200), 2);
  EXPECT_EQ(s.pixel(200, 218), 2);
  EXPECT_EQ(s.pixel(200, 182), 2);
  circle(50, 50, 0);
  EXPECT_EQ(s.pixel(50, 50), 2);
  setfillstyle(SOLID_FILL, 3);
  // A gap in the ring would let the fill out to (0, 0).
  floodfill(200, 200, 2);
  EXPECT_EQ(s.pixel(0, 0), 0);
  EXPECT_EQ(s.pixel(200, 200), 3);
}

TEST(Graphics, ShownColoursFollowTheBindingAndTheDac) {
  test::Screen s;
  fill_palette();
  VGASetAllPalette(pal);
  const auto* dac = machine().dac.data();
  struct Case { int colour; std::uint32_t rgb; } cases[] = {
      {63, 0xFFFFFF}, {62, 0x790000}, {61, 0xF70000}, {5, 0xCACACA},
      {0, 0x000000}, {6, 0x000000}, {7, 0xFF6DFF}, {57, 0xFFFF00},
  };
  // The number is cut to four bits before the lookup: 62 becomes 14 and 57 becomes 9.
  for (const auto& c : cases) EXPECT_EQ(platform::shown_rgb(dac, c.colour & 15), c.rgb) << c.colour;
}

TEST(Boxes, BoxiCornersAndInterior) {
  test::Screen s;
  boxi(10, 10, 20, 20, 4, 2, 3);
  // The frame is two pixels wide and spans 9 to 21. Where the two shades meet, at (21, 9) and (9,
  // 21) outside and (20, 10) and (10, 20) inside, the first colour wins.
  for (auto [x, y] : {std::pair{9, 9}, {21, 9}, {9, 21}, {20, 10}, {10, 20}}) EXPECT_EQ(s.pixel(x, y), 4);
  for (auto [x, y] : {std::pair{21, 21}, {20, 20}, {21, 10}, {10, 21}}) EXPECT_EQ(s.pixel(x, y), 2);
  for (int y = 11; y <= 19; ++y)
    for (int x = 11; x <= 19; ++x) EXPECT_EQ(s.pixel(x, y), 3);
  EXPECT_EQ(getcolor(), 3);
}

TEST(Boxes, FlatBoxHasFrameButNoInterior) {
  test::Screen s;
  // No row is left for the interior: 99 and 100 are the upper edge, 101 and 102 the lower one.
  boxi(100, 100, 110, 101, 4, 2, 3);
  EXPECT_EQ(s.pixel(105, 100), 4);
  EXPECT_EQ(s.pixel(105, 101), 2);
  EXPECT_EQ(s.pixel(105, 99), 4);
  EXPECT_EQ(s.pixel(105, 102), 2);
}

TEST(Boxes, CaptionRectangles) {
  test::Screen s;
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  // The click areas of the menu's captions and the high-score title, centred
  // at x 320 with their bottoms at y, in triplex size 3.
  struct Case {
    const char* text;
    int y;
    int x1, y1, x2, y2;
  } cases[] = {
      {"VIEW HIGHSCORES", 250, 220, 225, 420, 261},
      {"START GAME", 300, 250, 275, 390, 311},
      {"EXIT AND SAVE HIGHSCORES", 350, 164, 325, 476, 361},
      {"MASTERS OF VORN", 40, 217, 15, 423, 51},
      {"GO!", 100, 298, 75, 342, 111},
      {"", 250, 316, 225, 324, 261},
  };
  for (const auto& c : cases) {
    int x1, y1, x2, y2;
    // The height depends on y alone: 250 gives 225 to 261, 25 above and 11 below. The width is
    // centred on 320, and the empty caption shows the 4 pixels added on either side.
    laske_alue(x1, y1, x2, y2, 320, c.y, c.text);
    EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}), (std::array<int, 4>{c.x1, c.y1, c.x2, c.y2}))
        << '"' << c.text << '"';
  }
  // An empty caption: an interior nine pixels wide, x - 4 .. x + 4.
  box(320, 250, "");
  EXPECT_EQ(s.pixel(316, 245), 2);
  EXPECT_EQ(s.pixel(324, 245), 2);
  EXPECT_EQ(s.pixel(315, 245), 3);
  EXPECT_EQ(s.pixel(325, 245), 1);
  EXPECT_EQ(getcolor(), 2);
}

}  // namespace
}  // namespace qv
