// The hidden row, scoring of a guess and the distance of the hit tests.
#pragma once

namespace qv {

// The random generator of the game's runtime library: srand seeds it, rand
// gives 0..32767, randomize seeds it from the calendar second, random(n)
// gives 0..n-1.
void srand(unsigned seed);
int rand();
void randomize();
int random(int n);

// Draws the hidden row (arvo: draw lots; oikea: the right one) into
// `rivi[0..monta-1]`: `monta` colour codes, each 1..`max`, after randomize().
void arvo_oikea(int* rivi, int monta, int max);
// Scores (tarkista: check) the guess `pallot2` against the hidden row
// `oikea_rivi`, both `monta` codes long, and draws the key pegs in visible
// slot `rivi`; returns 1 if the guess is the hidden row, else 0.
int tarkista_rivi(const int* oikea_rivi, const int* pallot2, int rivi, int monta);
// The distance (etaisyys) between (kx, ky) and (x, y).
float etaisyys(float kx, float ky, float x, float y);

}  // namespace qv
