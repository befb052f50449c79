// High-score tables and their file, "vornhigh.kvx" in the working directory.
#pragma once

#include <cstddef>
#include <string>

#include "app/state/common.h"

namespace qv {

// What the file's format makes of the bytes found where the tables belong.
enum class HighsFileKind {
  whole,      // twenty records and nothing after them
  cut,        // a table the end of the file cuts short (an empty file too)
  not_table,  // anything else: not the game's to read or write
};
// Judges `size` bytes by the format, the one rule for what is a table: at
// most twenty records, each a name line that ends in a line feed within 21
// bytes and holds no zero byte, then a row count and a time as any 16-bit
// words; so never more than 500 bytes. `why`, when given, gets the reason
// for a cut table or for one that is not a table.
HighsFileKind judge_highs_file(const unsigned char* bytes, std::size_t size, std::string* why = nullptr);

// Sets all twenty entries of HIGH to the default entry (alusta: initialise).
void alusta_highs();
// Reads both tables from the high-score file at start-up: the default tables
// when it is missing or read-only, "File could not be opened" and exit code
// 1 when it cannot be opened or read; a record not held in full gets the
// default entry. A file that is not a table (judge_highs_file), or a link another
// user may have planted, gets the default tables and is left as a
// read-only file is; so is a missing file where none can be made. The
// player is told of those at once.
void load_highs();
// Writes the tables back at the end: under a lock, the file as it is now
// with this run's results ranked into it, composed again from the file when
// another game saved meanwhile, so that every game's results are in the
// file once whatever the order; the message and exit code 1 on failure.
void save_highs();
// Ranks a won game into `high` (the first entry of a table): `aika` the
// time in seconds, `rivi` the index from 0 of the winning row. A result
// that earns a place clears the screen and asks for the name (nimi).
void check_high(HIGHTYPE* high, long aika, int rivi);
// Forgets the results check_high stored during this run, which save_highs
// ranks into the file as it finds it; load_highs and a finished save do too.
void forget_stored_results();

}  // namespace qv
