// Where F12 pictures go, and how they are written.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/hosts/paths.h"
#include "platform/pictures/png.h"
#include "platform/pictures/shots.h"
#include "tests/support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, since a stream does not, and replaces a file already there. The
// stream is a temporary, so the text is written out and the file closed when the statement ends.
void put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sorted because a directory is listed in no fixed order. Names starting with a dot are included,
// so a hidden leftover counts too.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A value counts only in double quotes and when it is absolute or starts with $HOME as a whole
// word. Other variables, commands and backquotes make the line unusable instead of being expanded,
// and an unusable line leaves an earlier good one in force. An empty result means no folder was
// found.
TEST(Screenshots, PicturesFolderReadFromUserDirs) {
  struct Case {
    const char* what;
    std::string text, want;
  };
  const std::string home = "/home/u";
  const Case cases[] = {
      {"as xdg-user-dirs writes it",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/u/Bilder"},
      {"absolute, blanks around", "  XDG_PICTURES_DIR = \"/srv/pics\"  # mine\n", "/srv/pics"},
      {"the last one wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},
      {"escaped quote and blank", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/u/My \"Pics\""},
      {"the home itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      {"no line feed at the end", "XDG_PICTURES_DIR=\"$HOME/P\"", "/home/u/P"},
      {"commented out", "#XDG_PICTURES_DIR=\"/x\"\n", ""},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/P\n", ""},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/P\n", ""},
      {"another variable", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/p\"\n", ""},
      {"$HOME glued to a name", "XDG_PICTURES_DIR=\"$HOMEx/p\"\n", ""},
      {"a command", "XDG_PICTURES_DIR=\"/p/$(rm -rf ~)\"\n", ""},
      {"backquotes", "XDG_PICTURES_DIR=\"/p/`id`\"\n", ""},
      {"a longer key", "XDG_PICTURES_DIRS=\"/p\"\n", ""},
      {"a bad line keeps the good one before it", "XDG_PICTURES_DIR=\"/good\"\nXDG_PICTURES_DIR=\"/b/$x\"\n",
       "/good"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::user_dirs_pictures(c.text, home), c.want);
  }
  // With no home the line is dropped; putting in the empty string would have given "/P", a folder
  // at the root.
  EXPECT_EQ(platform::user_dirs_pictures("XDG_PICTURES_DIR=\"$HOME/P\"\n", ""), "") << "no home to expand";
}

TEST(Screenshots, PicturesFolderFromTheConfigFileElsePictures) {
  test::ScratchDir dir;
  const std::string home = dir.file("home");
  fs::create_directories(home);
  EXPECT_EQ(platform::desktop_pictures_dir("", home), home + "/Pictures") << "no file";
  EXPECT_EQ(platform::desktop_pictures_dir("", ""), "") << "no home";

  put(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(platform::desktop_pictures_dir("", home), home + "/Bilder");
  EXPECT_EQ(platform::desktop_pictures_dir("relative/cfg", home), home + "/Bilder") << "relative ignored";

  const std::string config = dir.file("cfg");
  put(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/p\"\n");
  EXPECT_EQ(platform::desktop_pictures_dir(config, home), "/srv/p");
  // The path in the file is absolute, so no home is needed to use it.
  EXPECT_EQ(platform::desktop_pictures_dir(config, ""), "/srv/p");

  put(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"/p/$(id)\"\n");
  EXPECT_EQ(platform::desktop_pictures_dir(config, home), home + "/Pictures") << "unusable line";

  // Neither a FIFO nor a folder is waited on or read.
  fs::remove(config + "/user-dirs.dirs");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(platform::desktop_pictures_dir(config, home), home + "/Pictures");
  fs::remove(config + "/user-dirs.dirs");
  fs::create_directory(config + "/user-dirs.dirs");
  EXPECT_EQ(platform::desktop_pictures_dir(config, home), home + "/Pictures");
}

// The pictures go into a subfolder of the pictures folder only when the font is not in the working
// directory and a pictures folder is known; otherwise shots_dir stays empty. A --scores option
// moves the score file without changing this.
TEST(Screenshots, InstalledGameUsesThePicturesFolderPortableKeepsTheScores) {
  struct Case {
    const char* what;
    bool cwd_font;
    std::string scores_opt, pictures, shots;
  };
  const Case cases[] = {
      {"installed", false, "", "/home/u/Pictures", "/home/u/Pictures/Quarvellon"},
      {"installed with --scores", false, "/t/s.kvx", "/home/u/Bilder", "/home/u/Bilder/Quarvellon"},
      {"installed, no pictures folder known", false, "", "", ""},
      {"started beside the font", true, "", "/home/u/Pictures", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::LocationInputs in;
    in.cwd_has_font = c.cwd_font;
    in.exe_dir = "/usr/games";
    in.home = "/home/u";
    in.scores_option = c.scores_opt;
    in.pictures_dir = c.pictures;
    EXPECT_EQ(platform::choose_locations(in).shots_dir, c.shots);
  }
}

TEST(Screenshots, SavedCompleteUnderFreshNamesInAFolderMadeForThem) {
  test::ScratchDir dir;
  test::Screen screen;
  const platform::Frame frame = platform::current_frame();
  std::string error;
  // Written from the same frame as the screenshots below, so each of them must match it byte for
  // byte.
  ASSERT_TRUE(platform::write_frame_png(dir.file("reference.png"), frame, error)) << error;

  platform::Locations where;
  where.scores_file = dir.file("scores/vornhigh.kvx");
  where.shots_dir = dir.file("Pictures/Quarvellon");
  platform::set_locations(where);
  std::vector<std::string> saved;
  for (int k = 0; k < 3; ++k) {
    // On success the message is the path of the new picture, on failure the reason.
    std::string message;
    ASSERT_TRUE(platform::save_screenshot(frame, message)) << message;
    saved.push_back(message);
  }
  // The locations are shared by the whole process, so they are put back for the tests that follow.
  platform::set_locations(platform::Locations{});

  const std::string shots = dir.file("Pictures/Quarvellon");
  std::vector<std::string> names = names_in(shots);
  ASSERT_EQ(names.size(), 3u) << "no temporary file is left beside the pictures";
  for (const std::string& path : saved) {
    SCOPED_TRACE(path);
    // rfind with position 0 can only match at the very start, so this asks whether the path begins
    // with the prefix.
    EXPECT_EQ(path.rfind(shots + "/quarvellon-", 0), 0u);
    EXPECT_EQ(bytes_of(path), bytes_of(dir.file("reference.png")));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The picture must get the permissions of any ordinary new file: with a umask of 022, 0666
    // becomes 0644. A temporary made with 0600 and renamed as it is would fail here. The umask can
    // only be read by setting it, hence the second call that restores it.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~[] {
      mode_t m = umask(0);
      umask(m);
      return m;
    }());
  }
  // Within one second the names go on with -2, -3 (or a new second starts).
  EXPECT_NE(saved[0], saved[1]);
  EXPECT_NE(saved[1], saved[2]);
  EXPECT_FALSE(fs::exists(dir.file("scores"))) << "the scores' folder is not made for a picture";
}

// A reader waiting for the picture's name never finds a part of it: the
// name comes only by a rename, never by creating or writing the file itself.
TEST(Screenshots, ThePicturesNameAppearsOnlyByARename) {
  test::ScratchDir dir;
  test::Screen screen;
  const std::string shots = dir.file("shots");
  fs::create_directory(shots);
  // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting for
  // more events.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch has to be in place before the picture is saved. Creating, writing and closing are
  // watched along with the rename, so that a file written directly under its final name would give
  // itself away.
  ASSERT_GE(inotify_add_watch(watch, shots.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  platform::Locations where;
  where.shots_dir = shots;
  platform::set_locations(where);
  std::string message;
  // The result is kept and asserted only after the locations are put back, because a failing
  // ASSERT leaves the test at once.
  const bool saved = platform::save_screenshot(platform::current_frame(), message);
  platform::set_locations(platform::Locations{});
  ASSERT_TRUE(saved) << message;
  const std::string name = fs::path(message).filename().string();

  // The buffer is read as inotify_event records, so it needs their alignment.
  alignas(inotify_event) char buf[8192];
  std::vector<std::uint32_t> on_name;
  ssize_t n;
  while ((n = read(watch, buf, sizeof buf)) > 0)
    for (char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      // Events for other names, such as a temporary file's, are passed over. len is 0 when an
      // event carries no name.
      if (e->len && name == e->name) on_name.push_back(e->mask);
      // Records differ in length: the name follows the fixed part and len counts it with its
      // padding.
      p += sizeof(inotify_event) + e->len;
    }
  close(watch);
  // Exactly one event may bear the name, so a write to the picture after its rename would fail as
  // well.
  EXPECT_EQ(on_name, std::vector<std::uint32_t>{IN_MOVED_TO});
}

TEST(Screenshots, AFolderThatCannotBeMadeFailsWithTheReason) {
  test::ScratchDir dir;
  test::Screen screen;
  // An ordinary file stands where a parent folder is needed, so making the folder fails for every
  // user, root included, which a folder without write permission would not ensure.
  put(dir.file("blocker"), "keep");
  platform::Locations where;
  where.shots_dir = dir.file("blocker/Quarvellon");
  platform::set_locations(where);
  std::string message;
  EXPECT_FALSE(platform::save_screenshot(platform::current_frame(), message));
  platform::set_locations(platform::Locations{});
  EXPECT_NE(message.find(dir.file("blocker/Quarvellon")), std::string::npos) << message;
  // The file in the way must be left as it was, neither removed nor replaced by a folder.
  EXPECT_EQ(bytes_of(dir.file("blocker")), "keep");
}

}  // namespace
}  // namespace qv
