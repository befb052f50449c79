// Pieces the two game loops share. The loops themselves stay two, one per
// board, as the game has them.
#pragma once

#include "platform/services/input.h"

namespace qv {

// The GO! (1), CLEAR (2) or EXIT (3) button whose rectangle holds (x, y);
// 0 for none.
int panel_button_at(int x, int y);
// Draws the caption of panel button `painike` (1..3) in the current colour.
// The justification is the caller's (centre/centre, as check_time leaves it).
void panel_caption(int painike);

// Keyboard play: GO!, CLEAR and EXIT as the places of `column`, GO! and
// CLEAR on the keys G and C, GO! where Left and Right enter the column,
// written to `places` from `at`; returns the count after them.
int panel_places(Place* places, int at, int column);

// The drag of a picked-up peg: `image`, taken from the rectangle (left,
// top)-(right, bottom) around the peg, follows the pointer by exclusive-or
// puts, its top-left corner at the pointer, until the left button is up;
// then it is taken off the screen. (x, y) is the last position read. The
// clock keeps running meanwhile, and a switch of the colour-vision aid
// changes the carried peg as it does the board's.
void drag_image(void* image, int left, int top, int right, int bottom, int& x, int& y);

}  // namespace qv
