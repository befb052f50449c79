// Key pegs, row arrows and the button panel, shared by both boards.
#include "app/state/common.h"
#include "board/board.h"
#include "board/boxes.h"
#include "board/geometry.h"
#include "platform/services/graphics.h"

namespace qv {

// The tally goes by rivi6 and the drawing by rivi, so the count is taken before the row check: a
// six-hole row scrolled out of view is still scored, though no peg is drawn for it.
void pikkupallo(int mones, int rivi, int monta, int vari, int update) {
  int x, y;
  if (monta == 6 && update != 0) {
    if (rivi6 >= 0 && rivi6 < 20) {
      if (vari != 0)
        oikein6[rivi6][1]++;
      else
        oikein6[rivi6][0]++;
    }
  }
  if (rivi > 9 || rivi < 0) return;
  setfillstyle(SOLID_FILL, vari);
  if (monta == 6) {
    // Pegs fill the lower line first, three to a line: mones 4 goes to the upper line at x = 182 +
    // 15 * 1 = 197.
    y = mones > 2 ? key_upper_y(rivi) : key_lower_y(rivi);
    x = 182 + 15 * (mones % 3);
  } else {
    y = mones > 1 ? key_upper_y(rivi) : key_lower_y(rivi);
    x = (mones % 2 == 1) ? 233 : 218;
  }
  floodfill(x, y, 0);
}

void draw_buttons() {
  for (int i = 0; i < 3; ++i) boxi(540, 240 + 60 * i, 630, 280 + 60 * i, 4, 2, 3);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(63);
  outtextxy(10, 10, "TIME:");
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setcolor(5);
  outtextxy(585, 316, "CLEAR");
  outtextxy(585, 376, "EXIT");
  setcolor(1);
  outtextxy(585, 256, "GO!");
}

void nuolet(int rivi, int vari, int XX) {
  if (rivi < 0 || rivi >= 10) return;
  setcolor(vari);
  int y = arrow_y(rivi);
  // XX moves both arrows outwards: 0 puts the tips at x 190 and 450, 36 puts them at 154 and 486.
  int x = 190 - XX;
  line(x - 4, y - 4, x - 20, y - 4);
  line(x - 4, y + 4, x - 20, y + 4);
  line(x, y, x - 8, y - 8);
  line(x, y, x - 8, y + 8);
  x = 450 + XX;
  line(x + 4, y - 4, x + 20, y - 4);
  line(x + 4, y + 4, x + 20, y + 4);
  line(x, y, x + 8, y - 8);
  line(x, y, x + 8, y + 8);
}

}  // namespace qv
