// Stand-in tables until the high-score file lands.
#include "menu/highs.h"

namespace qv {

HIGHTYPE HIGH[2][10];

void alusta_highs() {}
void load_highs() {}
void save_highs() {}
void check_high(HIGHTYPE*, long, int) {}

}  // namespace qv
