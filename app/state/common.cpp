/*
 * Defines the program's shared variables, which all start as zero, and sets them back to that.
 */
#include "app/state/common.h"

#include <cstring>

#include "menu/highs.h"
#include "platform/services/input.h"

namespace qv {

char ch = 0;
boolean vasen = FALSE, oikea = FALSE;
int piilossa = 0;
long start = 0, aika = 0, aika2 = 0;
int rivi6 = 0;
unsigned char oikein6[20][2];
HIGHTYPE HIGH[2][10];
int level = 0;
RGB pal[64];

void clear_buffer() {
  while (kbhit()) getch();
}

// A variable added above needs a line here too, or its value carries over into the next run.
void reset_program_state() {
  ch = 0;
  vasen = oikea = FALSE;
  piilossa = 0;
  start = aika = aika2 = 0;
  rivi6 = 0;
  std::memset(oikein6, 0, sizeof oikein6);
  std::memset(HIGH, 0, sizeof HIGH);
  forget_stored_results();
  level = 0;
  std::memset(pal, 0, sizeof pal);
}

}  // namespace qv
