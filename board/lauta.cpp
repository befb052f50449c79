// The four-hole board and the reveal of its hidden row.
#include "app/state/palette.h"
#include "board/board.h"
#include "board/boxes.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "platform/services/graphics.h"

namespace qv {

// Later steps paint over earlier ones, so the panel goes down before its holes.
void lauta() {
  clearviewport();
  setfillstyle(SOLID_FILL, 62);
  bar(200, 10, 440, 470);
  setfillstyle(SOLID_FILL, 0);
  setcolor(0);
  for (int s = 9; s >= 0; --s) {
    for (int j = 0; j < 4; ++j) {
      // The outline comes first because floodfill() stops at its colour; slot 9 centres at y 76,
      // slot 0 at y 445.
      circle(hole_x(j), slot_y(s), 18);
      floodfill(hole_x(j), slot_y(s), 0);
    }
    circle(218, key_upper_y(s), 5);
    circle(218, key_lower_y(s), 5);
    circle(233, key_upper_y(s), 5);
    circle(233, key_lower_y(s), 5);
  }
  boxi(245, 14, 430, 52, 0, 1, 2);
  // Justification is the caller's: centre, bottom.
  setcolor(1);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  outtextxy(338, 43, "?");
  for (int i = 0; i < 8; ++i) {
    setcolor(1);
    circle(28, colour_y(i), 18);
    setfillstyle(SOLID_FILL, varit[i]);
    floodfill(28, colour_y(i), 1);
    // The mark follows the fill, which would otherwise paint over it.
    peg_mark(28, colour_y(i), 18, varit[i], SOLID_FILL);
  }
  draw_buttons();
  nuolet(0, 63, 0);
}

// Repaints the cover's place; the circles span y 15..51 and so stay within the cleared 14..52.
void oikea_esiin(const int* rivi) {
  setfillstyle(SOLID_FILL, 62);
  bar(245, 14, 430, 52);
  setcolor(0);
  for (int i = 0; i < 4; ++i) {
    circle(hole_x(i), 33, 18);
    // Code 8 picks varit[7]; code 0 would read before the table.
    setfillstyle(SOLID_FILL, varit[rivi[i] - 1]);
    floodfill(hole_x(i), 33, 0);
    peg_mark(hole_x(i), 33, 18, varit[rivi[i] - 1], SOLID_FILL);
  }
}

}  // namespace qv
