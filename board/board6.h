// The six-hole board and its scroll arrows.
#pragma once

namespace qv {

// Clears the screen and draws the six-hole board: ten empty rows, the covered
// hidden row, two colour columns, the button panel, the row arrows at slot 0
// and both scroll buttons with dark arrows. Leaves triplex size 3.
void lauta6();
// Draws the up (ylos) or down (alas) scroll arrow in colour `vari` (1 dark: no
// scrolling that way; 5 light: it can scroll).
void nuoli_ylos(int vari);
void nuoli_alas(int vari);
// Uncovers the hidden row: `rivi` holds its six colour codes, 1..12.
void oikea_esiin6(const int* rivi);

}  // namespace qv
