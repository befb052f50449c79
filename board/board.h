// The four-hole board, key pegs and row arrows.
#pragma once

namespace qv {

void lauta();
void pikkupallo(int mones, int rivi, int monta, int vari, int update);
void nuolet(int rivi, int vari, int XX);
void oikea_esiin(const int* rivi);

}  // namespace qv
