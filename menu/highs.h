// High-score tables and their file, "vornhigh.kvx" in the working directory.
#pragma once

#include "app/common.h"

namespace qv {

// Fills both tables with the default entry (alusta: initialise).
void alusta_highs();
// Reads both tables from the file; a missing or read-only file gives the
// default tables, a file that exists but cannot be opened ends the program
// with "File could not be opened" and exit code 1.
void load_highs();
// Writes both tables to the file.
void save_highs();
// Ranks a win of `rivi` + 1 rows in `aika` seconds into the table `high`
// (HIGH[0] or HIGH[1]): fewer rows first, then less time. If it earns a
// place, clears the screen and takes the winner's name with nimi().
void check_high(HIGHTYPE* high, long aika, int rivi);

}  // namespace qv
