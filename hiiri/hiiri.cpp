/*
 * Passes pointer, button and text-cursor requests on to the platform's input services and converts
 * between pixels and text cells. The cell variants convert with muuta_pi or muuta_ip and otherwise
 * rely on the pixel routines. Hiding and showing share the flag `piilossa`, so callers that draw
 * hide with hiiri_piiloon and show with hiiri_esiin to keep flag and driver in step.
 */
#include "hiiri/hiiri.h"

#include "platform/services/input.h"

namespace qv {

int asenna_hiiri() { return mouse_reset(); }

void poista_hiiri() { mouse_disable(); }

void hiiri_esiin() {
  mouse_show();
  piilossa = 0;
}

// A hide reaches the driver only while `piilossa` is 0, so repeated hides do not add up there.
// With FALSE just the flag is set, and a later TRUE does nothing until hiiri_esiin has run.
void hiiri_piiloon(boolean check) {
  if (check == TRUE && piilossa == 0) mouse_hide();
  piilossa = 1;
}

void paikka(int& x, int& y) { mouse_position(x, y); }

void paikka2(int& x, int& y) {
  paikka(x, y);
  muuta_ip(x, y);
}

int missaX() {
  int x, y;
  mouse_position(x, y);
  return x;
}

int missaY() {
  int x, y;
  mouse_position(x, y);
  return y;
}

int missaX2() {
  // muuta_ip converts a pair, so the coordinate not wanted is a dummy.
  int x = missaX(), y = 0;
  muuta_ip(x, y);
  return x;
}

int missaY2() {
  int x = 0, y = missaY();
  muuta_ip(x, y);
  return y;
}

// The parameters keep the routine's own names, which are those of the
// globals it is called with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void nappulat(boolean& vasen, boolean& oikea) {
  int x, y;
  // Bit 0 is the left button and bit 1 the right; 3 means both are held.
  int bx = mouse_status(x, y);
  vasen = (bx & 1) ? TRUE : FALSE;
  oikea = (bx & 2) ? TRUE : FALSE;
}
#pragma GCC diagnostic pop

// Bit 5 of the start line switches the cursor off.
void kursori_pois() { bios_set_cursor_shape(0x20, 0x00); }

void kursori_esiin(boolean isoko) { bios_set_cursor_shape(isoko == TRUE ? 0 : 6, 7); }

void aseta_paikka(int x, int y) { mouse_set_position(x, y); }

void aseta_paikka2(int x, int y) {
  muuta_pi(x, y);
  aseta_paikka(x, y);
}

void rajat(int x1, int y1, int x2, int y2) {
  mouse_set_x_range(x1, x2);
  mouse_set_y_range(y1, y2);
}

void rajat2(int x1, int y1, int x2, int y2) {
  // Each corner becomes the top left pixel of its cell: (1, 1)-(80, 25) limits the pointer to
  // 0..632 by 0..192.
  muuta_pi(x1, y1);
  muuta_pi(x2, y2);
  rajat(x1, y1, x2, y2);
}

void vasen_irti(int& x, int& y) { mouse_release_info(0, x, y); }
void oikea_irti(int& x, int& y) { mouse_release_info(1, x, y); }
void vasen_pohjaan(int& x, int& y) { mouse_press_info(0, x, y); }
void oikea_pohjaan(int& x, int& y) { mouse_press_info(1, x, y); }

void muuta_pi(int& x, int& y) {
  x = (x - 1) * 8;
  y = (y - 1) * 8;
}

// Integer division maps eight pixels to one cell: 32..39 give 5, which muuta_pi turns back into
// 32.
void muuta_ip(int& x, int& y) {
  x = x / 8 + 1;
  y = y / 8 + 1;
}

void grafiikkakursori(unsigned gseg, unsigned gofs, unsigned x, unsigned y) {
  // The mask block's address stands for a real-mode segment:offset pair.
  (void)gseg;
  (void)gofs;
  mouse_set_graphics_cursor(static_cast<int>(x), static_cast<int>(y), nullptr);
}

void tuplaraja(int nop) { mouse_set_double_speed(nop); }
void aseta_ratio(int x, int y) { mouse_set_ratio(x, y); }
void resetti() { mouse_software_reset(); }
void aseta_hiiri_sivu(unsigned sivu) { mouse_set_page(sivu); }
unsigned char hiiri_sivu() { return static_cast<unsigned char>(mouse_get_page() & 0xFF); }
void aseta_CRT_sivu(unsigned char sivu) { bios_set_active_page(sivu); }
unsigned char CRT_sivu() { return bios_active_page(); }

boolean tutki_aluexy(int x1, int y1, int x2, int y2, int x, int y) {
  if (x >= x1 && y >= y1 && x <= x2 && y <= y2) return TRUE;
  return FALSE;
}

boolean tutki_alue(int x1, int y1, int x2, int y2) {
  int x, y;
  paikka(x, y);
  return tutki_aluexy(x1, y1, x2, y2, x, y);
}

boolean tutki_alue2(int x1, int y1, int x2, int y2) {
  int x, y;
  paikka2(x, y);
  return tutki_aluexy(x1, y1, x2, y2, x, y);
}

void iso_hiiri() {
  // The shape changes while the pointer is hidden; it is shown afterwards even if it was hidden
  // before the call.
  hiiri_piiloon(TRUE);
  mouse_set_text_cursor(1, 0, 7);
  hiiri_esiin();
}

void pikku_hiiri() {
  hiiri_piiloon(TRUE);
  mouse_set_text_cursor(1, 6, 7);
  hiiri_esiin();
}

}  // namespace qv
