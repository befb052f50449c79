// The hidden row, scoring of a guess and the distance of the hit tests.
#pragma once

namespace qv {

void srand(unsigned seed);
int rand();
void randomize();
int random(int n);

void arvo_oikea(int* rivi, int monta, int max);
int tarkista_rivi(const int* oikea_rivi, const int* pallot2, int rivi, int monta);
float etaisyys(float kx, float ky, float x, float y);

}  // namespace qv
