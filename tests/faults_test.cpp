// Faults from outside: clicks where nothing reads the mouse, the window
// closed and SIGTERM or SIGINT at random moments of random play, and a save
// into a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "menu/menu.h"
#include "menu/nimi.h"
#include "platform/backends/headless/headless.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/game_support.h"
#include "tests/menu_support.h"
#include "tests/random_play.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
using test::View;

// Name entry reads only the keyboard: a click there must not hold back the
// keys typed after it.
TEST(Faults, ClickDuringNameEntryDoesNotStopTheKeys) {
  HeadlessBackend h;
  h.wait(50).click(300, 300).down(1).text("AB").up(1).key(13);
  test::Screen s(&h);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
  char texti[22];
  nimi(texti);
  EXPECT_STREQ(texti, "AB\n");
}

// --- Quitting at random moments ---------------------------------------------

enum class Fault { WindowClosed, Term, Int };

// A headless backend that, once armed, delivers a fault at a chosen poll:
// the window's close request, or a real signal to the process.
class FaultBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void arm(Fault f, int polls) {
    fault_ = f;
    countdown_ = polls;
  }
  bool fired() const { return fired_; }
  View view_at_fault = View::Other;
  HIGHTYPE tables_at_fault[2][10];

  void pump() override {
    HeadlessBackend::pump();
    if (countdown_ < 0 || countdown_-- > 0) return;
    fired_ = true;
    view_at_fault = test::classify();
    std::memcpy(tables_at_fault, HIGH, sizeof HIGH);
    switch (fault_) {
      case Fault::WindowClosed: platform::machine().queue(platform::InputEvent{platform::InputEvent::Quit}); break;
      case Fault::Term: std::raise(SIGTERM); break;
      case Fault::Int: std::raise(SIGINT); break;
    }
  }

 private:
  Fault fault_ = Fault::WindowClosed;
  int countdown_ = -1;
  bool fired_ = false;
};

// The program's own handlers for SIGINT and SIGTERM while a test runs.
class SignalHandlers {
 public:
  SignalHandlers() {
    sigaction(SIGINT, nullptr, &old_int_);
    sigaction(SIGTERM, nullptr, &old_term_);
    platform::host::install_quit_signals();
  }
  ~SignalHandlers() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
  }

 private:
  struct sigaction old_int_{}, old_term_{};
};

bool same_entry(const HIGHTYPE& a, const HIGHTYPE& b) {
  return std::strcmp(a.nimi, b.nimi) == 0 && a.level == b.level && a.aika == b.aika;
}

TEST(Faults, QuitAtARandomMomentSavesEveryEntryStoredSoFar) {
  SignalHandlers handlers;
  test::ScratchDir dir;
  dir.add_bold_font();
  std::mt19937 rng(7);
  test::Coverage cov;
  int name_entry_faults = 0;
  for (Fault fault : {Fault::WindowClosed, Fault::Term, Fault::Int}) {
    // Of each kind eight faults at random moments, then three while a name
    // is being typed; a run that ends before its fault (a stray click on
    // EXIT AND SAVE HIGHSCORES, no win) is checked all the same.
    int fired = 0;
    for (int trial = 0; fired < 11 && trial < 60; ++trial) {
      const bool in_name_entry = fired >= 8;
      SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + ", trial " + std::to_string(trial));
      const long calendar = 1'200'000'000L + 100'000L * cov.runs;
      FaultBackend h(calendar);
      const int budget = std::uniform_int_distribution<int>(300, in_name_entry ? 8000 : 3000)(rng);
      const int at_event = std::uniform_int_distribution<int>(1, budget - 60)(rng);
      const int after_polls = std::uniform_int_distribution<int>(0, 300)(rng);
      test::RandomPlayer player(rng, h, calendar, budget, cov);
      player.may_leave = false;
      bool armed = false;
      player.on_event = [&](int n) {
        if (!in_name_entry && n == at_event) h.arm(fault, after_polls);
      };
      player.after_step = [&](View v) {
        if (in_name_entry && v == View::NameEntry && !armed) h.arm(fault, after_polls / 4);
        armed = armed || (in_name_entry && v == View::NameEntry);
      };
      player.begin();
      const int code = test::run_program(h, program_main);
      ++cov.runs;
      ASSERT_TRUE(player.failure().empty()) << player.failure();
      EXPECT_EQ(code, 0);
      fired += h.fired();

      // The file holds the tables as they were in memory at the end...
      const std::string saved = test::read_file(dir.file("vornhigh.kvx"));
      EXPECT_EQ(saved, test::encode_tables());
      HIGHTYPE at_end[2][10];
      std::memcpy(at_end, HIGH, sizeof HIGH);
      std::memset(HIGH, 0, sizeof HIGH);
      load_highs();
      EXPECT_EQ(test::table_fault(), "");
      EXPECT_EQ(test::encode_tables(), saved);
      if (!h.fired()) continue;
      // ...which are those at the fault, and during name entry also the
      // winner's entry with the name typed so far.
      int differ = 0;
      for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 10; ++k) differ += !same_entry(at_end[t][k], h.tables_at_fault[t][k]);
      if (h.view_at_fault == View::NameEntry) {
        ++name_entry_faults;
        EXPECT_EQ(differ, 1);
      } else {
        EXPECT_FALSE(in_name_entry);
        EXPECT_EQ(differ, 0);
      }
    }
    EXPECT_EQ(fired, 11);
  }
  RecordProperty("runs", cov.runs);
  RecordProperty("faults_during_name_entry", name_entry_faults);
}

