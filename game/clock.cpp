#include "game/clock.h"

#include <cstdio>

#include "app/state/common.h"
#include "hiiri/hiiri.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"
#include "platform/services/system.h"

namespace qv {

void start_clock() { start = calendar_seconds(); }

long stop_clock() { return calendar_seconds() - start; }

void check_time() {
  char kulunut[6];
  aika = stop_clock();
  if (aika > aika2) {
    aika2 = aika;
    // Five digits fit; beyond 99,999 seconds the shown value stays there.
    // D-clock-max: the clock stops at the most its text has room for.
    long shown = aika < 0 ? 0 : aika > 99999 ? 99999 : aika;
    std::snprintf(kulunut, sizeof kulunut, "%ld", shown);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setfillstyle(SOLID_FILL, 0);
    bar(80, 10, 160, 35);
    setcolor(63);
    outtextxy(80, 10, kulunut);
    clear_buffer();
  }
  settextjustify(CENTER_TEXT, CENTER_TEXT);
}

void wait() {
  clear_buffer();
  do {
    if (kbhit()) break;
    nappulat(vasen, oikea);
  } while (vasen == FALSE && oikea == FALSE);
  do {
    nappulat(vasen, oikea);
  } while (vasen == TRUE || oikea == TRUE);
  clear_buffer();
}

}  // namespace qv
