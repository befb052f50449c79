// The six-hole game's window of ten visible rows over twenty. `alin` is the
// lowest row shown (0..10), `rivi` the current guess's visible slot, `balls`
// the pegs of all twenty rows and `snadit` ("little ones") their key-peg counts.
#pragma once

#include "app/state/common.h"

namespace qv {

// Scrolls the window up one row (ylos: up) unless it shows the current row
// `rivi6` at the bottom or has reached row 10, and redraws the rows; with
// `hiiripiiloon` ("mouse hidden") non-zero it hides the pointer and moves the
// row arrows down a slot, so `rivi` follows.
void scroll_ylos(int& rivi, int rivi6, int& alin, int (*balls)[6], unsigned char (*snadit)[2],
                 int hiiripiiloon);
// Scrolls the window down one row (alas: down) unless it shows row 0, moving
// the row arrows up a slot; hides the pointer.
void scroll_alas(int& rivi, int& alin, int (*balls)[6], unsigned char (*snadit)[2]);
// Redraws both scroll arrows (check the arrows) light where the window can
// move that way, dark where it cannot, and shows the pointer.
void check_nuolet(int alin, int rivi6);
// Empties all key-peg holes of the board (snadit: the key pegs).
void clear_snadit();

}  // namespace qv
