// The six-hole board and its scroll arrows.
#pragma once

namespace qv {

void lauta6();
void nuoli_ylos(int vari);
void nuoli_alas(int vari);
void oikea_esiin6(const int* rivi);

}  // namespace qv
