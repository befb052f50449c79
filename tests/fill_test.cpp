// The fills against a plain pixel-by-pixel model: random screens of blobs
// and noise, every fill style, seeds anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::kHeight;
using platform::kWidth;
using platform::machine;
using Screen = std::vector<std::uint8_t>;

// Expected colour at one pixel. A pattern other than EMPTY_FILL and INTERLEAVE_FILL, such as the 5
// used below, counts as solid, and colours keep their low four bits: 18 becomes 2.
std::uint8_t styled(int pattern, int colour, int x, int y) {
  if (pattern == EMPTY_FILL) return 0;
  if (pattern == INTERLEAVE_FILL) {
    // The leftmost column of each group of eight takes the highest bit. 0xCC is 11001100, so even
    // rows colour columns 0, 1, 4 and 5; 0x33 makes odd rows colour 2, 3, 6 and 7.
    const int bits = (y & 1) ? 0x33 : 0xCC;
    return ((bits >> (7 - (x & 7))) & 1) ? static_cast<std::uint8_t>(colour & 15) : 0;
  }
  return static_cast<std::uint8_t>(colour & 15);
}

// The region of 4-connected pixels not of the border colour, found first and
// then written in the fill style.
void model_fill(Screen& s, int x, int y, int border, int pattern, int colour) {
  const auto b = static_cast<std::uint8_t>(border & 15);
  // A seed off the screen or on the border colour changes nothing.
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || s[y * kWidth + x] == b) return;
  std::vector<bool> in(s.size(), false);
  std::vector<int> todo{y * kWidth + x};
  // Pixels are marked when pushed, so none enters the stack twice. The screen stays untouched
  // during the search, because a fill colour equal to the border would otherwise alter the region
  // while it is being found.
  in[todo[0]] = true;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int cx = i % kWidth, cy = i / kWidth;
    const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
    for (const auto& n : next) {
      // Without this test a step right from the last column would give the index of the first
      // pixel in the next row.
      if (n[0] < 0 || n[1] < 0 || n[0] >= kWidth || n[1] >= kHeight) continue;
      const int j = n[1] * kWidth + n[0];
      if (in[j] || s[j] == b) continue;
      in[j] = true;
      todo.push_back(j);
    }
  }
  for (int i = 0; i < kWidth * kHeight; ++i)
    if (in[i]) s[i] = styled(pattern, colour, i % kWidth, i / kWidth);
}

void random_screen(std::mt19937& rng) {
  auto& p = machine().pixels;
  const int kind = static_cast<int>(rng() % 3);
  for (auto& v : p) v = kind == 0 ? static_cast<std::uint8_t>(rng() % 3) : 0;
  // Rectangles and lines of a few colours: rooms, walls and gaps.
  for (int k = static_cast<int>(rng() % 60); k > 0; --k) {
    const int x = static_cast<int>(rng() % kWidth), y = static_cast<int>(rng() % kHeight);
    const int w = static_cast<int>(rng() % 200), h = static_cast<int>(rng() % 150);
    const auto c = static_cast<std::uint8_t>(rng() % 4);
    const bool frame = rng() % 2;
    for (int yy = y; yy < std::min(y + h, kHeight); ++yy)
      for (int xx = x; xx < std::min(x + w, kWidth); ++xx)
        if (!frame || yy == y || xx == x || yy == y + h - 1 || xx == x + w - 1) p[yy * kWidth + xx] = c;
  }
}

TEST(Fills, FloodFillAndBarMatchThePixelModel) {
  test::Screen screen;
  // The fixed seed repeats the same 150 screens on each run.
  std::mt19937 rng(11);
  const int patterns[] = {SOLID_FILL, EMPTY_FILL, INTERLEAVE_FILL, 5};
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    random_screen(rng);
    const int pattern = patterns[rng() % 4], colour = static_cast<int>(rng() % 20);
    // Adding 16 leaves the low four bits alone, so border 19 must stop the fill just as 3 does.
    const int border = static_cast<int>(rng() % 4) + (rng() % 2 ? 16 : 0);
    setfillstyle(pattern, colour);
    Screen want(machine().pixels.begin(), machine().pixels.end());
    if (trial % 3 == 0) {
      // Corners run from -30 to 669 and from -30 to 509, in either order. The model sorts and
      // clips them and includes both end rows and columns.
      const int x1 = static_cast<int>(rng() % 700) - 30, y1 = static_cast<int>(rng() % 540) - 30;
      const int x2 = static_cast<int>(rng() % 700) - 30, y2 = static_cast<int>(rng() % 540) - 30;
      for (int y = std::max(std::min(y1, y2), 0); y <= std::min(std::max(y1, y2), kHeight - 1); ++y)
        for (int x = std::max(std::min(x1, x2), 0); x <= std::min(std::max(x1, x2), kWidth - 1); ++x)
          want[y * kWidth + x] = styled(pattern, colour, x, y);
      bar(x1, y1, x2, y2);
    } else {
      const int x = static_cast<int>(rng() % kWidth), y = static_cast<int>(rng() % kHeight);
      model_fill(want, x, y, border, pattern, colour);
      floodfill(x, y, border);
    }
    Screen got(machine().pixels.begin(), machine().pixels.end());
    ASSERT_EQ(got, want);
  }
}

}  // namespace
}  // namespace qv
