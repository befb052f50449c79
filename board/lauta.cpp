// The four-hole board and the reveal of its hidden row.
#include "app/frame.h"
#include "board/board.h"
#include "board/boxes.h"
#include "platform/graphics.h"

namespace qv {

void lauta() {
  clearviewport();
  setfillstyle(SOLID_FILL, 62);
  bar(200, 10, 440, 470);
  setfillstyle(SOLID_FILL, 0);
  setcolor(0);
  for (int y = 1; y <= 10; ++y) {
    for (int x = 0; x < 4; ++x) {
      circle(270 + 45 * x, 35 + 41 * y, 18);
      floodfill(270 + 45 * x, 35 + 41 * y, 0);
    }
    circle(218, 28 + 41 * y, 5);
    circle(218, 42 + 41 * y, 5);
    circle(233, 28 + 41 * y, 5);
    circle(233, 42 + 41 * y, 5);
  }
  boxi(245, 14, 430, 52, 0, 1, 2);
  // Justification is the caller's: centre, bottom.
  setcolor(1);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(338, 43, "?");
  for (int i = 0; i < 8; ++i) {
    setcolor(1);
    circle(28, 117 + 41 * i, 18);
    setfillstyle(SOLID_FILL, varit[i]);
    floodfill(28, 117 + 41 * i, 1);
  }
  painikkeet();
  nuolet(0, 63, 0);
}

void oikea_esiin(const int* rivi) {
  setfillstyle(SOLID_FILL, 62);
  bar(245, 14, 430, 52);
  setcolor(0);
  for (int i = 0; i < 4; ++i) {
    circle(270 + 45 * i, 33, 18);
    setfillstyle(SOLID_FILL, varit[rivi[i] - 1]);
    floodfill(270 + 45 * i, 33, 0);
  }
}

}  // namespace qv
