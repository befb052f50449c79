#include <gtest/gtest.h>

#include "platform/backends/kit/viewport.h"

namespace qv::platform {
namespace {

struct FitCase {
  int w, h;
  Viewport expected;
};

TEST(Viewport, FitsLargestWholeScaleCentred) {
  const FitCase cases[] = {
      {640, 480, {1, 0, 0}},
      {1280, 960, {2, 0, 0}},
      {1600, 900, {1, 480, 210}},     // letterbox: 900 / 480 allows only 1
      {1920, 1080, {2, 320, 60}},
      {800, 1200, {1, 80, 360}},      // pillarbox
      {1300, 1940, {2, 10, 490}},
      {1281, 961, {2, 0, 0}},         // odd leftover pixel stays right and bottom
      {1919, 1441, {2, 319, 240}},    // one short of scale 3
      {1920, 1440, {3, 0, 0}},
      {639, 479, {1, 0, 0}},          // smaller than the picture: top-left part
      {320, 1000, {1, 0, 260}},
      {0, 0, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(fit_viewport(c.w, c.h), c.expected);
    EXPECT_EQ(whole_scale(c.w, c.h), c.expected.scale);
  }
}

TEST(Viewport, WindowPointsMapToScreenAndClampInTheBars) {
  const Viewport wide = fit_viewport(1920, 1080);  // scale 2 at (320, 60)
  const Viewport tiny = fit_viewport(300, 200);    // scale 1, clipped
  struct Case {
    Viewport v;
    Point window, screen;
  } cases[] = {
      {wide, {320, 60}, {0, 0}},
      {wide, {321, 61}, {0, 0}},        // both pixels of a block
      {wide, {322, 62}, {1, 1}},
      {wide, {1599, 1019}, {639, 479}},
      {wide, {960, 540}, {320, 240}},
      {wide, {0, 0}, {0, 0}},           // left bar, top bar
      {wide, {319, 500}, {0, 220}},     // one pixel into the left bar
      {wide, {1600, 1020}, {639, 479}}, // first pixel of the right and bottom bars
      {wide, {1919, 30}, {639, 0}},
      {wide, {-50, 2000}, {0, 479}},    // outside the window (captured drag)
      {tiny, {299, 199}, {299, 199}},
      {tiny, {-1, -1}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.x << "," << c.window.y);
    EXPECT_EQ(to_screen(c.v, c.window), c.screen);
  }
}

TEST(Viewport, InverseLandsInsideTheBlockAndMapsBack) {
  for (auto [w, h] : {std::pair{640, 480}, {1600, 900}, {1920, 1080}, {800, 1200}, {2000, 1500}}) {
    Viewport v = fit_viewport(w, h);
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    for (Point p : {Point{0, 0}, Point{639, 479}, Point{320, 400}, Point{1, 478}}) {
      Point win = to_window(v, p);
      EXPECT_GE(win.x, v.x + p.x * v.scale);
      EXPECT_LT(win.x, v.x + (p.x + 1) * v.scale);
      EXPECT_LT(win.x, w);
      EXPECT_LT(win.y, h);
      EXPECT_EQ(to_screen(v, win), p);
    }
  }
  Viewport v = fit_viewport(1920, 1440);
  EXPECT_EQ(to_window(v, {320, 400}), (Point{961, 1201}));
  EXPECT_EQ(to_window(v, {700, -5}), to_window(v, {639, 0}));  // out of range clamps
}

}  // namespace
}  // namespace qv::platform
