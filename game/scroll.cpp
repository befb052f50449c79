// The six-hole game's window of ten visible rows over twenty.
#include "game/scroll.h"

#include "app/state/common.h"
#include "app/state/palette.h"
#include "board/board.h"
#include "board/board6.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "game/clock.h"
#include "hiiri/hiiri.h"
#include "platform/services/graphics.h"

namespace qv {

namespace {

constexpr int kKeyX[3] = {182, 197, 212};

// Pegs and key pegs of the ten rows from `alin` on, from the game's data.
void draw_window(int alin, int (*balls)[6], unsigned char (*snadit)[2]) {
  // The loops below draw only the key pegs a row has, so those of the previous window must go
  // first.
  clear_snadit();
  for (int y = 0; y < 10; ++y) {
    check_time();
    const int rivi = alin + y;
    for (int x = 0; x < 6; ++x) {
      int v = balls[rivi][x];
      if (v == 0)
        setfillstyle(SOLID_FILL, 0);
      else
        setfillstyle(style6[v - 1], varit6[v - 1]);
      // The fill runs out to the surrounding colour 62, so it also wipes the peg drawn there
      // before; code 0 leaves the hole in colour 0.
      floodfill(hole6_x(x), slot_y(y), 62);
      if (v != 0) peg_mark(hole6_x(x), slot_y(y), 15, varit6[v - 1], style6[v - 1]);
    }
    // `n` runs on through both loops: counts of 2 and 1 take positions 0 and 1, then 2.
    int n = 0;
    for (int k = 0; k < snadit[rivi][0]; ++k) pikkupallo(n++, y, 6, 0, 0);
    for (int k = 0; k < snadit[rivi][1]; ++k) pikkupallo(n++, y, 6, 63, 0);
  }
}

}  // namespace

// The parameters keep the routines' own names, which are those of the
// globals passed in.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void scroll_ylos(int& rivi, int rivi6, int& alin, int (*balls)[6], unsigned char (*snadit)[2],
                 int hiiripiiloon) {
  // Comes before the limit test, so the pointer is hidden even when nothing scrolls; check_nuolet
  // shows it again.
  if (hiiripiiloon) hiiri_piiloon(TRUE);
  if (alin == rivi6 || alin == 10) return;
  if (hiiripiiloon) {
    // Colour 0 wipes the arrows at the old slot before they are drawn at the new one. When `alin`
    // goes from 5 to 6, row 12 moves from slot 7 to slot 6.
    nuolet(rivi, 0, 36);
    --rivi;
    nuolet(rivi, 63, 36);
  }
  ++alin;
  draw_window(alin, balls, snadit);
}

void scroll_alas(int& rivi, int& alin, int (*balls)[6], unsigned char (*snadit)[2]) {
  hiiri_piiloon(TRUE);
  if (alin == 0) return;
  nuolet(rivi, 0, 36);
  ++rivi;
  nuolet(rivi, 63, 36);
  --alin;
  draw_window(alin, balls, snadit);
}

// The tests repeat the stops in scroll_ylos and scroll_alas and must change with them.
void check_nuolet(int alin, int rivi6) {
  nuoli_ylos(alin == rivi6 || alin == 10 ? 1 : 5);
  nuoli_alas(alin == 0 ? 1 : 5);
  hiiri_esiin();
}
#pragma GCC diagnostic pop

void clear_snadit() {
  setfillstyle(SOLID_FILL, 62);
  for (int s = 9; s >= 0; --s)
    for (int x : kKeyX) {
      // Filling with the border colour itself swallows peg and ring alike, so the second pass has
      // to draw the rings again.
      floodfill(x, key_upper_y(s), 62);
      floodfill(x, key_lower_y(s), 62);
    }
  setcolor(0);
  for (int s = 9; s >= 0; --s)
    for (int x : kKeyX) {
      circle(x, key_upper_y(s), 5);
      circle(x, key_lower_y(s), 5);
    }
}

}  // namespace qv
