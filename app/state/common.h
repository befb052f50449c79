// What the whole program shares: the common types, the helpers every layer
// calls, and the program's shared state, the globals through which the
// subsystems hand values to each other. The state is defined in common.cpp,
// all in one place; reset_program_state() puts it back to its start-up
// values.
#pragma once

namespace qv {

// --- Types -------------------------------------------------------------------

// The 16-bit truth value of the game's routines.
using boolean = short;
constexpr boolean FALSE = 0;
constexpr boolean TRUE = 1;

// One palette colour; each channel 0..63, as the DAC takes it.
struct RGB {
  unsigned char red, green, blue;
};

// One high-score entry: the name (`nimi`, up to 20 characters, then a newline
// and the terminator), the rows used (`level`, 1..20; 99 in a default entry)
// and the seconds taken (`aika`).
struct HIGHTYPE {
  char nimi[22];
  short level;
  short aika;
};

// --- Helpers -----------------------------------------------------------------

// Drops every key waiting in the keyboard buffer.
void clear_buffer();

// --- Shared state ------------------------------------------------------------

// Keyboard: the last key read by the menu or name entry; 27 (Escape) leaves
// the main menu.
extern char ch;

// Mouse (hiiri): the left (`vasen`) and right (`oikea`) button states as the
// last nappulat() read them, TRUE while held; `piilossa` is 1 after
// hiiri_piiloon() and 0 after hiiri_esiin() (hides do not nest).
extern boolean vasen, oikea;
extern int piilossa;

// Game clock: `start` is the calendar second the clock started, `aika` the
// seconds since then at the last check_time(), `aika2` the value last drawn
// beside "TIME:".
extern long start, aika, aika2;

// Six-hole game: `rivi6` is the absolute row (0..19) of the current guess;
// `oikein6[r]` holds the black (element 0) and white (element 1) key-peg
// counts of row r, so that scrolling can redraw them.
extern int rivi6;
extern unsigned char oikein6[20][2];

// High-score tables: HIGH[0] four holes, HIGH[1] six holes, ten entries
// each, best first. Read at start-up, written at shutdown.
extern HIGHTYPE HIGH[2][10];

// The difficulty the menu shows and starts: 0 four holes, 1 six holes.
extern int level;

// The palette loaded into the DAC at start-up: entry n is colour n.
extern RGB pal[64];

// Puts every variable above back to its value at program start, as a fresh
// process has it (tests run many programs in one process).
void reset_program_state();

}  // namespace qv
