// hiiri: the mouse module, a thin layer over the mouse driver.
#pragma once

#include "app/common.h"

namespace qv {

int asenna_hiiri();
void poista_hiiri();
void hiiri_esiin();
void hiiri_piiloon(boolean check);
void paikka(int& x, int& y);
void paikka2(int& x, int& y);
int missaX();
int missaY();
int missaX2();
int missaY2();
void nappulat(boolean& vasen, boolean& oikea);
void kursori_pois();
void kursori_esiin(boolean isoko);
void aseta_paikka(int x, int y);
void aseta_paikka2(int x, int y);
void rajat(int x1, int y1, int x2, int y2);
void rajat2(int x1, int y1, int x2, int y2);
void vasen_irti(int& x, int& y);
void oikea_irti(int& x, int& y);
void vasen_pohjaan(int& x, int& y);
void oikea_pohjaan(int& x, int& y);
void muuta_pi(int& x, int& y);
void muuta_ip(int& x, int& y);
void grafiikkakursori(unsigned gseg, unsigned gofs, unsigned x, unsigned y);
void tuplaraja(int nop);
void aseta_ratio(int x, int y);
void resetti();
void aseta_hiiri_sivu(unsigned sivu);
unsigned char hiiri_sivu();
void aseta_CRT_sivu(unsigned char sivu);
unsigned char CRT_sivu();
boolean tutki_alue(int x1, int y1, int x2, int y2);
boolean tutki_alue2(int x1, int y1, int x2, int y2);
boolean tutki_aluexy(int x1, int y1, int x2, int y2, int x, int y);
void iso_hiiri();
void pikku_hiiri();

}  // namespace qv
