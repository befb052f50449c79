// The high-score file among the things a folder can hold: FIFOs, folders,
// symbolic links, read-only folders, other users' files, damaged files and
// the temporaries of killed runs, each through the real start and save; saves
// killed at random moments; several games saving into one folder at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "platform/backends/headless/headless.h"
#include "platform/hosts/file_host.h"
#include "platform/hosts/paths.h"
#include "platform/hosts/settings.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"
#include "tests/files_support.h"
#include "tests/game_support.h"
#include "tests/menu_support.h"
#include "tests/support.h"

namespace qv {
namespace {

using platform::HeadlessBackend;
namespace fs = std::filesystem;

using test::cut_file;
using test::expect_refused;
using test::good_file;
using test::kCalendar;
using test::kDefaultRecord;
using test::RunResult;
using test::scores_at;
using test::win_and_leave;
using test::winners_in_file;
constexpr const char* kFile = test::kScoresFile;
// Users the cases run as or give files to, when the test runs as root.
constexpr uid_t kOtherUser = 54321;
constexpr uid_t kPlayer = 54322;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

int temporaries_in(const std::string& dir) {
  int n = 0;
  for (const auto& name : names_in(dir)) n += name.rfind(".vornhigh.kvx.qv-tmp-", 0) == 0;
  return n;
}

// Output to `fd` while it lives, caught in a pipe.
class Caught {
 public:
  explicit Caught(int fd) : fd_(fd) {
    if (pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
    std::fflush(nullptr);
    saved_ = dup(fd_);
    dup2(pipe_[1], fd_);
  }
  std::string text() {
    std::fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    close(pipe_[1]);
    char buf[1024];
    const ssize_t n = read(pipe_[0], buf, sizeof buf);
    close(pipe_[0]);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  }

 private:
  int fd_, saved_ = -1;
  int pipe_[2];
};

// The whole program, headless: start, the menu, Escape, shutdown. `at_menu`
// runs once the menu waits. What the program prints is caught.
RunResult start_and_leave(const std::function<void()>& at_menu = {}) {
  std::memset(HIGH, 0, sizeof HIGH);
  level = 0;
  ch = 0;
  HeadlessBackend h;
  h.wait(100);
  if (at_menu) h.at_idle(at_menu);
  h.key(27);
  Caught out(1), err(2);
  const int code = platform::run_headless(h, program_main);
  std::string errors = err.text();
  return {code, out.text(), h.presented(), h.told(), errors};
}

std::string expect_saved(const RunResult& r, const std::string& path, const std::string& bytes) {
  if (r.code != 0) return "exit code " + std::to_string(r.code) + ", printed '" + r.printed + "'";
  if (!r.told.empty()) return "told the player '" + r.told[0] + "'";
  if (test::read_file(path) != bytes) return "the file does not hold the tables";
  return "";
}

// Played on from a start that told the player, once, that the scores at
// `path` cannot be saved, for a reason holding `why`, then left: the save
// fails as for a read-only file.
std::string expect_told_not_saved(const RunResult& r, const std::string& path, const std::string& why) {
  if (r.told.size() != 1) return std::to_string(r.told.size()) + " messages for the player";
  const std::string& t = r.told[0];
  if (t.rfind("The high scores cannot be saved: " + path, 0) != 0 || t.find(why) == std::string::npos)
    return "told '" + t + "'";
  std::string line = t;
  std::replace(line.begin(), line.end(), '\n', ' ');
  if (r.errors.find("quarvellon: " + line + "\n") == std::string::npos) return "the console said '" + r.errors + "'";
  if (r.presents == 0) return "the game did not start";
  if (r.code != 1 || r.printed != "File could not be opened")
    return "exit code " + std::to_string(r.code) + ", printed '" + r.printed + "'";
  return "";
}

struct stat stat_of(const std::string& path) {
  struct stat st{};
  lstat(path.c_str(), &st);
  return st;
}

bool as_root() { return geteuid() == 0; }

// Runs the rest of the case as the user `uid`, for whom permission bits apply.
void become(uid_t uid) {
  if (setegid(static_cast<gid_t>(uid)) != 0 || seteuid(uid) != 0) _exit(3);
}

void give(const std::string& path, uid_t uid) {
  if (lchown(path.c_str(), uid, static_cast<gid_t>(uid)) != 0) _exit(3);
}

// Each case runs in its own folder, in a child process, and returns "" when
// all is as it should be, "skip: ..." when it cannot be set up here.
struct FileCase {
  const char* what;
  std::function<std::string()> run;
};

const std::vector<FileCase>& file_cases() {
  static const std::vector<FileCase> cases = {
      {"FIFO as the high-score file",
       [] {
         mkfifo(kFile, 0666);
         std::string bad = expect_refused(start_and_leave());
         if (!bad.empty()) return bad;
         return S_ISFIFO(stat_of(kFile).st_mode) ? std::string() : std::string("the FIFO was replaced");
       }},
      {"folder as the high-score file", [] {
         fs::create_directory(kFile);
         return expect_refused(start_and_leave());
       }},
      {"FIFO as the title font",
       [] {
         test::write_file(kFile, cut_file());
         platform::Pixels without_font{};
         RunResult plain = start_and_leave([&] { without_font = platform::machine().pixels; });
         mkfifo("BOLD.CHR", 0666);
         platform::Pixels with_fifo{};
         RunResult r = start_and_leave([&] { with_fifo = platform::machine().pixels; });
         if (plain.code != 0) return std::string("the run without a font failed");
         if (with_fifo != without_font) return std::string("the menu differs from one without the font");
         return expect_saved(r, kFile, good_file());
       }},
      {"symbolic link to a file in another folder",
       [] {
         fs::create_directory("../shared");
         test::write_file("../shared/scores.kvx", cut_file());
         fs::create_symlink("../shared/scores.kvx", kFile);
         std::string bad = expect_saved(start_and_leave(), "../shared/scores.kvx", good_file());
         if (!bad.empty()) return bad;
         if (!S_ISLNK(stat_of(kFile).st_mode)) return std::string("the link was replaced");
         if (names_in(".") != std::vector<std::string>{kFile}) return std::string("files left beside the link");
         if (names_in("../shared") != std::vector<std::string>{"scores.kvx"})
           return std::string("files left beside the target");
         return std::string();
       }},
      {"set-ID and sticky bits are not carried onto the new file",
       [] {
         auto octal = [](mode_t m) {
           char text[8];
           std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(m & 07777));
           return std::string(text);
         };
         for (mode_t mode : {04755, 02755, 01755, 06775}) {
           test::write_file(kFile, cut_file());
           chmod(kFile, mode);
           if ((stat_of(kFile).st_mode & 07777) != mode) return "skip: mode " + octal(mode) + " cannot be set here";
           std::string bad = expect_saved(start_and_leave(), kFile, good_file());
           if (!bad.empty()) return octal(mode) + ": " + bad;
           if ((stat_of(kFile).st_mode & 07777) != (mode & 0777))
             return octal(mode) + ": saved with mode " + octal(stat_of(kFile).st_mode);
         }
         return std::string();
       }},
      {"the player's own link to a file not made yet",
       [] {
         fs::create_directory("../kept");
         fs::create_symlink("../kept/scores.kvx", kFile);
         std::string bad = expect_saved(start_and_leave(), "../kept/scores.kvx", test::default_file());
         if (!bad.empty()) return bad;
         if (!S_ISLNK(stat_of(kFile).st_mode)) return std::string("the link was replaced");
         if (names_in(".") != std::vector<std::string>{kFile}) return std::string("files left beside the link");
         if (names_in("../kept") != std::vector<std::string>{"scores.kvx"}) return std::string("files left beside the target");
         if (!as_root()) return std::string();
         // Another user's such link, in a folder all may write, is not followed.
         fs::create_directory("../open");
         chmod("../open", 01777);
         fs::create_symlink(fs::absolute("../kept/planted.kvx"), "../open/vornhigh.kvx");
         give("../open/vornhigh.kvx", kOtherUser);
         bad = test::in_child([&] {
           become(kPlayer);
           scores_at("../open/vornhigh.kvx");
           return expect_told_not_saved(start_and_leave(), "../open/vornhigh.kvx", "link");
         });
         if (!bad.empty()) return "another user's link: " + bad;
         return fs::exists("../kept/planted.kvx") ? std::string("the planted link's target was made") : std::string();
       }},
      {"symbolic link that leads nowhere",
       [] {
         fs::create_symlink("../nowhere/scores.kvx", kFile);
         std::string bad = expect_refused(start_and_leave());
         if (!bad.empty()) return bad;
         return S_ISLNK(stat_of(kFile).st_mode) ? std::string() : std::string("the link was replaced");
       }},
      {"symbolic link to a FIFO",
       [] {
         mkfifo("fifo", 0666);
         fs::create_symlink("fifo", kFile);
         return expect_refused(start_and_leave());
       }},
      {"read-only folder with a writable file",
       [] {
         test::write_file(kFile, cut_file());
         if (as_root()) {
           give(".", kPlayer);
           give(kFile, kPlayer);
           become(kPlayer);
         }
         const ino_t inode = stat_of(kFile).st_ino;
         chmod(".", 0555);
         RunResult r = start_and_leave();
         chmod(".", 0755);
         std::string bad = expect_saved(r, kFile, good_file());
         if (!bad.empty()) return bad;
         if (stat_of(kFile).st_ino != inode) return std::string("not written in place");
         if (names_in(".") != std::vector<std::string>{kFile}) return std::string("files left");
         return std::string();
       }},
      {"another user's file, saved by the superuser",
       [] {
         if (!as_root()) return std::string("skip: needs root to give a file away");
         test::write_file(kFile, cut_file());
         chmod(kFile, 0646);
         give(kFile, kOtherUser);
         std::string bad = expect_saved(start_and_leave(), kFile, good_file());
         if (!bad.empty()) return bad;
         struct stat st = stat_of(kFile);
         if (st.st_uid != kOtherUser || st.st_gid != kOtherUser) return std::string("the owner changed");
         if ((st.st_mode & 07777) != 0646) return std::string("the permissions changed");
         return std::string();
       }},
      {"another user's writable file, saved by a user",
       [] {
         if (!as_root()) return std::string("skip: needs root to give a file away");
         test::write_file(kFile, cut_file());
         chmod(kFile, 0666);
         give(kFile, kOtherUser);
         chmod(".", 0777);
         become(kPlayer);
         const ino_t inode = stat_of(kFile).st_ino;
         std::string bad = expect_saved(start_and_leave(), kFile, good_file());
         if (!bad.empty()) return bad;
         struct stat st = stat_of(kFile);
         if (st.st_uid != kOtherUser) return std::string("the file was taken over");
         if (st.st_ino != inode) return std::string("not written in place");
         if (names_in(".") != std::vector<std::string>{kFile}) return std::string("files left");
         return std::string();
       }},
      {"empty file",
       [] {
         test::write_file(kFile, "");
         return expect_saved(start_and_leave(), kFile, test::default_file());
       }},
      {"file cut inside a record",
       [] {
         test::write_file(kFile, cut_file());
         return expect_saved(start_and_leave(), kFile, good_file());
       }},
      {"temporaries of killed runs beside a player's backups",
       [] {
         test::write_file(kFile, good_file());
         test::write_file(".vornhigh.kvx.qv-tmp-Ab3dE9", "half");
         const std::vector<std::string> want = {".vornhigh.kvx.202412", ".vornhigh.kvx.Ab3dE9",
                                                ".vornhigh.kvx.backup", ".vornhigh.kvx.bak001",
                                                ".vornhigh.kvx.kept",   kFile};
         for (const auto& name : want)
           if (name != kFile) test::write_file(name, "mine");
         std::vector<std::string> at_menu;
         RunResult r = start_and_leave([&] { at_menu = names_in("."); });
         if (at_menu != want) return std::string("the start did not remove exactly the stale temporary");
         std::string bad = expect_saved(r, kFile, good_file());
         if (!bad.empty()) return bad;
         return names_in(".") == want ? std::string() : std::string("files left after the save");
       }},
      {"--scores naming a file beside the player's backups of it",
       [] {
         scores_at("mine.kvx");
         test::write_file("mine.kvx", cut_file());
         test::write_file(".mine.kvx.qv-tmp-x1Y2z3", "half");
         const std::vector<std::string> want = {".mine.kvx.backup", ".mine.kvx.bak001", "mine.kvx"};
         test::write_file(".mine.kvx.backup", "mine");
         test::write_file(".mine.kvx.bak001", "mine");
         std::string bad = expect_saved(start_and_leave(), "mine.kvx", good_file());
         if (!bad.empty()) return bad;
         return names_in(".") == want ? std::string() : std::string("not exactly the stale temporary removed");
       }},
      {"the title font, a text file and a short note as --scores: left as they are",
       [] {
         const std::string font = test::read_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR");
         const std::vector<std::pair<std::string, std::string>> files = {
             {"BOLD.CHR", font},
             {"notes.txt", "Buy milk\nCall Anna at six\nThe high scores live in vornhigh.kvx\n"},
             {"utf8.txt", "K\xc3\xa4ytt\xc3\xa4j\xc3\xa4n muistiinpanot\n\xc3\xa4\xc3\xb6\n"},
         };
         for (const auto& [name, bytes] : files) {
           test::write_file(name, bytes);
           scores_at(name);
           std::string bad = expect_told_not_saved(start_and_leave(), name, "not a high-score file");
           if (!bad.empty()) return name + ": " + bad;
           if (test::read_file(name) != bytes) return name + " was written";
         }
         return std::string();
       }},
      {"write-only file",
       [] {
         test::write_file(kFile, good_file());
         chmod(kFile, 0200);
         std::string bad = expect_refused(start_and_leave());
         if (!bad.empty()) return bad;
         chmod(kFile, 0600);
         return test::read_file(kFile) == good_file() ? std::string() : std::string("the file changed");
       }},
      {"another user's link in a folder all may write, sticky or not",
       [] {
         if (!as_root()) return std::string("skip: needs root to plant another user's link");
         fs::create_directory("home");
         test::write_file("home/.profile", "export PATH\n");
         give("home", kPlayer);
         give("home/.profile", kPlayer);
         for (mode_t mode : {01777, 0777}) {
           fs::create_directory("shared");
           chmod("shared", mode);
           const std::string link = "shared/vornhigh.kvx";
           fs::create_symlink(fs::absolute("home/.profile"), link);
           give(link, kOtherUser);
           std::string bad = test::in_child([&] {
             become(kPlayer);
             scores_at(link);
             return expect_told_not_saved(start_and_leave(), link, "link");
           });
           if (!bad.empty()) return std::to_string(mode) + ": " + bad;
           if (test::read_file("home/.profile") != "export PATH\n") return std::string("the player's file was written");
           // The player's own link there is followed.
           give(link, kPlayer);
           bad = test::in_child([&] {
             become(kPlayer);
             scores_at(link);
             return expect_saved(start_and_leave(), "home/.profile", test::default_file());
           });
           if (!bad.empty()) return "own link: " + bad;
           test::write_file("home/.profile", "export PATH\n");
           fs::remove_all("shared");
         }
         return std::string();
       }},
      {"a new table where none can be made",
       [] {
         test::write_file("afile", "x");
         fs::create_directory("closed");
         if (as_root()) give("closed", kPlayer);
         chmod("closed", 0555);
         struct Place {
           std::string file;
           bool make_dir;
           const char* why;
         };
         const std::vector<Place> places = {
             {"missing/vornhigh.kvx", false, std::strerror(ENOENT)},
             {"afile/quarvellon/vornhigh.kvx", true, std::strerror(ENOTDIR)},
             {"closed/vornhigh.kvx", false, std::strerror(EACCES)},
             {"/proc/vornhigh.kvx", false, ""},
         };
         for (const auto& p : places) {
           std::string bad = test::in_child([&] {
             if (as_root()) become(kPlayer);
             scores_at(p.file, p.make_dir);
             return expect_told_not_saved(start_and_leave(), p.file, p.why);
           });
           if (!bad.empty()) return p.file + ": " + bad;
         }
         if (fs::exists("missing") || fs::exists("/proc/vornhigh.kvx") || !names_in("closed").empty())
           return std::string("something was made");
         // A folder that can be made is, at the start, and nothing else.
         scores_at("made/quarvellon/vornhigh.kvx", true);
         std::vector<std::string> at_menu;
         RunResult r = start_and_leave([&] { at_menu = names_in("made/quarvellon"); });
         if (!at_menu.empty()) return std::string("files at the start in a made folder");
         return expect_saved(r, "made/quarvellon/vornhigh.kvx", test::default_file());
       }},
      {"a home that is not there: told once at the start, nothing made under it",
       [] {
         // Run as the user who could make it (root may make /nonexistent).
         platform::Locations where;
         where.home = fs::absolute("gone").string();
         where.scores_file = where.home + "/.local/share/quarvellon/vornhigh.kvx";
         where.make_scores_dir = true;
         where.shots_dir = where.home + "/Pictures/Quarvellon";
         platform::set_locations(where);
         const std::string told = "the home folder " + where.home + " does not exist";
         std::string bad = expect_told_not_saved(start_and_leave(), where.scores_file, told);
         if (!bad.empty()) return bad;
         std::string why;
         if (platform::save_settings(where.home + "/.config/quarvellon/settings", {true}, why))
           return std::string("the settings were saved");
         if (why.find(told) == std::string::npos) return "settings: " + why;
         platform::screenshots_dir(true);
         if (fs::exists("gone")) return std::string("something was made under the home");
         return std::string();
       }},
  };
  return cases;
}

TEST(Files, EveryKindOfFileThroughTheRealStartAndSave) {
  test::ScratchDir dir;
  chmod(dir.path().c_str(), 0755);
  int n = 0;
  std::string skipped;
  for (const auto& c : file_cases()) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir.file("case" + std::to_string(n++));
    fs::create_directory(folder);
    const std::string r = test::in_child([&] {
      if (chdir(folder.c_str()) != 0) return std::string("cannot enter the case folder");
      return c.run();
    });
    if (r.rfind("skip:", 0) == 0) {
      skipped += std::string("\n  ") + c.what + ": " + r;
      continue;
    }
    EXPECT_EQ(r, "");
  }
  // The other cases have run; a failure among them still fails the test.
  if (!skipped.empty()) GTEST_SKIP() << "cases that cannot run here:" << skipped;
}

// Records that use the whole range of the format: names of every length
// and of any bytes but the zero byte and the line feed, row counts and times
// from -32768 to 32767. The four-hole table is in ranking order.
std::string full_range_table() {
  const std::vector<std::tuple<std::string, int, int>> records = {
      {"", -32768, -32768},
      {"ABCDEFGHIJKLMNOPQRST", -32768, 32767},
      {"\x01\x1a\x7f\xff", -1, 5},
      {"\x8e\x99\x8f", 0, 0},
      {"-", 1, -32768},
      {"A B", 1, 32767},
      {"\t\x1b\r", 999, 1},
      {"X", 1000, -5},
      {"Y", 32767, -32768},
      {"Z", 32767, 32767},
  };
  std::string s;
  for (int t = 0; t < 2; ++t)
    for (const auto& [name, rows, time] : records) s += test::record(name, t ? -rows - 1 : rows, time);
  return s;
}

bool same_file_as(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_blocks == b.st_blocks &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The format's verdict on the file at `path`, as the browser's upload check
// takes it, on the file's bytes as they lie (mapped, so a sparse file of any
// size costs nothing).
HighsFileKind verdict_on(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  struct stat st{};
  fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size);
  void* at = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  const HighsFileKind kind = judge_highs_file(static_cast<const unsigned char*>(at), size);
  if (at) munmap(at, size);
  return kind;
}

// What lies where the tables belong, judged once by the format: the start
// loads a table, whole or cut, and the save writes it back (a cut one
// completed with default entries); anything else is left byte for byte,
// with the line at start that says so. The browser's upload check takes the
// same verdict and accepts a whole table only.
TEST(Files, WhatIsATableIsTheFormatsOneRule) {
  using K = HighsFileKind;
  struct Case {
    const char* what;
    std::function<void()> make;  // makes kFile
    K kind;
    std::string saved;  // for a table: the file after a start and Escape
  };
  auto bytes = [](const std::string& b) { return [b] { test::write_file(kFile, b); }; };
  auto sparse = [](off_t size) {
    return [size] {
      test::write_file(kFile, "");
      if (truncate(kFile, size) != 0) _exit(3);
    };
  };
  std::string image(8192, '\0');  // an ext2 file system's first blocks: boot block, superblock
  image.replace(1024, 8, std::string("\x00\x01\x00\x00\x00\x04\x00\x00", 8));
  image.replace(1080, 2, "\x53\xef");
  image.replace(1144, 6, "scores");
  std::string boot(512, '\0');  // a FAT boot sector
  boot.replace(0, 11, "\xeb\x3c\x90MSDOS5.0");
  boot.replace(510, 2, "\x55\xaa");
  const std::string full = full_range_table();
  const std::string cut = full.substr(0, full.size() - 3);
  std::string longest;
  for (int i = 0; i < 20; ++i) longest += test::record(std::string(20, static_cast<char>('A' + i)), i, i);
  std::string twenty_one = std::string(21, 'Z') + std::string("\x04\0\x05\0", 4) + "CUT";
  const std::string nul_name = test::record(std::string("AB\0CD", 5), 5, 6) + test::default_records(19);

  const std::vector<Case> cases = {
      {"an ext2 image", bytes(image), K::not_table, ""},
      {"a FAT boot sector", bytes(boot), K::not_table, ""},
      {"4 KB of zeros", bytes(std::string(4096, '\0')), K::not_table, ""},
      {"one zero byte", bytes(std::string(1, '\0')), K::not_table, ""},
      {"a sparse file of 10 MB", sparse(10 << 20), K::not_table, ""},
      {"a sparse file of 1 GB", sparse(off_t{1} << 30), K::not_table, ""},
      {"a table of the whole 16-bit range", bytes(full), K::whole, full},
      {"that table cut inside its last record", bytes(cut), K::cut,
       full.substr(0, full.size() - 6) + test::default_records(1)},
      {"that table and a line feed", bytes(full + "\n"), K::not_table, ""},
      {"that table and a zero byte", bytes(full + std::string(1, '\0')), K::not_table, ""},
      {"twenty names of 20 characters: 500 bytes", bytes(longest), K::whole, longest},
      {"those and one byte more", bytes(longest + "A"), K::not_table, ""},
      {"a zero byte in a name", bytes(nul_name), K::not_table, ""},
      {"a name of 21 bytes without its line feed", bytes(twenty_one), K::not_table, ""},
      {"an empty file", bytes(""), K::cut, test::default_file()},
  };
  ASSERT_EQ(longest.size(), 500u);
  test::ScratchDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir.file("case" + std::to_string(n++));
    fs::create_directory(folder);
    const std::string r = test::in_child([&] {
      if (chdir(folder.c_str()) != 0) return std::string("cannot enter the case folder");
      c.make();
      const HighsFileKind kind = verdict_on(kFile);
      if (kind != c.kind) return "judged " + std::to_string(static_cast<int>(kind));
      const struct stat before = stat_of(kFile);
      const std::string was = before.st_size <= 1 << 16 ? test::read_file(kFile) : "";
      RunResult run = start_and_leave();
      if (c.kind != K::not_table) return expect_saved(run, kFile, c.saved);
      std::string bad = expect_told_not_saved(run, kFile, "is not a high-score file, and is left as it is");
      if (!bad.empty()) return bad;
      if (!same_file_as(stat_of(kFile), before)) return std::string("the file was touched");
      if (!was.empty() && test::read_file(kFile) != was) return std::string("the file changed");
      return names_in(".") == std::vector<std::string>{kFile} ? std::string() : std::string("files left");
    });
    EXPECT_EQ(r, "");
  }
}

