#include "game/game.h"

#include "app/state/common.h"
#include "app/state/palette.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/marks.h"
#include "game/clock.h"
#include "game/play.h"
#include "game/rules.h"
#include "hiiri/hiiri.h"
#include "menu/highs.h"
#include "platform/services/graphics.h"

namespace qv {

namespace {

constexpr int kNoColour = 20;  // y3 while no colour is held

void caption(int painike, int color) {
  setcolor(color);
  panel_caption(painike);
}

// Keyboard play: the colour column, the holes of the current row and the
// buttons, a column each; a held peg's picture centred on the place.
void declare_places(int rivi, const int* row) {
  Place places[8 + 4 + 3];
  int n = 0;
  for (int i = 0; i < 8; ++i) places[n++] = {28, colour_y(i), 0, PlaceKind::Colour, i + 1};
  for (int j = 0; j < 4; ++j)
    places[n++] = {hole_x(j), slot_y(rivi), 1 + j, PlaceKind::Hole, 0, row[j] == 0};
  n = panel_places(places, n, 5);
  key_places(places, n, -18, -18);
}

// The end of a game, the hidden row uncovered: the message and the pause,
// which takes its keys as keys.
void game_over(const char* message) {
  no_key_places();
  setcolor(63);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(450, 20, message);
  outtextxy(450, 50, "PRESS ANY KEY");
  hiiri_esiin();
  wait();
  hiiri_piiloon(TRUE);
}

}  // namespace

void game() {
  int master[4];
  int pallot[10][4];
  int rivi, go, y3, painike, painike2;
  int x, y, x1, y1;
  ImageBlock pallo;  // released at the drop, or on the way out of a quit

  lauta();
  arvo_oikea(master, 4, 8);
  rivi = 0;
  painike = 0;
  for (auto& row : pallot)
    for (int& p : row) p = 0;
  go = 0;
  aika = aika2 = 0;
  start_clock();

  for (;;) {
    hiiri_esiin();
    do {
      declare_places(rivi, pallot[rivi]);
      check_time();
      y3 = kNoColour;
      nappulat(vasen, oikea);
      paikka(x, y);
      if (vasen == TRUE) {
        for (int i = 0; i < 8; ++i)
          if (etaisyys(28.0f, static_cast<float>(colour_y(i)), static_cast<float>(x),
                       static_cast<float>(y)) < 18.2) {
            y3 = i;
            break;
          }
      }
      if (vasen == TRUE && y3 != kNoColour) {
        const int top = colour_y(y3) - 18, bottom = colour_y(y3) + 18;
        unsigned size = imagesize(10, top, 46, bottom);
        pallo.reset(image_alloc(size));
        if (pallo) {
          hiiri_piiloon(TRUE);
          getimage(10, top, 46, bottom, pallo.get());
        } else {
          // No memory for the image: the pick-up is ignored and the pointer
          // stays as it was.
          y3 = kNoColour;
        }
      }

      painike = 0;
      if (vasen == TRUE && y3 == kNoColour) painike = panel_button_at(x, y);

      if (painike != 0) {
        hiiri_piiloon(TRUE);
        caption(painike, 1);
        hiiri_esiin();
        do {
          nappulat(vasen, oikea);
          check_time();
        } while (vasen == TRUE);
        vasen_irti(x, y);
        painike2 = panel_button_at(x, y);
        hiiri_piiloon(TRUE);
        if (painike == 1)
          caption(painike, (go == 1 && painike2 != painike) ? 5 : 1);
        else
          caption(painike, 5);
        hiiri_esiin();
        if (painike != painike2) painike = 0;
      }

      switch (painike) {
        case 1:
          if (go != 1) break;
          if (tarkista_rivi(master, pallot[rivi], rivi, 4) == 1) {
            oikea_esiin(master);
            nuolet(rivi, 0, 0);
            game_over("F**K YOU!");
            check_high(HIGH[0], aika, rivi);
            return;
          }
          nuolet(rivi, 0, 0);
          ++rivi;
          if (rivi == 10) {
            oikea_esiin(master);
            game_over("YOU FAILED!");
            return;
          }
          nuolet(rivi, 63, 0);
          go = 0;
          painike = 0;
          hiiri_esiin();
          break;
        case 2:
          hiiri_piiloon(TRUE);
          setfillstyle(SOLID_FILL, 0);
          for (int i = 0; i < 4; ++i) {
            floodfill(hole_x(i), slot_y(rivi), 62);
            pallot[rivi][i] = 0;
          }
          if (go == 1) {
            caption(1, 1);
            go = 0;
          }
          hiiri_esiin();
          break;
        case 3:
          hiiri_piiloon(TRUE);
          no_key_places();
          return;
        default:
          break;
      }
    } while (y3 == kNoColour);

    // Drag: the image's top-left corner follows the pointer.
    drag_image(pallo.get(), 10, colour_y(y3) - 18, 46, colour_y(y3) + 18, x1, y1);
    pallo.reset();

    // Drop: only the holes of the current row take a peg.
    for (int j = 0; j < 4; ++j) {
      if (etaisyys(static_cast<float>(x1 + 18), static_cast<float>(y1 + 18),
                   static_cast<float>(hole_x(j)), static_cast<float>(slot_y(rivi))) < 20.0f) {
        setfillstyle(SOLID_FILL, varit[y3]);
        floodfill(hole_x(j), slot_y(rivi), 62);
        peg_mark(hole_x(j), slot_y(rivi), 18, varit[y3], SOLID_FILL);
        pallot[rivi][j] = y3 + 1;
        if (go == 0 && pallot[rivi][0] != 0 && pallot[rivi][1] != 0 && pallot[rivi][2] != 0 &&
            pallot[rivi][3] != 0) {
          caption(1, 5);
          go = 1;
        }
        break;
      }
    }
  }
}

}  // namespace qv
