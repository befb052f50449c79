// Program frame: start-up, main loop and shutdown; the palette.
#pragma once

namespace qv {

struct RGB {
  unsigned char red, green, blue;
};

extern RGB pal[64];
extern const unsigned char varit[8];
extern const unsigned char varit6[12];
extern const unsigned char style6[12];

// Loads DAC registers 0..63 from P[0..63].
void VGASetAllPalette(RGB* P);
void fill_palette();

void init_all();
void close_all();
void clear_buffer();

// The program itself: start-up, the menu loop, shutdown; returns the exit code.
int program_main();

}  // namespace qv
