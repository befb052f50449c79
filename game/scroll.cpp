// Stand-in: the shared six-hole counters.
#include "game/scroll.h"

namespace qv {

int rivi6 = 0;
unsigned char oikein6[20][2];

}  // namespace qv
