// Helpers shared by the tests: a scratch working directory and headless runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"

namespace qv::test {

// A fresh temporary directory (support_posix.cpp, support_windows.cpp).
std::string make_scratch_dir();

// A fresh temporary directory made the working directory for the test's
// lifetime; the previous one is restored afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  // Copies the shipped BOLD.CHR into the directory.
  void add_bold_font() const;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string old_;
};

// Puts a headless backend in charge and enters the graphics mode, for tests
// that call single routines; undone by the destructor.
class Screen {
 public:
  explicit Screen(platform::HeadlessBackend* backend = nullptr);
  ~Screen();
  platform::HeadlessBackend& backend() { return *backend_; }
  int pixel(int x, int y) const;

 private:
  platform::HeadlessBackend own_;
  platform::HeadlessBackend* backend_;
};

// Runs `body` in a child process and returns what it returned: the child may
// change its user or its mounts, and one that blocks ends with the alarm
// after `seconds` instead of hanging the suite (the result then says so).
// POSIX systems only.
std::string in_child(const std::function<std::string()>& body, int seconds = 20);

// Sets the environment variable `name` to `value`, or removes it for nullptr.
void set_env(const char* name, const char* value);

// Runs `entry` headless as a fresh process would: the program's shared state
// reset, then a fresh machine under `backend`. Returns the exit code, or
// platform::kScriptExhausted when the script ran dry first.
int run_program(platform::HeadlessBackend& backend, int (*entry)());

// Start-up as the program does (init_all: the tables from the working
// directory, graphics, palette, mouse), then `games_to_play` games entered
// with the drawing state and pointer limits the main menu leaves, then
// shutdown (close_all: the tables saved). A quit request (window closed,
// SIGTERM) ends the games as it ends the program, and sets `quit_seen`. Run
// them in a ScratchDir, through run_program.
inline int games_to_play = 1;
inline bool quit_seen = false;
int four_hole_program();
int six_hole_program();

// The hidden row a game started at calendar second `second` draws: `monta`
// codes 1..`max`, worked out from the generator's recurrence without the
// game's code.
std::vector<int> hidden_row(long second, int monta = 4, int max = 8);

// One high-score record as the file holds it: `name_bytes` as they stand (a
// name normally ends in a newline), then the rows and the seconds as 16-bit
// words, low byte first.
std::string record_bytes(const std::string& name_bytes, int rows, int seconds);
// The record of an entry named `name` (its newline added).
inline std::string record(const std::string& name, int rows, int seconds) {
  return record_bytes(name + "\n", rows, seconds);
}
// `n` default records; default_records(20) is the file of the default tables.
std::string default_records(int n);
inline std::string default_file() { return default_records(20); }

// Labels the 4-connected regions of the 640 x 480 screen's pixels for which
// `open(index)` holds into `labels` (-1 elsewhere); returns their number.
int label_regions(const std::function<bool(int)>& open, std::vector<int>& labels);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace qv::test
