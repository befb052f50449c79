// The palette and the colour tables of the pegs.
#pragma once

#include "app/state/common.h"

namespace qv {

// Colour number of peg colour k + 1 on the four-hole board (k 0..7).
extern const unsigned char varit[8];
// Colour number and fill pattern (1 solid, 9 close dots) of peg colour k + 1
// on the six-hole board (k 0..11).
extern const unsigned char varit6[12];
extern const unsigned char style6[12];

// Loads DAC registers 0..63 from P[0..63] (the palette `pal`).
void VGASetAllPalette(RGB* P);
// Fills `pal`: black, five greys, the peg colours, dark and bright red, white.
void fill_palette();

}  // namespace qv
