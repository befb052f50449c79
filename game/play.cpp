/*
 * Handles the three panel buttons and carries a picked-up peg across the screen. Hit test,
 * captions and keyboard places share one 60-pixel step, so they must change together. The drag
 * runs its own loop until the left button is up, and leaves the last position for the caller's
 * drop.
 */
#include "game/play.h"

#include "app/state/common.h"
#include "board/marks.h"
#include "game/clock.h"
#include "hiiri/hiiri.h"
#include "platform/services/graphics.h"

namespace qv {

int panel_button_at(int x, int y) {
  for (int i = 0; i < 3; ++i)
    if (tutki_aluexy(540, 240 + 60 * i, 630, 280 + 60 * i, x, y)) return i + 1;
  return 0;
}

void panel_caption(int painike) {
  static const char* const kCaption[3] = {"GO!", "CLEAR", "EXIT"};
  if (painike >= 1 && painike <= 3) outtextxy(585, 256 + 60 * (painike - 1), kCaption[painike - 1]);
}

int panel_places(Place* places, int at, int column) {
  static const int kKey[3] = {'g', 'c', 0};
  // Left and Right into the column land on GO!, never on EXIT.
  places[at] = {585, 260, column, PlaceKind::Button, kKey[0]};
  places[at].entry = true;
  for (int i = 1; i < 3; ++i) places[at + i] = {585, 260 + 60 * i, column, PlaceKind::Button, kKey[i]};
  return at + 3;
}

void drag_image(void* image, int left, int top, int right, int bottom, int& x, int& y) {
  int x2, y2;
  carry_peg(image, left, top, right, bottom);
  paikka(x, y);
  putimage(x, y, image, XOR_PUT);
  carried_at(x, y);
  do {
    x2 = x;
    y2 = y;
    paikka(x, y);
    nappulat(vasen, oikea);
    // A second exclusive-or put at the old place restores what was under it; a pointer at rest
    // causes no redraw.
    if (x != x2 || y != y2) {
      putimage(x2, y2, image, XOR_PUT);
      putimage(x, y, image, XOR_PUT);
      carried_at(x, y);
    }
    check_time();
  } while (vasen == TRUE);
  putimage(x, y, image, XOR_PUT);
  carry_end();
}

}  // namespace qv
