#include "game/game6.h"

#include "app/common.h"
#include "app/frame.h"
#include "board/board.h"
#include "board/board6.h"
#include "game/clock.h"
#include "game/rules.h"
#include "game/scroll.h"
#include "hiiri/hiiri.h"
#include "menu/highs.h"
#include "platform/graphics.h"

namespace qv {

namespace {

constexpr int kEiVaria = 23;  // no colour picked up

// Button under (x, y): 1 GO!, 2 CLEAR, 3 EXIT, 4 up arrow, 5 down arrow, 0 none.
int painike_kohdassa(int x, int y) {
  for (int i = 0; i < 3; ++i)
    if (tutki_aluexy(540, 240 + 60 * i, 630, 280 + 60 * i, x, y)) return i + 1;
  if (tutki_aluexy(574, 47, 596, 73, x, y)) return 4;
  if (tutki_aluexy(574, 87, 596, 113, x, y)) return 5;
  return 0;
}

void painikkeen_teksti(int painike) {
  switch (painike) {
    case 1: outtextxy(585, 256, "GO!"); break;
    case 2: outtextxy(585, 316, "CLEAR"); break;
    case 3: outtextxy(585, 376, "EXIT"); break;
  }
}

int reika_x(int i) { return 249 + 39 * i; }
int reika_y(int rivi) { return 35 + 41 * (10 - rivi); }

void lopputeksti(const char* ensimmainen) {
  setcolor(63);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(485, 125, ensimmainen);
  outtextxy(485, 155, "PRESS ANY");
  outtextxy(525, 185, "KEY");
}

// Moves the picture with the pointer until the left button is up; returns
// the last position read.
void raahaa(const void* pallo, int& x1, int& y1) {
  int x2, y2;
  paikka(x1, y1);
  putimage(x1, y1, pallo, XOR_PUT);
  do {
    x2 = x1;
    y2 = y1;
    paikka(x1, y1);
    nappulat(vasen, oikea);
    if (x1 != x2 || y1 != y2) {
      putimage(x2, y2, pallo, XOR_PUT);
      putimage(x1, y1, pallo, XOR_PUT);
    }
    check_time();
  } while (vasen == TRUE);
  putimage(x1, y1, pallo, XOR_PUT);
}

}  // namespace

void game6() {
  int master[6];
  int pallot[20][6];
  int rivi, alin_rivi, go, painike, painike2, y3;
  int x, y, x1, y1;
  ImageBlock pallo;  // released at the drop, or on the way out of a quit

  lauta6();
  arvo_oikea(master, 6, 12);
  rivi = alin_rivi = rivi6 = painike = 0;
  for (auto& r : pallot)
    for (int& v : r) v = 0;
  for (auto& r : oikein6) r[0] = r[1] = 0;
  go = 0;
  aika2 = aika = 0;
  start_clock();

  for (;;) {
    hiiri_esiin();
    do {
      check_time();
      y3 = kEiVaria;
      nappulat(vasen, oikea);
      paikka(x, y);

      if (vasen == TRUE)
        for (int i = 0; i < 2 && y3 == kEiVaria; ++i)
          for (int j = 0; j < 6; ++j)
            if (etaisyys(28 + 40 * i, 158 + 41 * j, x, y) < 15.2) {
              y3 = 6 * i + j;
              break;
            }

      if (vasen == TRUE && y3 != kEiVaria) {
        int c = y3 / 6, r = y3 % 6;
        int left = 40 * c + 13, top = 41 * r + 143, right = 40 * c + 43, bottom = 41 * r + 173;
        pallo.reset(image_alloc(imagesize(left, top, right, bottom)));
        if (pallo) {
          hiiri_piiloon(TRUE);
          getimage(left, top, right, bottom, pallo.get());
        } else {
          y3 = kEiVaria;  // no memory for the picture: the pick-up is ignored
        }
      }

      painike = 0;
      if (vasen == TRUE && y3 == kEiVaria) painike = painike_kohdassa(x, y);

      if (painike != 0) {
        setcolor(1);
        hiiri_piiloon(TRUE);
        if (painike == 4)
          nuoli_ylos(1);
        else if (painike == 5)
          nuoli_alas(1);
        else
          painikkeen_teksti(painike);
        hiiri_esiin();

        do {
          nappulat(vasen, oikea);
          check_time();
        } while (vasen == TRUE);

        vasen_irti(x, y);
        painike2 = painike_kohdassa(x, y);

        hiiri_piiloon(TRUE);
        setcolor(5);
        switch (painike) {
          case 1:
            setcolor(go == 0 || painike2 == 1 ? 1 : 5);
            painikkeen_teksti(1);
            break;
          case 2:
          case 3:
            painikkeen_teksti(painike);
            break;
          case 4:
            nuoli_ylos(alin_rivi != 10 && alin_rivi < rivi6 ? 5 : 1);
            break;
          case 5:
            nuoli_alas(alin_rivi != 0 ? 5 : 1);
            break;
        }
        hiiri_esiin();
        if (painike2 != painike) painike = 0;
      }

      switch (painike) {
        case 1:
          if (go != 1) break;
          if (tarkista_rivi(master, pallot[rivi6], rivi, 6) == 1) {
            oikea_esiin6(master);
            nuolet(rivi, 0, 36);
            lopputeksti("F**K YOU!");
            hiiri_esiin();
            wait();
            hiiri_piiloon(TRUE);
            check_high(HIGH[1], aika, rivi6);
            return;
          }
          nuolet(rivi, 0, 36);
          if (rivi == 9) {
            scroll_ylos(rivi, rivi6, alin_rivi, pallot, oikein6, 0);
            --rivi;
          }
          ++rivi6;
          if (rivi6 == 20) {
            oikea_esiin6(master);
            lopputeksti("YOU FAILED!");
            hiiri_esiin();
            wait();
            hiiri_piiloon(TRUE);
            return;
          }
          ++rivi;
          nuolet(rivi, 63, 36);
          check_nuolet(alin_rivi, rivi6);
          go = 0;
          painike = 0;
          break;
        case 2:
          hiiri_piiloon(TRUE);
          setfillstyle(SOLID_FILL, 0);
          for (int i = 0; i < 6; ++i) {
            if (rivi < 10) floodfill(reika_x(i), reika_y(rivi), 62);
            pallot[rivi6][i] = 0;
          }
          if (go == 1) {
            setcolor(1);
            painikkeen_teksti(1);
            go = 0;
          }
          hiiri_esiin();
          break;
        case 3:
          hiiri_piiloon(TRUE);
          return;
        case 4:
          scroll_ylos(rivi, rivi6, alin_rivi, pallot, oikein6, 1);
          check_nuolet(alin_rivi, rivi6);
          break;
        case 5:
          scroll_alas(rivi, alin_rivi, pallot, oikein6);
          check_nuolet(alin_rivi, rivi6);
          break;
      }
    } while (y3 == kEiVaria);

    raahaa(pallo.get(), x1, y1);
    pallo.reset();

    if (rivi < 10) {
      int h = -1;
      for (int i = 0; i < 6; ++i)
        if (etaisyys(x1 + 15, y1 + 15, reika_x(i), reika_y(rivi)) < 17.0f) {
          h = i;
          break;
        }
      if (h >= 0) {
        setfillstyle(style6[y3], varit6[y3]);
        floodfill(reika_x(h), reika_y(rivi), 62);
        pallot[rivi6][h] = y3 + 1;
        if (go == 0) {
          bool taynna = true;
          for (int v : pallot[rivi6]) taynna = taynna && v != 0;
          if (taynna) {
            setcolor(5);
            painikkeen_teksti(1);
            go = 1;
          }
        }
      }
    }
  }
}

}  // namespace qv
