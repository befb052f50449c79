#include "menu/highs.h"

#include <cstring>
#include <string>
#include <vector>

#include "menu/nimi.h"
#include "platform/services/files.h"
#include "platform/services/graphics.h"
#include "platform/services/system.h"

namespace qv {

namespace {

const char kFileName[] = "vornhigh.kvx";
const char kDefaultName[] = "MASTER-QERLO!\n";

// A result check_high stored during this run, with the table it went into.
struct StoredResult {
  int table;
  HIGHTYPE entry;
};
std::vector<StoredResult> stored_this_run;
// The file found at start-up is not the game's to write (not a table, or
// reached through a refused link): the save leaves it as a read-only one.
bool leave_file_alone = false;

[[noreturn]] void cannot_open() {
  closegraph();
  console_write("File could not be opened");
  exit_program(1);
}

void set_default(HIGHTYPE& e) {
  std::strcpy(e.nimi, kDefaultName);
  e.level = 99;
  e.aika = 962;
}

// The bytes a name takes in the file: its characters up to its newline or
// terminator, at most 20 of them, then the newline. A name read from a
// damaged file may lack the newline or run to 21 characters; it is written
// so that it reads back in step.
int name_bytes(const char* nimi, char* bytes) {
  int n = 0;
  while (n < 20 && n < static_cast<int>(sizeof(HIGHTYPE::nimi)) && nimi[n] != '\0' &&
         nimi[n] != '\n') {
    bytes[n] = nimi[n];
    ++n;
  }
  bytes[n++] = '\n';
  return n;
}

// Reads the twenty records in file order. A record the file does not hold in
// full (the name's line cut short by the end of the file, or a word missing
// a byte) is damaged: it and every record after it get the default entry.
void read_tables(FileIn* f, HIGHTYPE (&tables)[2][10]) {
  for (auto& table : tables)
    for (auto& e : table) {
      std::memset(e.nimi, 0, sizeof e.nimi);
      file_read_line(e.nimi, sizeof e.nimi, f);
      e.level = static_cast<short>(file_read_word(f));
      e.aika = static_cast<short>(file_read_word(f));
      // D-load-checked: a record not held in full gets the default entry.
      if (file_ended(f)) set_default(e);
    }
}

// True when the file reads as a high-score table: records of a name line as
// the loader takes it (at most 21 bytes, up to a line feed), a row count of
// -1 to 999 and a time. Text and other files fail at the first row count,
// whose bytes are then letters. A file that ends inside a record (an empty
// one too) is a table with damaged records; bytes after the twentieth
// record are not looked at, as the loader does not.
bool reads_as_table(FileIn* f) {
  for (int i = 0; i < 20; ++i) {
    char line[sizeof(HIGHTYPE::nimi)] = {};
    if (!file_read_line(line, sizeof line, f)) return true;
    const int rows = file_read_word(f);
    if (file_ended(f)) return true;
    if (rows < -1 || rows > 999) return false;
    file_read_word(f);
    if (file_ended(f)) return true;
  }
  return true;
}

// Tells the player at start-up that this run's wins cannot be saved.
void tell_not_saved(const std::string& why) {
  const std::string text = "The high scores cannot be saved: " + why +
                           ".\nYou can play on; no win of this game will be kept.";
  tell_player(text.c_str());
}

// The place of a result of `rows` rows and `time` seconds in a table: before
// the first entry with more rows, or as many rows and more time; 10 when
// none is. Equal results go below the entries already there.
int place_in(const HIGHTYPE* table, int rows, long time) {
  int place = 0;
  while (place < 10 && !(table[place].level > rows ||
                         (table[place].level >= rows && static_cast<long>(table[place].aika) > time)))
    ++place;
  return place;
}

// Moves the entries from `place` down one step; the last one is lost.
void make_room(HIGHTYPE* table, int place) {
  if (place <= 8)
    for (int i = 8; i >= place; --i) table[i + 1] = table[i];
}

// The tables to write: the file as it is now, when it can be read, with the
// results of this run ranked into it; otherwise the tables in memory. False
// when the file is no longer a table.
bool tables_to_save(FileIn* now, HIGHTYPE (&tables)[2][10]) {
  std::memcpy(tables, HIGH, sizeof HIGH);
  // D-save-merge: the file as other games left it, with this run's results ranked in.
  if (!now) return true;
  // D-file-not-table: a file that is no table is never replaced.
  if (!reads_as_table(now)) return false;
  file_rewind(now);
  read_tables(now, tables);
  for (const StoredResult& r : stored_this_run) {
    HIGHTYPE* table = tables[r.table];
    int place = place_in(table, r.entry.level, r.entry.aika);
    if (place > 9) continue;
    make_room(table, place);
    table[place] = r.entry;
  }
  return true;
}

bool write_tables(const HIGHTYPE (&tables)[2][10], FileOut* out) {
  bool ok = true;
  for (auto& taulu : tables)
    for (auto& e : taulu) {
      char bytes[21];
      int n = name_bytes(e.nimi, bytes);
      ok = ok && file_write_block(out, bytes, static_cast<std::size_t>(n)) && file_write_word(out, e.level) &&
           file_write_word(out, e.aika);
    }
  return ok;
}

}  // namespace

void alusta_highs() {
  for (auto& taulu : HIGH)
    for (auto& e : taulu) set_default(e);
}

void forget_stored_results() { stored_this_run.clear(); }

void load_highs() {
  stored_this_run.clear();
  leave_file_alone = false;
  // D-save-tidy: temporary files a killed save left are removed at every start.
  file_tidy(kFileName);
  const std::string where = file_where(kFileName);
  if (file_link_refused(kFileName)) {
    tell_not_saved(where + " is a link in a folder other users may write, and is not followed");
    leave_file_alone = true;
    alusta_highs();
    return;
  }
  if (file_unusable(kFileName)) cannot_open();
  if (file_access(kFileName, kFileExists) != 0) {
    // Not made until the end: find now whether it can be.
    // D-scores-unusable: told at start, not found only at the exit.
    const std::string why = file_cannot_create(kFileName);
    if (!why.empty()) tell_not_saved(where + ": " + why);
    alusta_highs();
    return;
  }
  if (file_access(kFileName, kFileRead) != 0) cannot_open();
  if (file_access(kFileName, kFileWrite) != 0) {
    alusta_highs();
    return;
  }
  FileIn* f = file_open_read(kFileName);
  if (!f) cannot_open();
  if (!reads_as_table(f)) {
    file_close(f);
    tell_not_saved(where + " is not a high-score file, and is left as it is");
    leave_file_alone = true;
    alusta_highs();
    return;
  }
  file_rewind(f);
  read_tables(f, HIGH);
  file_close(f);
}

void save_highs() {
  if (leave_file_alone) cannot_open();
  FileOut* f = file_open_replace(kFileName);
  if (!f) cannot_open();
  // D-save-atomic: the old file stays in place until every write has succeeded.
  const bool ok = file_commit_composed(f, [](FileIn* now, FileOut* out) {
    HIGHTYPE tables[2][10];
    return tables_to_save(now, tables) && write_tables(tables, out);
  });
  if (!ok) cannot_open();
  stored_this_run.clear();
}

// The parameter `aika` keeps the routine's own name, which is that of the
// clock global passed in.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
void check_high(HIGHTYPE* high, long aika, int rivi) {
  int rivit = rivi + 1;
  int paikka = place_in(high, rivit, aika);
  make_room(high, paikka);
  if (paikka > 9) return;

  clearviewport();
  char texti[22];
  bool lopeta = false;
  try {
    nimi(texti);
  } catch (const platform::QuitRequest&) {
    // nimi has finished the name typed so far: keep it, then go on quitting.
    lopeta = true;
  }
  std::strcpy(high[paikka].nimi, texti);
  high[paikka].level = static_cast<short>(rivit);
  // D-time-clamp: longer times stay at the largest one the table holds.
  high[paikka].aika = static_cast<short>(aika > 32767 ? 32767 : aika);
  for (int t = 0; t < 2; ++t)
    if (high == HIGH[t]) stored_this_run.push_back({t, high[paikka]});
  if (lopeta) throw platform::QuitRequest{};
}
#pragma GCC diagnostic pop

}  // namespace qv
