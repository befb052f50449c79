// The six-hole game. Its loop is the four-hole game's (game.cpp) with its own
// geometry, two colour columns, the scroll arrows and a window of ten rows
// over twenty; the two stay separate routines, as the game has them, and
// share only the pieces in play.h.
#include "game/game6.h"

#include "app/state/common.h"
#include "app/state/palette.h"
#include "board/board.h"
#include "board/board6.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "game/clock.h"
#include "game/play.h"
#include "game/rules.h"
#include "game/scroll.h"
#include "hiiri/hiiri.h"
#include "menu/highs.h"
#include "platform/services/graphics.h"

namespace qv {

namespace {

constexpr int kNoColour = 23;  // y3 while no colour is held

// Button under (x, y): 1 GO!, 2 CLEAR, 3 EXIT, 4 up arrow, 5 down arrow, 0 none.
int button_at(int x, int y) {
  if (int painike = panel_button_at(x, y)) return painike;
  if (tutki_aluexy(574, 47, 596, 73, x, y)) return 4;
  if (tutki_aluexy(574, 87, 596, 113, x, y)) return 5;
  return 0;
}

// Keyboard play: the two colour columns, the holes of the current row while
// it is in view, and the scroll arrows (Page Up, Page Down) above the
// buttons; a held peg's picture centred on the place.
void declare_places(int rivi, const int* row) {
  Place places[12 + 6 + 5];
  int n = 0;
  for (int i = 0; i < 12; ++i)
    places[n++] = {colour6_x(i), colour6_y(i), i / 6, PlaceKind::Colour, i + 1};
  if (rivi < 10)
    for (int j = 0; j < 6; ++j)
      places[n++] = {hole6_x(j), slot_y(rivi), 2 + j, PlaceKind::Hole, 0, row[j] == 0};
  places[n++] = {585, 60, 8, PlaceKind::Button, kShortcutPageUp};
  places[n++] = {585, 100, 8, PlaceKind::Button, kShortcutPageDown};
  n = panel_places(places, n, 8);
  key_places(places, n, -15, -15);
}

// The end of a game, the hidden row uncovered: the message and the pause,
// which takes its keys as keys.
void game_over(const char* message) {
  no_key_places();
  setcolor(63);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(485, 125, message);
  outtextxy(485, 155, "PRESS ANY");
  outtextxy(525, 185, "KEY");
  hiiri_esiin();
  wait();
  hiiri_piiloon(TRUE);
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
      declare_places(rivi, pallot[rivi6]);
      check_time();
      y3 = kNoColour;
      nappulat(vasen, oikea);
      paikka(x, y);

      if (vasen == TRUE)
        for (int i = 0; i < 2 && y3 == kNoColour; ++i)
          for (int j = 0; j < 6; ++j)
            if (etaisyys(static_cast<float>(colour6_x(6 * i + j)),
                         static_cast<float>(colour6_y(6 * i + j)), static_cast<float>(x),
                         static_cast<float>(y)) < 15.2) {
              y3 = 6 * i + j;
              break;
            }

      if (vasen == TRUE && y3 != kNoColour) {
        int left = colour6_x(y3) - 15, top = colour6_y(y3) - 15;
        int right = colour6_x(y3) + 15, bottom = colour6_y(y3) + 15;
        pallo.reset(image_alloc(imagesize(left, top, right, bottom)));
        if (pallo) {
          hiiri_piiloon(TRUE);
          getimage(left, top, right, bottom, pallo.get());
        } else {
          y3 = kNoColour;  // no memory for the picture: the pick-up is ignored
        }
      }

      painike = 0;
      if (vasen == TRUE && y3 == kNoColour) painike = button_at(x, y);

      if (painike != 0) {
        setcolor(1);
        hiiri_piiloon(TRUE);
        if (painike == 4)
          nuoli_ylos(1);
        else if (painike == 5)
          nuoli_alas(1);
        else
          panel_caption(painike);
        hiiri_esiin();

        do {
          nappulat(vasen, oikea);
          check_time();
        } while (vasen == TRUE);

        vasen_irti(x, y);
        painike2 = button_at(x, y);

        hiiri_piiloon(TRUE);
        setcolor(5);
        switch (painike) {
          case 1:
            setcolor(go == 0 || painike2 == 1 ? 1 : 5);
            panel_caption(1);
            break;
          case 2:
          case 3:
            panel_caption(painike);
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
            game_over("F**K YOU!");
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
            game_over("YOU FAILED!");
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
            if (rivi < 10) floodfill(hole6_x(i), slot_y(rivi), 62);
            pallot[rivi6][i] = 0;
          }
          if (go == 1) {
            setcolor(1);
            panel_caption(1);
            go = 0;
          }
          hiiri_esiin();
          break;
        case 3:
          hiiri_piiloon(TRUE);
          no_key_places();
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
    } while (y3 == kNoColour);

    drag_image(pallo.get(), colour6_x(y3) - 15, colour6_y(y3) - 15, colour6_x(y3) + 15, colour6_y(y3) + 15, x1,
               y1);
    pallo.reset();

    if (rivi < 10) {
      int h = -1;
      for (int i = 0; i < 6; ++i)
        if (etaisyys(static_cast<float>(x1 + 15), static_cast<float>(y1 + 15),
                     static_cast<float>(hole6_x(i)), static_cast<float>(slot_y(rivi))) < 17.0f) {
          h = i;
          break;
        }
      if (h >= 0) {
        setfillstyle(style6[y3], varit6[y3]);
        floodfill(hole6_x(h), slot_y(rivi), 62);
        peg_mark(hole6_x(h), slot_y(rivi), 15, varit6[y3], style6[y3]);
        pallot[rivi6][h] = y3 + 1;
        if (go == 0) {
          bool full = true;
          for (int v : pallot[rivi6]) full = full && v != 0;
          if (full) {
            setcolor(5);
            panel_caption(1);
            go = 1;
          }
        }
      }
    }
  }
}

}  // namespace qv
