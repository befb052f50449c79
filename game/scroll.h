// The six-hole game's window of ten visible rows over twenty.
#pragma once

#include "app/common.h"

namespace qv {

void scroll_ylos(int& rivi, int rivi6, int& alin, int (*balls)[6], unsigned char (*snadit)[2],
                 int hiiripiiloon);
void scroll_alas(int& rivi, int& alin, int (*balls)[6], unsigned char (*snadit)[2]);
void check_nuolet(int alin, int rivi6);
void clear_snadit();

}  // namespace qv
