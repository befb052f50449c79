// The high-score file loader on arbitrary bytes. Whatever the file holds,
// every name read is a terminated string of at most 21 characters with no
// newline before its last character; every record the file does not hold in
// full (and every one after it) is the default entry; the tables written
// back then read back in step (every name its first 20 characters and one
// newline), and saving those again gives the same bytes. Bytes that are no
// table (a name line without its line feed within 21 bytes or with a zero
// byte, or bytes after the twentieth record) load as the default tables and
// are never written over; the loader agrees with judge_highs_file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "menu/highs.h"
#include "platform/machine/machine.h"

namespace {

using qv::HIGH;
using qv::HIGHTYPE;

constexpr const char* kFile = "vornhigh.kvx";

[[noreturn]] void fail(const char* what, int t, int k) {
  std::fprintf(stderr, "table %d entry %d: %s\n", t, k, what);
  std::abort();
}

// A name as loaded: terminated within its 22 bytes, a newline only last.
void check_loaded(const HIGHTYPE& e, int t, int k) {
  const void* nul = std::memchr(e.nimi, '\0', sizeof e.nimi);
  if (!nul) fail("name not terminated", t, k);
  std::size_t n = static_cast<const char*>(nul) - e.nimi;
  if (n > 21) fail("name longer than 21 characters", t, k);
  const void* nl = std::memchr(e.nimi, '\n', n);
  if (nl && static_cast<const char*>(nl) - e.nimi != static_cast<std::ptrdiff_t>(n) - 1)
    fail("newline inside a name", t, k);
}

// How many records the bytes hold in full (a name line up to and with its
// line feed, at most 21 bytes, then two words), and whether they are a
// table: no name line longer than 21 bytes or with a zero byte, nothing
// after the twentieth record.
int complete_records(const std::uint8_t* data, std::size_t size, bool* table) {
  std::size_t p = 0;
  *table = true;
  for (int n = 0; n < 20; ++n) {
    const void* nl = std::memchr(data + p, '\n', std::min<std::size_t>(size - p, 21));
    const std::size_t line = nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - (data + p)) + 1
                                : std::min<std::size_t>(size - p, 21);
    if (std::memchr(data + p, 0, line) || (!nl && line == 21)) *table = false;
    if (!nl || size - p - line < 4) return n;
    p += line + 4;
  }
  if (p != size) *table = false;
  return 20;
}

bool is_default(const HIGHTYPE& e) {
  return std::strcmp(e.nimi, "MASTER-QERLO!\n") == 0 && e.level == 99 && e.aika == 962;
}

std::string file_bytes() {
  std::string s;
  std::FILE* f = std::fopen(kFile, "rb");
  if (!f) fail("saved file missing", -1, -1);
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

void save() {
  try {
    qv::save_highs();
  } catch (const qv::platform::ProgramExit&) {
    fail("save failed", -1, -1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::fuzz::InScratchDir here;
  qv::fuzz::write_whole_file(kFile, data, size);
  std::memset(HIGH, 0x5A, sizeof HIGH);
  try {
    qv::load_highs();
  } catch (const qv::platform::ProgramExit&) {
    fail("a readable file was refused", -1, -1);
  }
  bool table = false;
  const int complete = complete_records(data, size, &table);
  const qv::HighsFileKind kind = qv::judge_highs_file(data, size);
  if (table != (kind != qv::HighsFileKind::not_table) || (kind == qv::HighsFileKind::whole) != (table && complete == 20))
    fail("judged otherwise", -1, -1);
  if (!table) {
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 10; ++k)
        if (!is_default(HIGH[t][k])) fail("a file that is no table was loaded", t, k);
    try {
      qv::save_highs();
      fail("a file that is no table was saved over", -1, -1);
    } catch (const qv::platform::ProgramExit&) {
    }
    if (file_bytes() != std::string(reinterpret_cast<const char*>(data), size)) fail("a file that is no table changed", -1, -1);
    return 0;
  }
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 10; ++k) {
      check_loaded(HIGH[t][k], t, k);
      if (10 * t + k >= complete && !is_default(HIGH[t][k])) fail("a damaged record is not the default entry", t, k);
    }

  HIGHTYPE loaded[2][10];
  std::memcpy(loaded, HIGH, sizeof HIGH);
  save();
  const std::string first = file_bytes();
  std::memset(HIGH, 0x5A, sizeof HIGH);
  qv::load_highs();
  std::size_t expected_size = 0;
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 10; ++k) {
      const HIGHTYPE& was = loaded[t][k];
      const HIGHTYPE& now = HIGH[t][k];
      check_loaded(now, t, k);
      std::string name(was.nimi, strnlen(was.nimi, sizeof was.nimi));
      name = name.substr(0, name.find('\n')).substr(0, 20) + "\n";
      if (name != now.nimi) fail("name not read back in step", t, k);
      if (now.level != was.level || now.aika != was.aika) fail("numbers not read back", t, k);
      expected_size += name.size() + 4;
    }
  if (first.size() != expected_size) fail("file size", -1, -1);
  save();
  if (file_bytes() != first) fail("saving again changed the file", -1, -1);
  return 0;
}
