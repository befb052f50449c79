/*
 * Paints the six-hole board over a cleared screen and later opens its hidden row. Holes and pegs
 * take their places from the shared geometry functions, so the revealed pegs line up with the
 * columns of holes below. Each peg is an outline, a flood fill bounded by it, then its mark. The
 * reveal repaints just the cover's rectangle and relies on lauta6() for the rest.
 */
#include "board/board6.h"

#include "app/state/palette.h"
#include "board/board.h"
#include "board/boxes.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "platform/services/graphics.h"

namespace qv {

void lauta6() {
  clearviewport();
  setfillstyle(SOLID_FILL, 62);
  bar(164, 10, 476, 470);

  setfillstyle(SOLID_FILL, 0);
  setcolor(0);
  for (int s = 9; s >= 0; --s) {
    for (int j = 0; j < 6; ++j) {
      circle(hole6_x(j), slot_y(s), 15);
      floodfill(hole6_x(j), slot_y(s), 0);
    }
    // Three columns by two rows give six key holes per slot, left as outlines.
    for (int x = 182; x <= 212; x += 15) {
      circle(x, key_upper_y(s), 5);
      circle(x, key_lower_y(s), 5);
    }
  }

  boxi(229, 14, 463, 52, 0, 1, 2);
  setcolor(1);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(347, 43, "?");

  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 6; ++b) {
      // Index 7 (a 1, b 1) lands at x 68, y 199.
      int x = colour6_x(6 * a + b), y = colour6_y(6 * a + b);
      setcolor(1);
      circle(x, y, 15);
      setfillstyle(style6[6 * a + b], varit6[6 * a + b]);
      floodfill(x, y, 1);
      peg_mark(x, y, 15, varit6[6 * a + b], style6[6 * a + b]);
    }

  draw_buttons();

  nuolet(0, 63, 36);

  boxi(574, 47, 596, 73, 4, 2, 3);
  boxi(574, 87, 596, 113, 4, 2, 3);
  nuoli_ylos(1);
  nuoli_alas(1);
}

void nuoli_ylos(int vari) {
  setcolor(vari);
  line(585, 50, 593, 58);
  line(585, 50, 577, 58);
  line(581, 54, 581, 70);
  line(589, 54, 589, 70);
}

void nuoli_alas(int vari) {
  setcolor(vari);
  line(585, 110, 593, 102);
  line(585, 110, 577, 102);
  line(581, 106, 581, 90);
  line(589, 106, 589, 90);
}

void oikea_esiin6(const int* rivi) {
  setfillstyle(SOLID_FILL, 62);
  bar(229, 14, 463, 52);
  setcolor(0);
  for (int i = 0; i < 6; ++i) {
    circle(hole6_x(i), 33, 15);
    // Codes start at 1, so code 12 reads entry 11; code 0 would index before the tables.
    setfillstyle(style6[rivi[i] - 1], varit6[rivi[i] - 1]);
    floodfill(hole6_x(i), 33, 0);
    peg_mark(hole6_x(i), 33, 15, varit6[rivi[i] - 1], style6[rivi[i] - 1]);
  }
}

}  // namespace qv
