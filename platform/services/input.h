// Mouse driver, keyboard and BIOS text services as the game calls them.
#pragma once

#include "platform/machine/places.h"

namespace qv {

using platform::Place;
using platform::PlaceKind;
using platform::kShortcutPageUp;
using platform::kShortcutPageDown;

// --- Mouse driver (the services of interrupt 33h) ---------------------------
int mouse_reset();                               // 00h: hides the pointer; returns button count
void mouse_show();                               // 01h
void mouse_hide();                               // 02h
int mouse_status(int& x, int& y);                // 03h: returns button bits (1 left, 2 right)
// 03h for a caller that drops the button bits: never takes a button change
// that is still queued, so that the next status read reports it.
void mouse_position(int& x, int& y);
void mouse_set_position(int x, int y);           // 04h
int mouse_press_info(int button, int& x, int& y);    // 05h: returns press count since last call
int mouse_release_info(int button, int& x, int& y);  // 06h: returns release count since last call
void mouse_set_x_range(int min, int max);        // 07h
void mouse_set_y_range(int min, int max);        // 08h
void mouse_set_graphics_cursor(int hot_x, int hot_y, const void* masks);  // 09h
void mouse_set_text_cursor(int type, int start, int end);                 // 0Ah
void mouse_set_ratio(int x, int y);              // 0Fh: mickeys per 8 pixels
void mouse_set_double_speed(int mickeys_per_second);  // 13h
void mouse_set_page(unsigned page);              // 1Dh
unsigned mouse_get_page();                       // 1Eh
void mouse_disable();                            // 1Fh
void mouse_software_reset();                     // 21h

// --- BIOS video services of the text screen ---------------------------------
void bios_set_cursor_shape(int start_line, int end_line);  // 10h/01h (0x20 in start: off)
void bios_set_active_page(unsigned char page);             // 10h/05h
unsigned char bios_active_page();                          // 10h/0Fh, BH

// --- Keyboard -----------------------------------------------------------------
// kbhit: is a code waiting?  getch: the next code without echo, waiting for
// one if none is there; an extended key gives 0 and then its scan code.
int kbhit();
int getch();
// The game reads a typed line (a winner's name) between these two calls; a
// backend may offer an on-screen keyboard meanwhile. Every begin has its end,
// also when the entry ends by a quit request.
void text_entry_begin();
void text_entry_end();

// --- Keyboard play -----------------------------------------------------------
// Keys that stand for the mouse. A screen declares the places a player uses
// (buttons, colours to pick up, holes to fill); while it has places, the keys
// below become pointer moves and left-button changes that the mouse driver
// applies in their turn, so the routines reading the mouse cannot tell them
// from the mouse:
//   arrow keys   the arrow jumps to the next place in that direction: Up and
//                Down within a column, Left and Right to the nearest place of
//                the next column; Tab and Shift+Tab in the order declared;
//   Enter, Space a click on the place; on a colour a press that holds the
//                peg until the next Enter or Space, which releases it;
//   shortcuts    a click on the button that names the key; the key of a
//                colour drags that colour to the first empty hole.
// The first key after a mouse move only brings the arrow to the place
// nearest it. Every other key, and every key while no screen has places,
// goes to the keyboard buffer as before.
// The places of the screen in use, replacing those declared before. While a
// colour is held, the pointer stands at a place moved by (carry_dx, carry_dy),
// so that the dragged picture covers it.
void key_places(const Place* places, int count, int carry_dx = 0, int carry_dy = 0);
// The screen in use has no places: every key goes to the keyboard buffer.
void no_key_places();

}  // namespace qv
