// The Windows host's files, through the real start and save: devices and
// console names, the read-only attribute, files that are not tables,
// folders with non-ASCII names, temporaries, games saving at once, a save
// stopped or killed at any step, F12's pictures, where the files live.
// Other games are this test program started again (WindowsChild), each
// running one headless program in the case's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "menu/highs.h"
#include "platform/backends/headless/headless.h"
#include "platform/hosts/file_host.h"
#include "platform/hosts/paths.h"
#include "platform/hosts/windows/utf16.h"
#include "platform/machine/machine.h"
#include "platform/pictures/png.h"
#include "platform/pictures/shots.h"
#include "tests/files_support.h"
#include "tests/game_support.h"
#include "tests/golden_support.h"
#include "tests/support.h"

// After the game's headers, whose TRUE and FALSE windows.h makes macros of.
#include <windows.h>

namespace qv {
namespace {

using platform::HeadlessBackend;
namespace fs = std::filesystem;

using test::cut_file;
using test::expect_refused;
using test::good_file;
using test::kCalendar;
using test::RunResult;
using test::scores_at;
using test::winners_in_file;
constexpr const char* kFile = test::kScoresFile;

fs::path u8(const std::string& s) { return platform::utf8_path(s); }

// A file's bytes, opened by its UTF-16 name.
std::string read_path(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(u8(dir))) names.push_back(platform::path_utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

int temporaries_in(const std::string& dir) {
  int n = 0;
  for (const auto& name : names_in(dir)) n += name.rfind(".vornhigh.kvx.qv-tmp-", 0) == 0;
  return n;
}

DWORD attributes(const std::string& path) {
  std::wstring w;
  platform::to_utf16(path, w);
  return GetFileAttributesW(w.c_str());
}

// Start, the menu, Escape, shutdown; `at_menu` runs once the menu waits.
RunResult start_and_leave(const std::function<void()>& at_menu = {}) {
  std::memset(HIGH, 0, sizeof HIGH);
  level = 0;
  ch = 0;
  HeadlessBackend h;
  h.wait(100);
  if (at_menu) h.at_idle(at_menu);
  h.key(27);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = platform::run_headless(h, program_main);
  testing::internal::GetCapturedStderr();
  return {code, testing::internal::GetCapturedStdout(), h.presented(), h.told(), {}};
}

std::string expect_saved(const RunResult& r, const std::string& path, const std::string& bytes) {
  if (r.code != 0) return "exit code " + std::to_string(r.code) + ", printed '" + r.printed + "'";
  if (!r.told.empty()) return "told the player '" + r.told[0] + "'";
  if (read_path(u8(path)) != bytes) return "the file does not hold the tables";
  return "";
}

std::string expect_told_not_saved(const RunResult& r, const std::string& path, const std::string& why) {
  if (r.told.size() != 1) return std::to_string(r.told.size()) + " messages for the player";
  const std::string& t = r.told[0];
  if (t.rfind("The high scores cannot be saved: " + path, 0) != 0 || t.find(why) == std::string::npos)
    return "told '" + t + "'";
  if (r.presents == 0) return "the game did not start";
  if (r.code != 1 || r.printed != "File could not be opened")
    return "exit code " + std::to_string(r.code) + ", printed '" + r.printed + "'";
  return "";
}

std::string read_wide(const std::string& utf8_path) {
  std::string bytes;
  return platform::host_read(utf8_path.c_str(), bytes, 1 << 20) == platform::HostRead::ok ? bytes : "";
}

// --- Other games: this program started again -------------------------------

std::wstring wide(const std::string& s) {
  std::wstring w;
  platform::to_utf16(s, w);
  return w;
}

std::string unique_name(const char* what) {
  static int n = 0;
  return "qv-test-" + std::to_string(GetCurrentProcessId()) + "-" + what + "-" + std::to_string(++n);
}

class Event {
 public:
  explicit Event(const std::string& name) : name_(name), h_(CreateEventW(nullptr, TRUE, FALSE, wide(name).c_str())) {}
  ~Event() { CloseHandle(h_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  const std::string& name() const { return name_; }
  HANDLE get() const { return h_; }
  void set() { SetEvent(h_); }
  bool wait(DWORD ms) { return WaitForSingleObject(h_, ms) == WAIT_OBJECT_0; }

 private:
  std::string name_;
  HANDLE h_;
};

// A game in folder `dir`: `role` with its settings, passed in the
// environment to WindowsChild.DISABLED_Game.
class Child {
 public:
  Child(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env) {
    for (const auto& [k, v] : env) test::set_env(k.c_str(), v.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) +
                        L"\" --gtest_filter=WindowsChild.DISABLED_Game --gtest_also_run_disabled_tests";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = INVALID_HANDLE_VALUE;
    const std::wstring cwd = wide(dir);
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, cwd.c_str(),
                              &si, &pi_);
    for (const auto& [k, v] : env) test::set_env(k.c_str(), nullptr);
  }
  ~Child() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 9);
    WaitForSingleObject(pi_.hProcess, INFINITE);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return started_; }
  // The exit code, once it has ended within `ms`; -1 otherwise.
  int finish(DWORD ms = 60000) {
    DWORD code = 0;
    if (!started_ || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0 || !GetExitCodeProcess(pi_.hProcess, &code))
      return -1;
    return static_cast<int>(code);
  }
  void kill() {
    TerminateProcess(pi_.hProcess, 9);
    WaitForSingleObject(pi_.hProcess, INFINITE);
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

HANDLE open_event(const std::string& name) {
  return name.empty() ? nullptr : OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, wide(name).c_str());
}

// In a child: the step to stop at, the event that says it is there, the one
// that lets it go on (none: it waits until it is ended).
const char* g_stop_step = nullptr;
HANDLE g_reached = nullptr, g_resume = nullptr;
void stop_at(const char* step) {
  if (!g_stop_step || std::strcmp(step, g_stop_step) != 0) return;
  g_stop_step = nullptr;
  SetEvent(g_reached);
  WaitForSingleObject(g_resume ? g_resume : GetCurrentProcess(), INFINITE);
}

// The other game's part. QV_CHILD_NAME: the winner's name ("" plays no
// game); QV_CHILD_READY/QV_CHILD_GO: events set once the menu waits, and
// waited for before it goes on; QV_CHILD_STEP/QV_CHILD_REACHED/
// QV_CHILD_RESUME: the save stops at that step.
TEST(WindowsChild, DISABLED_Game) {
  static std::string step;
  step = env("QV_CHILD_STEP");
  if (!step.empty()) {
    g_stop_step = step.c_str();
    g_reached = open_event(env("QV_CHILD_REACHED"));
    g_resume = open_event(env("QV_CHILD_RESUME"));
    platform::host_set_step_observer(stop_at);
  }
  HANDLE ready = open_event(env("QV_CHILD_READY")), go = open_event(env("QV_CHILD_GO"));
  HeadlessBackend h(kCalendar);
  h.wait(100).at_idle([&] {
    if (ready) SetEvent(ready);
    if (go) WaitForSingleObject(go, 30000);
  });
  ExitProcess(test::win_and_leave(h, kCalendar, env("QV_CHILD_NAME")) == 0 ? 0 : 4);
}

// --- The cases -------------------------------------------------------------

// Devices, console names and streams as --scores: refused at the start,
// nothing opened or made.
TEST(WindowsFiles, DevicesConsoleNamesAndStreamsAreRefused) {
  test::ScratchDir dir;
  for (const char* name : {"CON", "NUL", "nul", "COM1", "LPT1.txt", "Nul.kvx", "AUX ", "CONOUT$", "CONIN$",
                           "sub\\PRN", "\\\\.\\pipe\\quarvellon", "\\\\.\\NUL", "vornhigh.kvx:hidden"}) {
    SCOPED_TRACE(name);
    scores_at(name);
    EXPECT_EQ(expect_refused(start_and_leave()), "");
    EXPECT_EQ(names_in("."), std::vector<std::string>{});
  }
}

TEST(WindowsFiles, EveryKindOfFileThroughTheRealStartAndSave) {
  struct Case {
    const char* what;
    std::function<std::string()> run;
  };
  const std::vector<Case> cases = {
      {"no file yet: made, without replacing one",
       [] { return expect_saved(start_and_leave(), kFile, test::default_file()); }},
      {"a file cut inside a record",
       [] {
         test::write_file(kFile, cut_file());
         std::string bad = expect_saved(start_and_leave(), kFile, good_file());
         if (!bad.empty()) return bad;
         return names_in(".") == std::vector<std::string>{kFile} ? std::string() : std::string("files left");
       }},
      {"the read-only attribute: not saved, left as it is",
       [] {
         test::write_file(kFile, good_file());
         SetFileAttributesW(wide(kFile).c_str(), FILE_ATTRIBUTE_READONLY);
         bool defaults = false;
         RunResult r = start_and_leave([&] { defaults = std::string(HIGH[0][0].nimi) == "MASTER-QERLO!\n"; });
         SetFileAttributesW(wide(kFile).c_str(), FILE_ATTRIBUTE_NORMAL);
         if (!defaults) return std::string("the read-only file was read");
         if (r.code != 1 || r.printed != "File could not be opened") return "printed '" + r.printed + "'";
         return test::read_file(kFile) == good_file() ? std::string() : std::string("the file changed");
       }},
      {"a hidden file stays hidden",
       [] {
         test::write_file(kFile, cut_file());
         SetFileAttributesW(wide(kFile).c_str(), FILE_ATTRIBUTE_HIDDEN);
         std::string bad = expect_saved(start_and_leave(), kFile, good_file());
         if (!bad.empty()) return bad;
         return attributes(kFile) & FILE_ATTRIBUTE_HIDDEN ? std::string() : std::string("not hidden any more");
       }},
      {"a folder as the high-score file",
       [] {
         fs::create_directory(kFile);
         return expect_refused(start_and_leave());
       }},
      {"the title font and a text file as --scores: left as they are",
       [] {
         const std::string font = test::read_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR");
         const std::vector<std::pair<std::string, std::string>> files = {
             {"BOLD.CHR", font},
             {"notes.txt", "Buy milk\r\nCall Anna at six\r\nThe high scores live in vornhigh.kvx\r\n"}};
         for (const auto& [name, bytes] : files) {
           test::write_file(name, bytes);
           scores_at(name);
           std::string bad = expect_told_not_saved(start_and_leave(), name, "not a high-score file");
           if (!bad.empty()) return name + ": " + bad;
           if (test::read_file(name) != bytes) return name + " was written";
         }
         return std::string();
       }},
      {"a folder with non-ASCII letters, made at the start",
       [] {
         const std::string file = "J\xc3\xa4\xc3\xa4skel\xc3\xa4inen\\AppData\\Quarvellon\\vornhigh.kvx";
         scores_at(file, true);
         std::string bad = expect_saved(start_and_leave(), file, test::default_file());
         if (!bad.empty()) return bad;
         if (read_wide(file) != test::default_file()) return std::string("not found by its UTF-16 name");
         return fs::exists(u8("J\xc3\xa4\xc3\xa4skel\xc3\xa4inen")) ? std::string()
                                                                      : std::string("the folder's name is wrong");
       }},
      {"a new table where none can be made",
       [] {
         test::write_file("afile", "x");
         scores_at("missing\\vornhigh.kvx");
         std::string bad = expect_told_not_saved(start_and_leave(), "missing\\vornhigh.kvx", "");
         if (!bad.empty()) return "missing folder: " + bad;
         scores_at("afile\\quarvellon\\vornhigh.kvx", true);
         bad = expect_told_not_saved(start_and_leave(), "afile\\quarvellon\\vornhigh.kvx", "");
         if (!bad.empty()) return "a file as the folder: " + bad;
         return names_in(".") == std::vector<std::string>{"afile"} ? std::string() : std::string("something was made");
       }},
      {"temporaries: the stale one removed at the start, a live one and backups left",
       [] {
         test::write_file(kFile, good_file());
         test::write_file(".vornhigh.kvx.qv-tmp-ab3de9", "half");
         test::write_file(".vornhigh.kvx.qv-tmp-live00", "live");
         test::write_file(".vornhigh.kvx.backup", "mine");
         // Another game's temporary, open as its save keeps it.
         HANDLE live = CreateFileW(L".vornhigh.kvx.qv-tmp-live00", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
         std::vector<std::string> at_menu;
         RunResult r = start_and_leave([&] { at_menu = names_in("."); });
         CloseHandle(live);
         const std::vector<std::string> want = {".vornhigh.kvx.backup", ".vornhigh.kvx.qv-tmp-live00", kFile};
         if (at_menu != want) return std::string("the start did not remove exactly the stale temporary");
         return expect_saved(r, kFile, good_file());
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    fs::create_directory("case" + std::to_string(n));
    fs::current_path("case" + std::to_string(n++));
    scores_at(kFile);
    EXPECT_EQ(c.run(), "");
    fs::current_path(dir.path());
  }
  platform::set_locations(platform::Locations{});
}

// A temporary is hidden while it lives, and the new version shows as the
// old file did.
TEST(WindowsFiles, TheTemporaryIsHiddenWhileTheSaveWritesIt) {
  test::ScratchDir dir;
  test::write_file(kFile, good_file());
  static DWORD seen = 0;
  seen = INVALID_FILE_ATTRIBUTES;
  platform::host_set_step_observer([](const char* step) {
    if (std::strcmp(step, "synced") != 0) return;
    for (const auto& name : names_in("."))
      if (name.rfind(".vornhigh.kvx.qv-tmp-", 0) == 0) seen = attributes(name);
  });
  auto update = platform::host_begin_update(kFile);
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->write("new", 3));
  platform::host_set_step_observer(nullptr);
  ASSERT_NE(seen, INVALID_FILE_ATTRIBUTES) << "no temporary seen";
  EXPECT_TRUE(seen & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes(kFile) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(test::read_file(kFile), "new");
  EXPECT_EQ(names_in("."), std::vector<std::string>{kFile});
}

// Games started in one folder from the same tables, each winning (but one)
// and all saving at the same moment: every win is in the file, once.
TEST(WindowsFiles, GamesSavingIntoOneFolderKeepEveryWin) {
  test::ScratchDir dir;
  const std::vector<std::string> players = {"ALICE", "BOB", "CAROL", ""};
  Event go(unique_name("go"));
  std::vector<std::unique_ptr<Event>> ready;
  std::vector<std::unique_ptr<Child>> games;
  for (const auto& name : players) {
    ready.push_back(std::make_unique<Event>(unique_name("ready")));
    games.push_back(std::make_unique<Child>(
        dir.path(), std::vector<std::pair<std::string, std::string>>{
                        {"QV_CHILD_NAME", name}, {"QV_CHILD_READY", ready.back()->name()}, {"QV_CHILD_GO", go.name()}}));
    ASSERT_TRUE(games.back()->started());
  }
  for (auto& r : ready) ASSERT_TRUE(r->wait(60000)) << "a game did not reach its menu";
  go.set();
  for (auto& g : games) EXPECT_EQ(g->finish(), 0) << "a game failed";
  EXPECT_EQ(winners_in_file(), (std::vector<std::string>{"ALICE", "BOB", "CAROL"}));
  EXPECT_EQ(temporaries_in("."), 0);
}

// A save stopped while it holds the lock (a slow disk, a debugger), after
// reading the file, after writing and flushing its new version, and just
// before moving it into place. Another game wins and saves once it has
// waited for the lock; then the stopped save goes on. Both wins are kept.
TEST(WindowsFiles, ASaveStoppedAtAnyStepLosesNoOtherGamesWin) {
  for (const char* step : {"read", "synced", "renaming"}) {
    SCOPED_TRACE(step);
    test::ScratchDir dir;
    Event reached(unique_name("reached")), resume(unique_name("resume"));
    Child stopped(dir.path(), {{"QV_CHILD_NAME", "ALICE"},
                               {"QV_CHILD_STEP", step},
                               {"QV_CHILD_REACHED", reached.name()},
                               {"QV_CHILD_RESUME", resume.name()}});
    ASSERT_TRUE(stopped.started());
    ASSERT_TRUE(reached.wait(60000)) << "the first save did not reach the step";

    static std::string steps;
    steps.clear();
    platform::host_set_step_observer([](const char* s) { steps += std::string(s) + " "; });
    platform::host_set_lock_wait(200);  // the stopped save's lock, waited out at once
    HeadlessBackend h(kCalendar);
    const int code = test::win_and_leave(h, kCalendar, "BOB");
    platform::host_set_lock_wait(0);
    platform::host_set_step_observer(nullptr);
    resume.set();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(steps.rfind("waited out ", 0), 0u) << "its save's steps: " << steps;
    EXPECT_EQ(stopped.finish(), 0) << "the stopped save failed";
    EXPECT_EQ(winners_in_file(), (std::vector<std::string>{"ALICE", "BOB"}));
    EXPECT_EQ(temporaries_in("."), 0);
  }
}

// A save killed at any of its steps, or at any moment of a whole run,
// leaves the old file or the new one, never a part; what it leaves behind
// is gone after the next start, which then saves.
TEST(WindowsFiles, AKilledSaveLeavesTheOldFileOrTheNew) {
  test::ScratchDir dir;
  for (const char* step : {"read", "synced", "renaming"}) {
    SCOPED_TRACE(step);
    test::write_file(kFile, cut_file());
    Event reached(unique_name("reached"));
    Child killed(dir.path(), {{"QV_CHILD_NAME", "ALICE"}, {"QV_CHILD_STEP", step}, {"QV_CHILD_REACHED", reached.name()}});
    ASSERT_TRUE(killed.started());
    ASSERT_TRUE(reached.wait(60000)) << "the save did not reach the step";
    killed.kill();
    EXPECT_EQ(test::read_file(kFile), cut_file());
  }
  // Kills at moments spread over a whole run's time.
  const auto t0 = std::chrono::steady_clock::now();
  {
    Child whole(dir.path(), {{"QV_CHILD_NAME", ""}});
    ASSERT_EQ(whole.finish(), 0);
  }
  const auto run_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(test::read_file(kFile), good_file());
  std::mt19937 rng(11);
  std::uniform_int_distribution<long long> delay(0, run_ms + run_ms / 2);
  for (int i = 0; i < 12; ++i) {
    test::write_file(kFile, cut_file());
    Child c(dir.path(), {{"QV_CHILD_NAME", ""}});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(rng)));
    c.kill();
    const std::string now = test::read_file(kFile);
    ASSERT_TRUE(now == cut_file() || now == good_file()) << "kill " << i << " left a part of a file";
  }
  int at_menu = -1;
  scores_at(kFile);
  RunResult r = start_and_leave([&] { at_menu = temporaries_in("."); });
  platform::set_locations(platform::Locations{});
  EXPECT_EQ(at_menu, 0) << "temporaries after the start";
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(temporaries_in("."), 0);
}

// F12: each picture complete under a fresh name, written through its own
// handle; two in one second get -2.
TEST(WindowsFiles, ScreenshotsAreSavedCompleteUnderFreshNames) {
  test::ScratchDir dir;
  test::Screen screen;
  const platform::Frame frame = platform::current_frame();
  platform::Locations where;
  where.scores_file = dir.file("scores/vornhigh.kvx");
  where.shots_dir = dir.path() + "\\Kuvat \xc3\xa4\\Quarvellon";
  platform::set_locations(where);
  std::string first, second;
  ASSERT_TRUE(platform::save_screenshot(frame, first)) << first;
  ASSERT_TRUE(platform::save_screenshot(frame, second)) << second;
  platform::set_locations(platform::Locations{});
  EXPECT_NE(first, second);
  const std::vector<std::string> names = names_in(where.shots_dir);
  ASSERT_EQ(names.size(), 2u);
  // The second name goes on with -2 (or a new second started between).
  EXPECT_TRUE(names[0].size() == names[1].size() + 2 || names[1].size() == names[0].size() + 2 ||
              names[0].size() == names[1].size())
      << names[0];
  std::string png;
  ASSERT_TRUE(platform::encode_frame_png(frame, png, first));
  EXPECT_EQ(read_wide(second), png);
}

// Where the files live, asked of the running system.
TEST(WindowsPaths, TheProgramsOwnFolderAndTheUsersFolders) {
  const platform::LocationInputs in = platform::gather_location_inputs("", "");
  EXPECT_TRUE(in.windows);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(u8(in.exe_dir), fs::path(self).parent_path());
  EXPECT_NE(in.app_data, "");
  EXPECT_NE(in.pictures_dir, "");
  EXPECT_FALSE(in.exe_dir_writable) << "no BOLD.CHR beside the test program";
}

}  // namespace
}  // namespace qv