// --- A full disk -------------------------------------------------------------

// In a child process with a mount namespace of its own: a 64 KiB tmpfs as
// the working directory, the old high-score file in it, the rest of it
// filled; then a game won and the menu left, whose save cannot be written.
// Returns "ok", "skip: ..." or what went wrong.
std::string full_disk_run(const std::string& path) {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("skip: no mount namespace: ") + std::strerror(errno);
    test::write_file("/proc/self/setgroups", "deny");
    test::write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    test::write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("skip: mounts not private: ") + std::strerror(errno);
  if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0)
    return std::string("skip: no tmpfs: ") + std::strerror(errno);
  if (chdir(path.c_str()) != 0) return "cannot enter the tmpfs";

  std::string old = test::default_file();
  old.replace(0, 14, "OLD-BUT-GOOD!\n");
  test::write_file("vornhigh.kvx", old);
  if (test::read_file("vornhigh.kvx") != old) return "old file not written";
  {
    int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(4096, 'F');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const int why = errno;
    close(fd);
    if (why != ENOSPC) return std::string("filling the disk: ") + std::strerror(why);
  }

  // START GAME in the first second, the hidden row at once, a name, Escape.
  constexpr long kCalendar = 1'700'000'000L;
  HeadlessBackend h(kCalendar);
  h.wait(200).click(320, 293).wait(300);
  test::play_row(h, 0, test::hidden_row(kCalendar));
  test::press(h, test::GO);
  h.wait(200).key(' ').wait(200).text("NEW").key(13).wait(300).key(27).wait(100);

  int out[2];
  if (pipe(out) != 0) return "pipe";
  std::fflush(stdout);
  const int saved_stdout = dup(1);
  dup2(out[1], 1);
  const int code = test::run_program(h, program_main);
  std::fflush(stdout);
  dup2(saved_stdout, 1);
  close(out[1]);
  char buf[256];
  const ssize_t n = read(out[0], buf, sizeof buf);
  const std::string printed(buf, n > 0 ? static_cast<std::size_t>(n) : 0);

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());

  if (std::strcmp(HIGH[0][0].nimi, "NEW\n") != 0) return "the game was not won";
  if (code != 1) return "exit code " + std::to_string(code);
  if (printed != "File could not be opened") return "printed '" + printed + "'";
  if (test::read_file("vornhigh.kvx") != old) return "the old file changed";
  if (names != std::vector<std::string>{"filler", "vornhigh.kvx"}) return "files left: " + std::to_string(names.size());
  return "ok";
}

TEST(Faults, SaveIntoAFullDiskKeepsTheOldFileAndEndsWithCode1) {
  test::ScratchDir dir;
  const std::string r = test::in_child([&] { return full_disk_run(dir.path()); }, 60);
  if (r.rfind("skip:", 0) == 0) GTEST_SKIP() << r;
  EXPECT_EQ(r, "ok");
}

}  // namespace
}  // namespace qv
