// hiiri ("mouse"): the mouse module, a thin layer over the mouse driver.
// Positions are screen pixels; the routines ending in 2 work in text cells
// (column, row from 1, 8 x 8 pixels each). vasen/oikea: left/right button;
// paikka: position; rajat: limits; piiloon/esiin: hidden/shown.
#pragma once

#include "app/state/common.h"

namespace qv {

// Resets the driver (the pointer is hidden); returns the number of buttons.
int asenna_hiiri();
// Switches the driver off.
void poista_hiiri();
// Shows the pointer, whatever number of hides came before; `piilossa` = 0.
void hiiri_esiin();
// Hides the pointer if `check` is TRUE and it is not hidden already; `piilossa` = 1.
void hiiri_piiloon(boolean check);
// The pointer position into x, y (pixels).
void paikka(int& x, int& y);
// The pointer position into x, y (text cells).
void paikka2(int& x, int& y);
// The pointer's x or y in pixels (missaX/Y: "where X/Y"), or in text cells (…2).
int missaX();
int missaY();
int missaX2();
int missaY2();
// The button states into `vasen` (left) and `oikea` (right): TRUE while held.
void nappulat(boolean& vasen, boolean& oikea);
// Hides the text-mode cursor (kursori: cursor; pois: away).
void kursori_pois();
// Shows the text-mode cursor: a full block if `isoko` ("big?") is TRUE, else two lines.
void kursori_esiin(boolean isoko);
// Moves the pointer to (x, y): pixels, or text cells (…2).
void aseta_paikka(int x, int y);
void aseta_paikka2(int x, int y);
// Limits the pointer to the rectangle (x1, y1)-(x2, y2): pixels, or text cells (…2).
void rajat(int x1, int y1, int x2, int y2);
void rajat2(int x1, int y1, int x2, int y2);
// Where the left (vasen) or right (oikea) button was last released (irti:
// let go) or pressed (pohjaan: pressed down), into x, y.
void vasen_irti(int& x, int& y);
void oikea_irti(int& x, int& y);
void vasen_pohjaan(int& x, int& y);
void oikea_pohjaan(int& x, int& y);
// Converts in place: text cell to pixel (muuta_pi) and pixel to text cell (muuta_ip).
void muuta_pi(int& x, int& y);
void muuta_ip(int& x, int& y);
// Sets the graphics pointer: mask block at gseg:gofs, hot spot (x, y).
void grafiikkakursori(unsigned gseg, unsigned gofs, unsigned x, unsigned y);
// Sets the speed above which the pointer moves twice as far (`nop`, mickeys per second).
void tuplaraja(int nop);
// Sets the mickeys per 8 pixels, across (x) and down (y).
void aseta_ratio(int x, int y);
// Resets the driver's settings without touching the hardware.
void resetti();
// Sets or reads the display page the pointer is drawn on (sivu: page).
void aseta_hiiri_sivu(unsigned sivu);
unsigned char hiiri_sivu();
// Sets or reads the display page the screen shows.
void aseta_CRT_sivu(unsigned char sivu);
unsigned char CRT_sivu();
// TRUE if the pointer is inside (x1, y1)-(x2, y2), edges included (tutki alue:
// test the area): pixels, or text cells (…2).
boolean tutki_alue(int x1, int y1, int x2, int y2);
boolean tutki_alue2(int x1, int y1, int x2, int y2);
// TRUE if the point (x, y) is inside (x1, y1)-(x2, y2), edges included.
boolean tutki_aluexy(int x1, int y1, int x2, int y2, int x, int y);
// Text-mode pointer as a full block (iso: big) or as two lines (pikku: small).
void iso_hiiri();
void pikku_hiiri();

}  // namespace qv
