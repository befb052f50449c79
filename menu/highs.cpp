#include "menu/highs.h"

#include <cstring>
#include <memory>
#include <vector>

#include "menu/nimi.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"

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
// results of this run ranked into it; otherwise the tables in memory.
void tables_to_save(FileOut* out, HIGHTYPE (&tables)[2][10]) {
  std::memcpy(tables, HIGH, sizeof HIGH);
  // D-save-merge: the file as other games left it, with this run's results ranked in.
  FileIn* now = file_reread(out);
  if (!now) return;
  read_tables(now, tables);
  file_close(now);
  for (const StoredResult& r : stored_this_run) {
    HIGHTYPE* table = tables[r.table];
    int place = place_in(table, r.entry.level, r.entry.aika);
    if (place > 9) continue;
    make_room(table, place);
    table[place] = r.entry;
  }
}

struct Discard {
  void operator()(FileOut* f) const { file_discard(f); }
};

}  // namespace

void alusta_highs() {
  for (auto& taulu : HIGH)
    for (auto& e : taulu) set_default(e);
}

void forget_stored_results() { stored_this_run.clear(); }

void load_highs() {
  stored_this_run.clear();
  // D-save-tidy: temporary files a killed save left are removed at every start.
  file_tidy(kFileName);
  if (file_unusable(kFileName)) cannot_open();
  if (file_access(kFileName, kFileRead | kFileWrite) != 0) {
    alusta_highs();
    return;
  }
  FileIn* f = file_open_read(kFileName);
  if (!f) cannot_open();
  read_tables(f, HIGH);
  file_close(f);
}

void save_highs() {
  std::unique_ptr<FileOut, Discard> f(file_open_replace(kFileName));
  if (!f) cannot_open();
  HIGHTYPE tables[2][10];
  tables_to_save(f.get(), tables);
  bool ok = true;
  for (auto& taulu : tables)
    for (auto& e : taulu) {
      char bytes[21];
      int n = name_bytes(e.nimi, bytes);
      ok = ok && file_write_block(f.get(), bytes, static_cast<std::size_t>(n)) &&
           file_write_word(f.get(), e.level) && file_write_word(f.get(), e.aika);
    }
  // D-save-atomic: the old file stays in place until every write has succeeded.
  if (!ok || !file_commit(f.release())) cannot_open();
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
