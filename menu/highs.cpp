#include "menu/highs.h"

#include <cstring>

#include "menu/nimi.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace qv {

namespace {

const char kFileName[] = "vornhigh.kvx";
const char kDefaultName[] = "MASTER-QERLO!\n";

[[noreturn]] void file_error() {
  closegraph();
  console_write("File could not be opened");
  exit_program(1);
}

// The bytes a name takes in the file: its characters up to its newline or
// terminator, at most 20 of them, then the newline. A name read from a
// damaged file may lack the newline or run to 21 characters; it is written
// so that it reads back in step.
int name_bytes(const char* nimi, char* tavut) {
  int n = 0;
  while (n < 20 && n < static_cast<int>(sizeof(HIGHTYPE::nimi)) && nimi[n] != '\0' &&
         nimi[n] != '\n') {
    tavut[n] = nimi[n];
    ++n;
  }
  tavut[n++] = '\n';
  return n;
}

}  // namespace

void alusta_highs() {
  for (auto& taulu : HIGH)
    for (auto& e : taulu) {
      std::strcpy(e.nimi, kDefaultName);
      e.level = 99;
      e.aika = 962;
    }
}

void load_highs() {
  if (file_access(kFileName, kFileRead | kFileWrite) != 0) {
    alusta_highs();
    return;
  }
  FileIn* f = file_open_read(kFileName);
  if (!f) file_error();
  // A record cut short keeps what the tables held before loading: nothing.
  std::memset(HIGH, 0, sizeof HIGH);
  for (auto& taulu : HIGH)
    for (auto& e : taulu) {
      file_read_line(e.nimi, sizeof e.nimi, f);
      e.level = static_cast<short>(file_read_word(f));
      e.aika = static_cast<short>(file_read_word(f));
    }
  file_close(f);
}

void save_highs() {
  FileOut* f = file_open_replace(kFileName);
  if (!f) file_error();
  bool ok = true;
  for (auto& taulu : HIGH)
    for (auto& e : taulu) {
      char tavut[21];
      int n = name_bytes(e.nimi, tavut);
      ok = ok && file_write_block(f, tavut, static_cast<std::size_t>(n)) &&
           file_write_word(f, e.level) && file_write_word(f, e.aika);
    }
  if (!ok) {
    file_discard(f);
    file_error();
  }
  if (!file_commit(f)) file_error();
}

void check_high(HIGHTYPE* high, long aika, int rivi) {
  int rivit = rivi + 1;
  int paikka = 0;
  while (paikka < 10 && !(high[paikka].level > rivit ||
                          (high[paikka].level >= rivit && static_cast<long>(high[paikka].aika) > aika)))
    ++paikka;
  if (paikka <= 8)
    for (int i = 8; i >= paikka; --i) high[i + 1] = high[i];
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
  // Longer times stay at the largest one the table holds.
  high[paikka].aika = static_cast<short>(aika > 32767 ? 32767 : aika);
  if (lopeta) throw platform::QuitRequest{};
}

}  // namespace qv
