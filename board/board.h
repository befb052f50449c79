// The four-hole board (lauta: board), key pegs and row arrows.
#pragma once

namespace qv {

// Clears the screen and draws the four-hole board: ten empty rows with their
// key-peg holes, the covered hidden row ("?"), the colour column, the button
// panel and the row arrows at row 0. Leaves triplex size 3.
void lauta();
// The GO!, CLEAR and EXIT buttons and the "TIME:" label, as both boards
// draw them; leaves triplex size 3, centre/centre justification, colour 1.
void draw_buttons();
// Draws key peg number `mones` (0-based, all black ones first) of visible slot
// `rivi` in colour `vari` (0 black, 63 white); `monta` is the holes per row
// (4 or 6). With six holes and `update` non-zero the peg is also counted in
// oikein6[rivi6]. A slot outside 0..9 draws nothing.
void pikkupallo(int mones, int rivi, int monta, int vari, int update);
// Draws both row arrows (nuolet: arrows) of visible slot `rivi` in colour
// `vari`; `XX` moves them outwards (0 four holes, 36 six holes).
void nuolet(int rivi, int vari, int XX);
// Uncovers the hidden row (oikea: the right one; esiin: into view): `rivi`
// holds its four colour codes, 1..8.
void oikea_esiin(const int* rivi);

}  // namespace qv
