// Stroked letters start at whole pixels: in a line of one letter repeated,
// every copy is the same picture, and the lines look as the golden picture
// tests/golden_letters.txt keeps them (QV_UPDATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::kWidth;

struct Line {
  int font, size;
  char letter;
  int count;
  int y;  // baseline, left/bottom justification at x = kLeft
};

constexpr int kLeft = 10;
// A name of twenty W as name entry draws it, the two fonts at other sizes.
const Line kLines[] = {
    {TRIPLEX_FONT, 3, 'W', 20, 40}, {TRIPLEX_FONT, 3, 'O', 16, 64}, {TRIPLEX_FONT, 1, 'M', 16, 78},
    {TRIPLEX_FONT, 2, 'S', 24, 96}, {BOLD_FONT, 5, 'O', 4, 160},
};
// The golden picture's rectangle.
constexpr int kTop = 18, kBottom = 165, kRight = 330;

void set_style(const Line& l) {
  settextstyle(l.font, HORIZ_DIR, l.size);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(63);
}

void draw_lines() {
  for (const Line& l : kLines) {
    set_style(l);
    outtextxy(kLeft, l.y, std::string(static_cast<std::size_t>(l.count), l.letter).c_str());
  }
}

// The screen between two columns and two rows, one character per pixel.
std::string picture(int x1, int y1, int x2, int y2) {
  std::string s;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) s += getpixel(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// The line drawn at once is the letter drawn alone at each copy's start, the
// width of the copies before it: no copy differs from the others.
TEST(Letters, EveryCopyOfALetterIsTheSamePicture) {
  test::ScratchDir dir;
  dir.add_bold_font();
  for (const Line& l : kLines) {
    SCOPED_TRACE(std::string(1, l.letter) + " at size " + std::to_string(l.size));
    test::Screen screen;
    set_style(l);
    ASSERT_EQ(graphresult(), grOk);
    const std::string line(static_cast<std::size_t>(l.count), l.letter);
    outtextxy(kLeft, l.y, line.c_str());
    const platform::Pixels whole = platform::machine().pixels;
    clearviewport();
    for (int k = 0; k < l.count; ++k)
      outtextxy(kLeft + textwidth(line.substr(0, static_cast<std::size_t>(k)).c_str()), l.y, line.substr(0, 1).c_str());
    const std::string copies = picture(0, 0, kWidth - 1, kBottom);
    platform::machine().pixels = whole;
    EXPECT_EQ(picture(0, 0, kWidth - 1, kBottom), copies);
  }
}

TEST(Letters, LinesOfRepeatedLettersMatchTheGoldenPicture) {
  test::ScratchDir dir;
  dir.add_bold_font();
  test::Screen screen;
  draw_lines();
  const std::string got = picture(0, kTop, kRight, kBottom);
  // Nothing outside the rectangle.
  std::string all = picture(0, 0, kWidth - 1, platform::kHeight - 1);
  int total = 0, inside = 0;
  for (char c : all) total += c == '#';
  for (char c : got) inside += c == '#';
  EXPECT_EQ(inside, total) << "letters outside the golden rectangle";
  const std::string path = std::string(QV_SOURCE_DIR) + "/tests/golden_letters.txt";
  if (std::getenv("QV_UPDATE_GOLDEN")) test::write_file(path, got);
  const std::string want = test::read_file(path);
  ASSERT_FALSE(want.empty()) << "missing " << path;
  if (got == want) return;
  int row = 0;
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) row += got[at++] == '\n';
  ADD_FAILURE() << "the picture differs from row " << kTop + row << " on";
}

}  // namespace
}  // namespace qv
