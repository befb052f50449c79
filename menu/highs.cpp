#include "menu/highs.h"

#include <algorithm>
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
// terminator, at most 20 of them, then the newline. Every name read from a
// table ends in its newline; one typed or stored otherwise is written so
// that it reads back in step.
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

constexpr int kRecords = 20;
// The longest name line: 20 characters and the line feed.
constexpr std::size_t kLongestLine = 21;

// Reads the records of a file, in file order, into `records` (those held in
// full, when given) and says what the file is, by the format alone.
HighsFileKind scan_file(const unsigned char* bytes, std::size_t size, std::vector<HIGHTYPE>* records,
                        std::string* why) {
  auto say = [&](HighsFileKind kind, const std::string& text) {
    if (why) *why = text;
    return kind;
  };
  std::size_t at = 0;
  for (int r = 0; r < kRecords; ++r) {
    const std::string record = "record " + std::to_string(r + 1);
    std::size_t n = 0;
    while (true) {
      if (at + n == size) return say(HighsFileKind::cut, "the file ends inside " + record);
      const unsigned char c = bytes[at + n];
      if (c == 0) return say(HighsFileKind::not_table, record + ": the name holds a zero byte");
      ++n;
      if (c == '\n') break;
      if (n == kLongestLine)
        return say(HighsFileKind::not_table, record + ": the name is not a line of at most 20 characters");
    }
    if (size - (at + n) < 4) return say(HighsFileKind::cut, "the file ends inside " + record);
    if (records) {
      HIGHTYPE e{};
      std::memcpy(e.nimi, bytes + at, n);
      const unsigned char* w = bytes + at + n;
      e.level = static_cast<short>(static_cast<unsigned short>(w[0] | (w[1] << 8)));
      e.aika = static_cast<short>(static_cast<unsigned short>(w[2] | (w[3] << 8)));
      records->push_back(e);
    }
    at += n + 4;
  }
  if (at != size) return say(HighsFileKind::not_table, "there are bytes after the twenty records");
  return HighsFileKind::whole;
}

// The bytes of a file open for reading, from where it stands to its end.
std::string bytes_of(FileIn* f) {
  std::string bytes;
  char buf[4096];
  std::size_t n;
  while ((n = file_read_block(buf, sizeof buf, f)) > 0) bytes.append(buf, n);
  return bytes;
}

const unsigned char* data_of(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The tables a table file holds, in file order; false when it is no table.
// A record the file does not hold in full (the name's line cut short by the
// end of the file, or a word missing a byte) is damaged: it and every record
// after it get the default entry.
bool read_tables(const std::string& bytes, HIGHTYPE (&tables)[2][10]) {
  std::vector<HIGHTYPE> records;
  if (scan_file(data_of(bytes), bytes.size(), &records, nullptr) == HighsFileKind::not_table) return false;
  for (int i = 0; i < kRecords; ++i) {
    HIGHTYPE& e = tables[i / 10][i % 10];
    // D-load-checked: a record not held in full gets the default entry.
    if (i < static_cast<int>(records.size()))
      e = records[static_cast<std::size_t>(i)];
    else
      set_default(e);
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
  if (!read_tables(bytes_of(now), tables)) return false;
  for (const StoredResult& r : stored_this_run) {
    HIGHTYPE* table = tables[r.table];
    int place = place_in(table, r.entry.level, r.entry.aika);
    if (place > 9) continue;
    make_room(table, place);
    table[place] = r.entry;
  }
  return true;
}

// The tables a version of the file holds, as the loader takes them: the
// default tables for one that is missing or no table.
void tables_of(FileIn* f, HIGHTYPE (&tables)[2][10]) {
  if (f && read_tables(bytes_of(f), tables)) return;
  for (auto& table : tables)
    for (auto& e : table) set_default(e);
}

bool same_entry(const HIGHTYPE& a, const HIGHTYPE& b) {
  return std::strncmp(a.nimi, b.nimi, sizeof a.nimi) == 0 && a.level == b.level && a.aika == b.aika;
}

int count_in(const HIGHTYPE* table, const HIGHTYPE& e) {
  int n = 0;
  for (int k = 0; k < 10; ++k) n += same_entry(table[k], e);
  return n;
}

// The tables to write once this save's version is in the file, having
// displaced one another game saved meanwhile: the file as it is now (this
// save's version again when it is gone), with each entry that the displaced
// version added beyond the one this save built from, as often as the file
// does not yet hold it beyond that and beyond what this save added. Entries
// are told apart by name, rows and time alone.
bool tables_after_displacing(FileIn* now, const FileAdded& add, HIGHTYPE (&tables)[2][10]) {
  HIGHTYPE displaced[2][10], base[2][10], put[2][10];
  tables_of(add.displaced, displaced);
  tables_of(add.base, base);
  tables_of(add.put, put);
  if (!now)
    std::memcpy(tables, put, sizeof put);
  else if (!read_tables(bytes_of(now), tables))
    return false;
  for (int t = 0; t < 2; ++t) {
    HIGHTYPE was[10];
    std::memcpy(was, tables[t], sizeof was);
    for (int k = 0; k < 10; ++k) {
      const HIGHTYPE& e = displaced[t][k];
      bool counted = false;  // each entry once, with all its copies
      for (int j = 0; j < k; ++j) counted = counted || same_entry(displaced[t][j], e);
      if (counted) continue;
      const int in_base = count_in(base[t], e);
      const int theirs = count_in(displaced[t], e) - in_base;
      const int mine = std::max(0, count_in(put[t], e) - in_base);
      const int held = std::max(0, count_in(was, e) - in_base - mine);
      for (int n = 0; n < theirs - held; ++n) {
        HIGHTYPE* table = tables[t];
        const int place = place_in(table, e.level, e.aika);
        if (place > 9) break;
        make_room(table, place);
        table[place] = e;
      }
    }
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

HighsFileKind judge_highs_file(const unsigned char* bytes, std::size_t size, std::string* why) {
  if (why) why->clear();
  return scan_file(bytes, size, nullptr, why);
}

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
  const std::string bytes = bytes_of(f);
  file_close(f);
  if (!read_tables(bytes, HIGH)) {
    tell_not_saved(where + " is not a high-score file, and is left as it is");
    leave_file_alone = true;
    alusta_highs();
  }
}

void save_highs() {
  if (leave_file_alone) cannot_open();
  FileOut* f = file_open_replace(kFileName);
  if (!f) cannot_open();
  // D-save-atomic: the old file stays in place until every write has succeeded.
  const bool ok = file_commit_merged(f, [](FileIn* now, const FileAdded& add, FileOut* out) {
    HIGHTYPE tables[2][10];
    return (add.own ? tables_to_save(now, tables) : tables_after_displacing(now, add, tables)) &&
           write_tables(tables, out);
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
