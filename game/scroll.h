// The six-hole game's window of ten visible rows over twenty.
#pragma once

namespace qv {

// Absolute row of the current six-hole guess, and the key-peg counts of each
// row (element 0 black, element 1 white).
extern int rivi6;
extern unsigned char oikein6[20][2];

void scroll_ylos(int& rivi, int rivi6, int& alin, int (*balls)[6], unsigned char (*snadit)[2],
                 int hiiripiiloon);
void scroll_alas(int& rivi, int& alin, int (*balls)[6], unsigned char (*snadit)[2]);
void check_nuolet(int alin, int rivi6);
void clear_snadit();

}  // namespace qv
