// High-score tables and their file.
#pragma once

#include "app/common.h"

namespace qv {

void alusta_highs();
void load_highs();
void save_highs();
void check_high(HIGHTYPE* high, long aika, int rivi);

}  // namespace qv
