/*
 * Draws bevels line by line and sizes caption boxes from the current font, which must therefore be
 * set first.
 */
#include "board/boxes.h"

#include "platform/services/graphics.h"

namespace qv {

void boxi(int x1, int y1, int x2, int y2, int color0, int color1, int color2) {
  setcolor(color0);
  line(x1, y1, x2, y1);
  line(x1, y1, x1, y2);
  line(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
  line(x1 - 1, y1 - 1, x1 - 1, y2 + 1);
  setcolor(color1);
  line(x2, y1 + 1, x2, y2);
  line(x1 + 1, y2, x2, y2);
  line(x2 + 1, y1, x2 + 1, y2 + 1);
  line(x1, y2 + 1, x2 + 1, y2 + 1);
  setcolor(color2);
  for (int i = y1 + 1; i <= y2 - 1; ++i) line(x1 + 1, i, x2 - 1, i);
}

void laske_alue(int& x1, int& y1, int& x2, int& y2, int x, int y, const char* text) {
  int h = textheight(text) / 2;
  int w = textwidth(text) / 2;
  // A text 60 wide and 20 high at (100, 50) gives 66..134 by 29..57.
  x1 = x - w - 4;
  x2 = x + w + 4;
  y1 = y - h - 11;
  y2 = y + h - 3;
}

void box(int x, int y, const char* text) {
  int x1, y1, x2, y2;
  laske_alue(x1, y1, x2, y2, x, y, text);
  // Growing by one pixel makes boxi's inner fill cover exactly the laske_alue() rectangle.
  boxi(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 3, 1, 2);
}

}  // namespace qv
