/*
 * Holds the peg colour tables and builds the palette that is then sent to the DAC.
 */
#include "app/state/palette.h"
#include "platform/services/graphics.h"

namespace qv {

const unsigned char varit[8] = {63, 1, 61, 60, 59, 58, 57, 56};
const unsigned char varit6[12] = {63, 1, 61, 59, 60, 58, 63, 56, 61, 7, 60, 57};
// Colours 63, 61 and 60 occur twice in varit6; the second of each has pattern 9 here, which keeps
// the pegs distinct.
const unsigned char style6[12] = {1, 1, 1, 1, 1, 1, 9, 1, 9, 1, 9, 1};

void VGASetAllPalette(RGB* P) {
  // BIOS video service 10h/1012h: BX = 0, CX = 64, ES:DX = P.
  static_assert(sizeof(RGB) == 3);
  bios_set_dac_block(0, 64, reinterpret_cast<const unsigned char*>(P));
}

void fill_palette() {
  // Entries 0, 6 and 8 to 55 stay black, and 62 and 61 set just their red below.
  for (auto& e : pal) e.red = e.green = e.blue = 0;
  for (int n = 1; n <= 5; ++n) {
    auto v = static_cast<unsigned char>(10 * n);
    pal[n] = RGB{v, v, v};
  }
  pal[63] = RGB{63, 63, 63};
  pal[62].red = 30;
  pal[61].red = 61;
  pal[60] = RGB{33, 23, 0};
  pal[59] = RGB{5, 10, 60};
  pal[58] = RGB{10, 60, 5};
  pal[57] = RGB{63, 63, 0};
  pal[56] = RGB{63, 27, 0};
  pal[7] = RGB{63, 27, 63};
}

}  // namespace qv
