// High-score tables and their file.
#pragma once

namespace qv {

struct HIGHTYPE {
  char nimi[22];
  short level;
  short aika;
};

extern HIGHTYPE HIGH[2][10];

void alusta_highs();
void load_highs();
void save_highs();
void check_high(HIGHTYPE* high, long aika, int rivi);

}  // namespace qv
