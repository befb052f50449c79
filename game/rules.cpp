/*
 * Picks the hidden row, scores guesses against it and measures distances for hit tests. The random
 * numbers come from one shared state, which is reseeded from the clock before each hidden row is
 * picked. Scoring takes exact matches first, then colours out of place, and passes each key peg on
 * as it is found.
 */
#include "game/rules.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "board/board.h"
#include "hiiri/hiiri.h"
#include "platform/services/system.h"

namespace qv {

namespace {
std::uint32_t state = 1;

// The key pegs of a scored row, in words.
std::string row_said(int blacks, int whites) {
  return "Row scored: " + std::to_string(blacks) + " black and " + std::to_string(whites) + " white key pegs.";
}
}  // namespace

void srand(unsigned seed) { state = seed; }

int rand() {
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

void randomize() { srand(static_cast<unsigned>(calendar_seconds()) & 0xFFFFu); }

int random(int n) {
  std::int32_t r = rand();
  // Scales 0..32767 down to 0..n-1: with n = 8, r = 16384 gives 4 and r = 32767 gives 7.
  return static_cast<int>((r * static_cast<std::int32_t>(n)) / 32768);
}

void arvo_oikea(int* rivi, int monta, int max) {
  randomize();
  // Colours start at 1 because 0 means an empty hole; they may repeat.
  for (int i = 0; i < monta; ++i) rivi[i] = random(max) + 1;
  std::string said = "A new game: " + std::to_string(monta) + " holes, " + std::to_string(max) + " colours.";
  announce(said.c_str());
}

int tarkista_rivi(const int* oikea_rivi, const int* pallot2, int rivi, int monta) {
  int vara_oikea[6], pallot[6];
  int vareja = 0, ratkaistu = 0;
  hiiri_piiloon(TRUE);
  for (int x = 0; x < monta; ++x) {
    vara_oikea[x] = oikea_rivi[x];
    pallot[x] = pallot2[x];
  }
  for (int x = 0; x < monta; ++x) {
    if (vara_oikea[x] == pallot[x]) {
      vara_oikea[x] = 0;
      pallot[x] = 0;
      pikkupallo(vareja, rivi, monta, 0, 1);
      ++vareja;
    }
  }
  if (vareja == monta) ratkaistu = 1;
  const int mustat = vareja;
  for (int x = 0; x < monta; ++x)
    for (int y = 0; y < monta; ++y)
      if (vara_oikea[x] == pallot[y] && vara_oikea[x] > 0) {
        // Clearing both sides lets each peg count once: hidden 1 1 2 3 against 1 2 1 1 scores one
        // black and two white.
        vara_oikea[x] = 0;
        pallot[y] = 0;
        pikkupallo(vareja, rivi, monta, 63, 1);
        ++vareja;
      }
  announce(ratkaistu ? "Row scored: all pegs right. You have broken the code!"
                     : row_said(mustat, vareja - mustat).c_str());
  return ratkaistu;
}

float etaisyys(float kx, float ky, float x, float y) {
  float apu = (kx - x) * (kx - x) + (ky - y) * (ky - y);
  return std::sqrt(apu);
}

}  // namespace qv
