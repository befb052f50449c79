/*
 * Draws the title screen, then polls keyboard and mouse until an item is chosen, and runs the
 * high-score screen or a game from there. An item counts only when the left button is both pressed
 * and released on it. The global `level` picks the description shown and the game started. A
 * change of difficulty loops back to the polling, while the other choices return to the caller, so
 * the screen is drawn afresh on each call.
 */
#include "menu/menu.h"

#include "app/state/common.h"
#include "board/boxes.h"
#include "game/game.h"
#include "game/game6.h"
#include "hiiri/hiiri.h"
#include "menu/nimi.h"
#include "menu/title_seeds.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"

namespace qv {

// highscores also heads table `t` of HIGH with entry `t`, so the order here must match the tables.
const char kuvaus[2][25] = {"4 HOLES - 8 COLORS", "6 HOLES - 12 COLORS"};

namespace {

void draw_background() {
  // Title: bold outline letters, each filled from its seed on the row y = 42.
  setcolor(61);
  settextstyle(BOLD_FONT, HORIZ_DIR, 5);
  moveto(320, 42 - 32);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtext("QUARVELLON");
  setfillstyle(SOLID_FILL, 62);
  // Each fill stops at the outline colour 61, so the seeds must lie inside the letters; changing
  // the title's font, size or position means new seeds.
  for (int x : kTitleSeeds) floodfill(x, kTitleSeedY, 61);

  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  outtextxy(320, 42 + 63, "BY QERLO");

  // Key-peg legend: white peg beside the wrong place, black beside the right.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(50, 450, "THE RIGHT COLOR IN THE WRONG PLACE");
  outtextxy(50, 465, "THE RIGHT COLOR IN THE RIGHT PLACE");
  // Takes fill colour 62, still set from the title.
  bar(20, 445, 36, 476);
  setcolor(0);
  circle(28, 453, 5);
  circle(28, 468, 5);
  setfillstyle(SOLID_FILL, 0);
  floodfill(28, 468, 0);
  setfillstyle(SOLID_FILL, 63);
  floodfill(28, 453, 0);

  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(61);
  outtextxy(50, 200, "DIFFICULTY:");
  setcolor(5);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  outtextxy(320, 200, kuvaus[level]);
}

}  // namespace

int main_menu() {
  char nappi1[] = "VIEW HIGHSCORES";
  char nappi2[] = "START GAME";
  char nappi3[] = "EXIT AND SAVE HIGHSCORES";
  char* napit[3] = {nappi1, nappi2, nappi3};
  const int napin_y[3] = {250, 300, 350};
  int alue[4][4];
  int mika, pois, x, y;
  boolean apu;

  // Keeps the pointer above the key-peg legend; a game sets its own limits before it starts.
  rajat(0, 0, 638, 430);
  clearviewport();
  draw_background();
  for (int i = 0; i < 3; ++i) {
    box(320, napin_y[i], napit[i]);
    setcolor(5);
    // Relies on the font and the centred, bottom-aligned justification that draw_background leaves
    // set.
    outtextxy(320, napin_y[i], napit[i]);
  }
  hiiri_esiin();
  for (int i = 0; i < 3; ++i)
    laske_alue(alue[i][0], alue[i][1], alue[i][2], alue[i][3], 320, napin_y[i], napit[i]);
  alue[3][0] = 45;
  alue[3][1] = 182;
  alue[3][2] = 450;
  alue[3][3] = 203;

  // Draws the text of element m (1..4) in the current colour.
  auto draw_item = [&](int m) {
    settextjustify(CENTER_TEXT, BOTTOM_TEXT);
    if (m >= 1 && m <= 3)
      outtextxy(320, napin_y[m - 1], napit[m - 1]);
    else if (m == 4)
      outtextxy(320, 200, kuvaus[level]);
  };

  // Keyboard play: the difficulty line, then the buttons, one column; the
  // first key stands on START GAME.
  Place places[4] = {{320, 192}};
  for (int i = 0; i < 3; ++i)
    places[i + 1] = {(alue[i][0] + alue[i][2]) / 2, (alue[i][1] + alue[i][3]) / 2};
  // The difficulty line comes first here but last in `alue`, so index 2 is the second button.
  places[2].home = true;

  mika = 0;
  for (;;) {
    clear_buffer();
    do {
      apu = FALSE;
      hiiri_piiloon(TRUE);
      setcolor(5);
      // Restores the item highlighted in the previous round; 0 draws nothing.
      draw_item(mika);
      mika = 0;
      hiiri_esiin();
      key_places(places, 4);

      do {
        // An extended key sends 0 and then a second code; two reads can take both in one pass.
        if (kbhit()) ch = static_cast<char>(getch());
        if (kbhit()) ch = static_cast<char>(getch());
        nappulat(vasen, oikea);
        // Gives where the button went down, not where the pointer is now, so dragging onto an item
        // does not select it.
        vasen_pohjaan(x, y);
        mika = 0;
        if (vasen == TRUE)
          for (int i = 0; i < 4 && mika == 0; ++i)
            if (tutki_aluexy(alue[i][0], alue[i][1], alue[i][2], alue[i][3], x, y)) mika = i + 1;
        if (ch == 27) apu = TRUE;
        if (mika != 0) apu = TRUE;
      } while (apu == FALSE);

      pois = 0;
      if (mika != 0) {
        hiiri_piiloon(TRUE);
        setcolor(1);
        draw_item(mika);
        hiiri_esiin();
        do {
          nappulat(vasen, oikea);
        } while (vasen == TRUE);
        const int* a = alue[mika - 1];
        // Tests the pointer after the release: letting go outside the item leaves `pois` at 0, and
        // the loop starts over.
        if (tutki_alue(a[0], a[1], a[2], a[3])) pois = mika;
      }
      if (ch == 27) pois = 3;
    } while (pois == 0);

    if (pois == 3) pois = 0;
    hiiri_piiloon(TRUE);
    switch (pois) {
      case 1:
        no_key_places();
        highscores();
        break;
      case 2:
        rajat(0, 36, 638, 478);
        no_key_places();
        if (level == 0)
          game();
        else
          game6();
        break;
      case 4:
        level = level == 0 ? 1 : 0;
        setfillstyle(SOLID_FILL, 0);
        // Blanks the old description, whose letters would otherwise show behind the new one.
        bar(185, 184, 445, 202);
        hiiri_esiin();
        break;
      default:
        break;
    }
    if (pois != 4) return pois;
    // Makes the next round draw the new description in the normal colour.
    mika = 4;
  }
}

}  // namespace qv