// A win ranked into a table of the whole range takes its place among the
// negative and the largest row counts; every other byte stays.
TEST(Files, AFullRangeTableIsRankedAndWrittenBackByteForByte) {
  test::ScratchDir dir;
  const std::string full = full_range_table();
  test::write_file(kFile, full);
  HeadlessBackend h(kCalendar);
  ASSERT_EQ(win_and_leave(h, kCalendar, "WIN"), 0);
  const std::string saved = test::read_file(kFile);
  // Row 1 in a few seconds: below (1, -32768), above (1, 32767).
  std::vector<std::size_t> at = {0};
  for (std::size_t p = 0; at.size() <= 20; p = at.back()) at.push_back(full.find('\n', p) + 5);
  const std::size_t place = at[5];
  ASSERT_EQ(saved.compare(0, place, full, 0, place), 0);
  ASSERT_EQ(saved.substr(place, 4), "WIN\n");
  ASSERT_EQ(saved.substr(place + 4, 2), std::string("\x01\0", 2));
  const int time = static_cast<unsigned char>(saved[place + 6]) | (static_cast<unsigned char>(saved[place + 7]) << 8);
  EXPECT_LT(time, 60);
  EXPECT_EQ(saved.substr(place + 8), full.substr(place, at[9] - place) + full.substr(at[10]));
}

