// The four-hole board, key pegs and row arrows.
#pragma once

namespace qv {

void lauta();
// The GO!, CLEAR and EXIT buttons and the "TIME:" label, as both boards
// draw them; leaves triplex size 3, centre/centre justification, colour 1.
void draw_buttons();
void pikkupallo(int mones, int rivi, int monta, int vari, int update);
void nuolet(int rivi, int vari, int XX);
void oikea_esiin(const int* rivi);

}  // namespace qv
