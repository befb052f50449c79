/*
 * Checks how the two ten-place score tables in HIGH are loaded, saved and ranked, and what becomes
 * of the score file when that goes wrong. Some tests call load_highs, save_highs and check_high
 * directly on HIGH; others queue keys on a headless backend and run the whole program, then look
 * at its exit code, its output and the file left behind. HIGH is global and outlives a test, so a
 * test that reads it first fills it, loads it or starts a run. Expected file contents are built
 * from record, apart from the tables under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>  // file-size limits, which Windows does not have
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "menu/highs.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;

using test::read_file;
using test::write_file;

// A relative name: the tests create and read it in the working directory, and the directory
// listings expect to find it under dir.path().
constexpr const char* kFile = "vornhigh.kvx";

struct Entry {
  std::string nimi;
  int level, aika;
};

std::string record(const Entry& e) { return test::record_bytes(e.nimi, e.level, e.aika); }

void set_entry(HIGHTYPE& h, const Entry& e) {
  // Clearing the whole array leaves a zero after the copied name, which entry_of and is_default
  // need to find its end. The copy takes its length from the string, so a name must be shorter
  // than the array.
  std::memset(h.nimi, 0, sizeof h.nimi);
  std::memcpy(h.nimi, e.nimi.data(), e.nimi.size());
  h.level = static_cast<short>(e.level);
  h.aika = static_cast<short>(e.aika);
}

Entry entry_of(const HIGHTYPE& h) { return {std::string(h.nimi), h.level, h.aika}; }

bool is_default(const HIGHTYPE& h) {
  return std::string(h.nimi) == "MASTER-QERLO!\n" && h.level == 99 && h.aika == 962;
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order; sorting lets the result be compared with a literal
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads a file as a reader that must stay in step: twenty records, each a name
// of at most 20 bytes ended by its only newline, then two words, and nothing
// after them.
bool reads_in_step(const std::string& bytes) {
  std::size_t p = 0;
  for (int i = 0; i < 20; ++i) {
    std::size_t nl = bytes.find('\n', p);
    // The 20 does not count the newline, so a full name takes 21 bytes in the file.
    if (nl == std::string::npos || nl - p > 20) return false;
    // With no zero byte left, find gives npos, the largest value, and the check passes. Zeros in
    // the two numbers lie after nl and are allowed.
    if (bytes.find('\0', p) < nl) return false;
    // One byte for the newline and four for two 16-bit words: a name of 14 bytes starting at 0 has
    // nl = 13, so the next record starts at 18.
    p = nl + 5;
    if (p > bytes.size()) return false;
  }
  return p == bytes.size();
}

class Highs : public test::RunTest {};

TEST_F(Highs, FreshRunWritesTheDefaultFile) {
  HeadlessBackend h;
  h.wait(100).key(27);
  EXPECT_EQ(test::run_program(h, program_main), 0);
  std::string bytes = read_file(kFile);
  // Twenty records of 18 bytes: the default name with its newline is 14, the two numbers 4.
  EXPECT_EQ(bytes.size(), 360u);
  EXPECT_EQ(bytes, test::default_file());
}

// The file of the original and ours are the same bytes: every field is read
// as written, and writing the tables again gives the file back.
TEST_F(Highs, FileLoadsAndSavesByteForByte) {
  // Seven entries repeat over the twenty places, so both tables get edge cases: record 7 is the
  // first entry again and record 19 is the sixth.
  const std::vector<Entry> table = {
      {"ABCDEFGHIJKLMNOPQRST\n", 1, 12},     // 20 characters
      {"\n", 2, 0},                          // Enter as the first key
      {"\x8E\x99\x8F\x9A\x90\x84\x94\x86\x81\x82\n", 3, 45},  // CP437 letters
      {"\x1B\t\n", 4, 32767},                // Escape and Tab
      {"MASTER-QERLO!\n", 99, 962},
      {"-\n", -1, -32768},                   // negative numbers
      {"A B\n", 300, 1000},
  };
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += record(table[static_cast<std::size_t>(i) % table.size()]);
  write_file(kFile, bytes);

  load_highs();
  for (int i = 0; i < 20; ++i) {
    const Entry& want = table[static_cast<std::size_t>(i) % table.size()];
    // The file holds the first table's ten records, then the second's: record 13 is HIGH[1][3].
    Entry got = entry_of(HIGH[i / 10][i % 10]);
    EXPECT_EQ(got.nimi, want.nimi) << "entry " << i;
    EXPECT_EQ(got.level, want.level) << "entry " << i;
    EXPECT_EQ(got.aika, want.aika) << "entry " << i;
  }
  // Without this, a save that wrote nothing would still pass, as the bytes from write_file would
  // be read back.
  std::remove(kFile);
  save_highs();
  EXPECT_EQ(read_file(kFile), bytes);
}

TEST_F(Highs, DamagedFilesLoadWithoutHarm) {
  std::string noise(4096, '\0');
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (char& c : noise) c = static_cast<char>(rng() & 0xFF);
  const std::string valid2 = record({"ONE\n", 1, 2}) + record({"TWO\n", 3, 4});

  auto all_default = [] {
    for (auto& t : HIGH)
      for (auto& e : t) EXPECT_TRUE(is_default(e));
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void()> check;
    // Where this is true, the damaged file is expected to be saved over with a complete table;
    // where false, saving must end the program and leave the bytes alone.
    bool table = true;  // false: not a table, left as it is
  };
  const std::vector<Case> cases = {
      {"empty file", "",
       [] {
         for (auto& t : HIGH)
           for (auto& e : t) EXPECT_TRUE(is_default(e));
       }},
      {"cut inside a name", valid2 + "PAR",
       [] {
         // Whole records before the cut are kept; the broken one and those after it become
         // defaults.
         EXPECT_EQ(entry_of(HIGH[0][1]).nimi, "TWO\n");
         EXPECT_EQ(HIGH[0][1].aika, 4);
         EXPECT_TRUE(is_default(HIGH[0][2]));
         EXPECT_TRUE(is_default(HIGH[1][9]));
       }},
      {"cut inside a number", record({"AB\n", 0, 0}).substr(0, 4),
       [] { EXPECT_TRUE(is_default(HIGH[0][0])); }},
      {"cut after the last name", test::default_file().substr(0, 358),
       [] {
         // 358 of the 360 bytes leave the last record without its second number.
         EXPECT_TRUE(is_default(HIGH[1][8]));
         EXPECT_TRUE(is_default(HIGH[1][9]));
       }},
      {"name without a newline", std::string(30, 'A') + valid2, all_default, false},
      {"zero byte inside a name", record({std::string("AB\0CD\n", 6), 5, 6}) + valid2, all_default, false},
      {"longer than twenty records", test::default_file() + noise, all_default, false},
      {"binary noise", noise, all_default, false},
      {"only newlines", std::string(300, '\n'), all_default, false},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed entries do not pass is_default, so results of the case before cannot satisfy this
    // one.
    std::memset(HIGH, 0, sizeof HIGH);
    write_file(kFile, c.bytes);
    load_highs();
    for (auto& t : HIGH)
      for (auto& e : t) {
        const void* end = std::memchr(e.nimi, '\0', sizeof e.nimi);
        // ASSERT leaves the test here, because strchr below would run past an array with no
        // terminator.
        ASSERT_NE(end, nullptr) << "name not terminated";
        const char* nl = std::strchr(e.nimi, '\n');
        EXPECT_TRUE(nl == nullptr || nl[1] == '\0') << "newline inside a name";
      }
    c.check();
    if (!c.table) {
      EXPECT_THROW(save_highs(), platform::ProgramExit);
      EXPECT_EQ(read_file(kFile), c.bytes) << "a file that is no table was written";
      continue;
    }

    save_highs();
    std::string saved = read_file(kFile);
    EXPECT_TRUE(reads_in_step(saved));
    // Cleared again so that the second save can only repeat what the load brought back. After one
    // save the file must have settled: loading and saving it changes nothing more.
    std::memset(HIGH, 0, sizeof HIGH);
    load_highs();
    save_highs();
    EXPECT_EQ(read_file(kFile), saved) << "second round changed the file";
  }
}

// Ranking into a table whose entry k has k + 2 rows and 100 seconds.
TEST_F(Highs, RankingPlacesAWin) {
  struct Case {
    const char* what;
    long aika;
    // Counted from 0, while the table stores rivi + 1. For example, rivi 5 with 100 seconds is 6
    // rows, which ties with entry 4 (4 + 2 rows, 100 seconds) and goes below it, to place 5.
    int rivi;
    int place;  // 10: no place
    // The stored time is a short, so 32768 and more are expected as 32767. Not used when place is
    // 10.
    int stored_aika;
  };
  const Case cases[] = {
      {"fewer rows than all", 500, 0, 0, 500},
      {"equal rows, less time", 99, 1, 0, 99},
      {"equal rows and time go below", 100, 1, 1, 100},
      {"equal rows, more time", 101, 1, 1, 101},
      {"middle of the table", 100, 5, 5, 100},
      {"tenth place is overwritten", 99, 10, 9, 99},
      {"tie with the tenth stays out", 100, 10, 10, 0},
      {"worse than all", 0, 11, 10, 0},
      {"32768 seconds keep the largest time", 32768, 0, 0, 32767},
      {"a day keeps the largest time", 86400, 0, 0, 32767},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> base;
    for (int k = 0; k < 10; ++k) base.push_back({std::string("E").append(std::to_string(k)).append("\n"), k + 2, 100});
    for (int k = 0; k < 10; ++k) set_entry(HIGH[0][k], base[static_cast<std::size_t>(k)]);
    // A marker in the other table, to show that ranking into HIGH[0] leaves it alone.
    set_entry(HIGH[1][0], {"OTHER\n", 1, 1});

    HeadlessBackend h;
    if (c.place < 10) h.wait(50).text("W").wait(50).key(13);
    test::Screen s(&h);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    setcolor(63);
    // A dot that survives only if check_high does not clear the screen; it is read back at the end
    // of the case.
    putpixel(630, 470, 5);
    check_high(HIGH[0], c.aika, c.rivi);

    std::vector<Entry> want = base;
    if (c.place < 10) {
      want.insert(want.begin() + c.place, Entry{"W\n", c.rivi + 1, c.stored_aika});
      // The table stays at ten: the insert moves the lower entries down and the last drops out. At
      // place 9 the new entry goes in before the old tenth, which is then removed.
      want.pop_back();
    }
    for (int k = 0; k < 10; ++k) {
      Entry got = entry_of(HIGH[0][k]);
      const Entry& w = want[static_cast<std::size_t>(k)];
      EXPECT_EQ(got.nimi, w.nimi) << "entry " << k;
      EXPECT_EQ(got.level, w.level) << "entry " << k;
      EXPECT_EQ(got.aika, w.aika) << "entry " << k;
    }
    EXPECT_EQ(entry_of(HIGH[1][0]).nimi, "OTHER\n");
    EXPECT_EQ(s.pixel(630, 470), c.place < 10 ? 0 : 5) << "screen cleared only for a place";
  }
}

TEST_F(Highs, DefaultTablesGiveAnyWinTheFirstPlace) {
  alusta_highs();
  HeadlessBackend h;
  h.wait(50).text("ME").key(13);
  test::Screen s(&h);
  // Rows count before time: 20 rows beat the default 99 although 5000 seconds is more than 962.
  check_high(HIGH[1], 5000, 19);
  EXPECT_EQ(entry_of(HIGH[1][0]).nimi, "ME\n");
  EXPECT_EQ(HIGH[1][0].level, 20);
  for (int k = 1; k < 10; ++k) EXPECT_EQ(entry_of(HIGH[1][k]).nimi, "MASTER-QERLO!\n");
  EXPECT_EQ(entry_of(HIGH[0][0]).nimi, "MASTER-QERLO!\n");
}

TEST_F(Highs, ReadOnlyFileIsNeitherReadNorReplaced) {
  std::string own;
  for (int i = 0; i < 20; ++i) own += record({"OWN\n", 5, 7});
  write_file(kFile, own);
  chmod(kFile, 0444);

  // Starts false, so the test also fails if the idle callback does not run. The callback looks at
  // HIGH before Escape is sent, while the program is still running.
  bool defaults = false;
  HeadlessBackend h;
  h.wait(100).at_idle([&] {
    defaults = entry_of(HIGH[0][0]).nimi == "MASTER-QERLO!\n" && HIGH[1][9].aika == 962;
  });
  h.key(27);
  testing::internal::CaptureStdout();
  int code = test::run_program(h, program_main);
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(defaults);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "File could not be opened");
  EXPECT_EQ(read_file(kFile), own);
  struct stat st;
  ASSERT_EQ(stat(kFile, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // No other file may remain beside the score file after the refused save.
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{kFile});
}

#ifndef _WIN32
TEST_F(Highs, SaveFailingPartWayKeepsTheOldFile) {
  std::string old = test::default_file();
  // The new name is 14 bytes like the default one, so the record keeps its length and the file
  // stays a valid table that differs from the defaults.
  old.replace(0, 14, "OLD-BUT-GOOD!\n");
  write_file(kFile, old);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered; with the hard limit unchanged, the process may raise it again
  // afterwards.
  rlimit small = saved;
  // Less than the 360 bytes of a table, so the save breaks off partway, yet enough for the short
  // message, which googletest captures through a file of its own.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  HeadlessBackend h;
  h.wait(100).key(27);
  testing::internal::CaptureStdout();
  int code = test::run_program(h, program_main);
  std::string out = testing::internal::GetCapturedStdout();
  // The limit holds for the whole process, so it is put back before the checks and the tests that
  // follow.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "File could not be opened");
  EXPECT_EQ(read_file(kFile), old);
  EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{kFile});
}
#endif

TEST_F(Highs, FileThatCannotBeOpenedEndsTheStart) {
  // A directory under the score file's name makes opening it as a file fail, whatever the
  // permissions. The run must then end before anything is presented.
  std::filesystem::create_directory(kFile);
  HeadlessBackend h;
  h.wait(100).key(27);
  testing::internal::CaptureStdout();
  int code = test::run_program(h, program_main);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "File could not be opened");
  EXPECT_EQ(h.presented(), 0) << "the graphics mode was entered";
}

}  // namespace
}  // namespace qv