// A save killed at any moment leaves the old file or the new one, never a
// part; a temporary file it leaves is gone after the next start.
TEST(Files, KilledSavesLeaveNoTemporaryBehindTheNextStart) {
  test::ScratchDir dir;
  auto child = [] {
    start_and_leave();
    _exit(0);
  };
  // How long a whole run takes here, to aim the kills at its end.
  test::write_file(kFile, cut_file());
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) child();
  waitpid(pid, nullptr, 0);
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(test::read_file(kFile), good_file());

  std::mt19937 rng(11);
  std::uniform_int_distribution<long> delay(0, run_us + run_us / 2);
  int left_behind = 0, completed = 0;
  for (int i = 0; i < 60; ++i) {
    test::write_file(kFile, cut_file());
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child();
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    completed += WIFEXITED(status);
    const std::string now = test::read_file(kFile);
    ASSERT_TRUE(now == cut_file() || now == good_file()) << "kill " << i << " left a part of a file";
    left_behind += temporaries_in(".");
  }
  RecordProperty("runs_completed", completed);
  RecordProperty("temporaries_after_kills", left_behind);

  int at_menu = -1;
  const std::string r = test::in_child([&] {
    RunResult run = start_and_leave([&] { at_menu = temporaries_in("."); });
    if (at_menu != 0) return std::to_string(at_menu) + " temporaries after the start";
    return run.code == 0 ? std::string() : std::string("the run failed");
  });
  EXPECT_EQ(r, "");
  EXPECT_EQ(temporaries_in("."), 0);
}

// Games started in one folder from the same tables, each winning (but one)
// and all saving at the same moment: every win is in the file, once.
TEST(Files, GamesSavingIntoOneFolderKeepEveryWin) {
  test::ScratchDir dir;
  const std::vector<std::string> players = {"ALICE", "BOB", "CAROL", "DAVE", ""};
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> pids;
  for (const auto& name : players) {
    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(30);
      HeadlessBackend h(kCalendar);
      h.wait(100).at_idle([&] {
        char c = 1;
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
      });
      _exit(win_and_leave(h, kCalendar, name) == 0 ? 0 : 4);
    }
    pids.push_back(pid);
  }
  char c;
  for (std::size_t i = 0; i < players.size(); ++i) ASSERT_EQ(read(ready[0], &c, 1), 1);
  const std::string all(players.size(), 'g');
  ASSERT_EQ(write(go[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game failed";
  }

  std::memset(HIGH, 0, sizeof HIGH);
  load_highs();
  std::vector<std::string> winners;
  for (int k = 0; k < 10; ++k) {
    std::string n = HIGH[0][k].nimi;
    if (n == "MASTER-QERLO!\n") continue;
    EXPECT_LT(k, 4) << "a win below a default entry";
    EXPECT_EQ(HIGH[0][k].level, 1);
    winners.push_back(n.substr(0, n.size() - 1));
  }
  std::sort(winners.begin(), winners.end());
  EXPECT_EQ(winners, (std::vector<std::string>{"ALICE", "BOB", "CAROL", "DAVE"}));
  for (int k = 0; k < 10; ++k) EXPECT_STREQ(HIGH[1][k].nimi, "MASTER-QERLO!\n");
}


// The steps an update went through, each followed by a space.
std::string steps_seen;
void note_step(const char* step) { steps_seen += std::string(step) + " "; }

// Stops the process the first time it comes to the step.
const char* stop_at_step = nullptr;
void stop_at(const char* step) {
  if (stop_at_step && std::strcmp(step, stop_at_step) == 0) {
    stop_at_step = nullptr;
    raise(SIGSTOP);
  }
}

// While it lives, a save waits `ms` for the lock of a stopped one, not 5 s.
class ShortLockWait {
 public:
  explicit ShortLockWait(int ms) { platform::host_set_lock_wait(ms); }
  ~ShortLockWait() { platform::host_set_lock_wait(0); }
  ShortLockWait(const ShortLockWait&) = delete;
  ShortLockWait& operator=(const ShortLockWait&) = delete;
};

// The places a game stops itself at, in order: steps of its save, or
// "menu" (back at the menu after its win, before the save begins).
std::vector<std::string> stops_left;
void stop_at_next(const char* step) {
  if (!stops_left.empty() && stops_left.front() == step) {
    stops_left.erase(stops_left.begin());
    raise(SIGSTOP);
  }
}

// A save stopped while it holds the lock (a slow disk, a debugger): after
// reading the file, after writing and syncing its new version, and just
// before putting it in place. Another game starts at once (its tidy leaves
// the stopped save's temporary and waits for no lock), wins, and saves
// without the lock once it has waited for it; then the stopped save goes
// on. Both wins are in the file.
TEST(Files, ASaveStoppedAtAnyStepLosesNoOtherGamesWin) {
  ShortLockWait wait(50);
  for (const char* step : {"read", "synced", "renaming"}) {
    SCOPED_TRACE(step);
    test::ScratchDir dir;
    std::fflush(stdout);
    const pid_t stopped = fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
      alarm(60);
      // A stopped process in a process group that becomes orphaned is sent
      // SIGHUP and SIGCONT: in a group of its own, under this process, it
      // stays stopped until told.
      setpgid(0, 0);
      signal(SIGHUP, SIG_IGN);
      stop_at_step = step;
      platform::host_set_step_observer(stop_at);
      HeadlessBackend h(kCalendar);
      _exit(win_and_leave(h, kCalendar, "ALICE") == 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first save did not reach the step";

    const std::string other = test::in_child([&] {
      // Its start does not wait for the lock; its save waits, then goes on.
      platform::host_set_step_observer(note_step);
      HeadlessBackend h(kCalendar);
      std::string steps_at_menu = "none";
      h.at_idle([&] { steps_at_menu = steps_seen; });
      const int code = win_and_leave(h, kCalendar, "BOB");
      if (code != 0) return "the other game ended with " + std::to_string(code);
      if (!steps_at_menu.empty()) return "steps before the menu: '" + steps_at_menu + "'";
      return steps_seen.rfind("waited out ", 0) == 0 ? std::string() : "its save's steps: '" + steps_seen + "'";
    }, 40);
    kill(stopped, SIGCONT);
    ASSERT_EQ(waitpid(stopped, &status, 0), stopped);
    EXPECT_EQ(other, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stopped save failed: status " << status;
    EXPECT_EQ(winners_in_file(), (std::vector<std::string>{"ALICE", "BOB"}));
    EXPECT_EQ(temporaries_in("."), 0);
  }
}

// Saves interleaved as a slow disk or a stopped process interleaves them: a
// game that wins as ALICE stops at the listed places in turn, and at each
// stop the listed games run to their end (each winning under its name and
// saving; "" only starts, tidying the folder, and leaves). Every win is in
// the file exactly once, whatever the order; no temporary is left.
TEST(Files, InterleavedSavesKeepEveryWinExactlyOnce) {
  struct Stall {
    std::vector<std::string> stops;
    std::vector<std::vector<std::string>> meanwhile;  // one list per stop
  };
  std::vector<Stall> matrix;
  for (const char* at : {"menu", "read", "synced", "renaming", "exchanged"})
    for (const char* other : {"BOB", ""}) matrix.push_back({{at}, {{other}}});
  matrix.push_back({{"menu", "exchanged"}, {{"BOB"}, {""}}});
  matrix.push_back({{"renaming", "exchanged"}, {{"BOB"}, {"CAROL"}}});
  matrix.push_back({{"renaming", "exchanged"}, {{"BOB"}, {""}}});
  matrix.push_back({{"renaming", "exchanged"}, {{"B", "C", "D", "E"}, {"F", "G", "H", "", "I", "J"}}});
  matrix.push_back({{"renaming", "renaming", "exchanged"}, {{"BOB"}, {"CAROL"}, {"DAVE"}}});

  ShortLockWait wait(50);
  for (const Stall& stall : matrix) {
    std::string what, sep;
    std::vector<std::string> want = {"ALICE"};
    for (std::size_t i = 0; i < stall.stops.size(); ++i) {
      what += sep + stall.stops[i] + ":";
      for (const auto& name : stall.meanwhile[i]) {
        what += " " + (name.empty() ? std::string("(start)") : name);
        if (!name.empty()) want.push_back(name);
      }
      sep = ", ";
    }
    std::sort(want.begin(), want.end());
    SCOPED_TRACE(what);
    test::ScratchDir dir;
    test::write_file(kFile, test::default_file());
    std::fflush(stdout);
    const pid_t stopped = fork();
    ASSERT_GE(stopped, 0);
    if (stopped == 0) {
      alarm(60);
      setpgid(0, 0);  // as above: stays stopped until told
      signal(SIGHUP, SIG_IGN);
      stops_left = stall.stops;
      platform::host_set_step_observer(stop_at_next);
      HeadlessBackend h(kCalendar);
      _exit(win_and_leave(h, kCalendar, "ALICE", [] { stop_at_next("menu"); }) == 0 ? 0 : 4);
    }
    int status = 0;
    for (std::size_t i = 0; i < stall.stops.size(); ++i) {
      ASSERT_EQ(waitpid(stopped, &status, WUNTRACED), stopped);
      if (!WIFSTOPPED(status)) {
        ADD_FAILURE() << "the first game did not stop at " << stall.stops[i];
        break;
      }
      for (const auto& name : stall.meanwhile[i]) {
        const std::string r = test::in_child([&] {
          HeadlessBackend h(kCalendar);
          if (name.empty()) h.wait(100);
          const int code = win_and_leave(h, kCalendar, name);
          return code == 0 ? std::string() : "'" + name + "' ended with " + std::to_string(code);
        }, 40);
        EXPECT_EQ(r, "");
      }
      kill(stopped, SIGCONT);
    }
    if (WIFSTOPPED(status)) {
      ASSERT_EQ(waitpid(stopped, &status, 0), stopped);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stopped game failed: status " << status;
    EXPECT_EQ(winners_in_file(), want);
    EXPECT_EQ(temporaries_in("."), 0);
  }
}

// The save ranks this run's results into the file as another game left it:
// by rows, then time, the entry already there first; the tables in memory
// stay as they were.
TEST(Files, SaveRanksThisRunsResultsIntoTheFileAsItIsNow) {
  test::ScratchDir dir;
  test::write_file(kFile, test::default_file());
  std::memset(HIGH, 0, sizeof HIGH);
  load_highs();
  {
    HeadlessBackend h;
    h.wait(50).text("MINE").key(13).wait(50).text("MORE").key(13);
    test::Screen s(&h);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    check_high(HIGH[0], 50, 2);  // 3 rows, 50 s
    check_high(HIGH[1], 7, 9);   // 10 rows, 7 s
  }
  HIGHTYPE in_memory[2][10];
  std::memcpy(in_memory, HIGH, sizeof HIGH);

  // Meanwhile another game saved its own wins.
  std::string other = test::record("FAST", 2, 90) + test::record("TIED", 3, 50) + test::record("SLOW", 3, 51);
  for (int i = 3; i < 10; ++i) other += kDefaultRecord;
  other += test::record("SIX", 10, 7);
  for (int i = 11; i < 20; ++i) other += kDefaultRecord;
  test::write_file(kFile, other);
  save_highs();

  std::string want = test::record("FAST", 2, 90) + test::record("TIED", 3, 50) + test::record("MINE", 3, 50) +
                     test::record("SLOW", 3, 51);
  for (int i = 4; i < 10; ++i) want += kDefaultRecord;
  want += test::record("SIX", 10, 7) + test::record("MORE", 10, 7);
  for (int i = 12; i < 20; ++i) want += kDefaultRecord;
  EXPECT_EQ(test::read_file(kFile), want);
  EXPECT_EQ(std::memcmp(in_memory, HIGH, sizeof HIGH), 0) << "the tables in memory changed";

  // Saved once, the results are not ranked in again.
  save_highs();
  EXPECT_EQ(test::read_file(kFile), want);
}

}  // namespace
}  // namespace qv
