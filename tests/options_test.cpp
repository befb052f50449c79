// The command line, the choice of file locations and the screenshot names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/entry/options.h"
#include "platform/hosts/paths.h"
#include "platform/pictures/shots.h"
#include "tests/support.h"

namespace qv {
namespace {

// Puts a program name in front, as in a real argument list. The pointers refer to strings in args,
// which is a copy that lives until the call returns. No null follows the last pointer, so
// parse_options has to go by the count.
Options parse(std::vector<std::string> args) {
  std::vector<const char*> argv{"quarvellon"};
  for (auto& a : args) argv.push_back(a.c_str());
  return parse_options(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, NoArgumentsRunAsAlways) {
  Options o = parse({});
  EXPECT_EQ(o.action, Options::Run);
  EXPECT_FALSE(o.fullscreen);
  // A scale of 0 means that none was given; the option itself accepts 1 to 8.
  EXPECT_EQ(o.scale, 0);
  EXPECT_EQ(o.scores, "");
  EXPECT_EQ(o.data_dir, "");
  EXPECT_FALSE(o.symbols);
  // Checked here because the table below has no column for symbols. The option must also leave the
  // one after it readable.
  EXPECT_TRUE(parse({"--symbols", "--scale", "2"}).symbols);
}

TEST(Options, Table) {
  // One command line with the result expected from it. The error text is compared word for word,
  // so rewording a message means changing its row.
  struct Case {
    std::vector<std::string> args;
    Options::Action action;
    bool fullscreen;
    int scale;
    std::string scores, data_dir, error;
  };
  // The rows also fix what happens when options meet. Of --fullscreen and --window the later one
  // counts, help wins over an earlier --version, and a fault wins even over --help before it.
  // Scale is judged by its spelling too: "0002" is refused although its number is 2.
  const Case cases[] = {
      {{"--help"}, Options::Help, false, 0, "", "", ""},
      {{"-h"}, Options::Help, false, 0, "", "", ""},
      {{"--version"}, Options::Version, false, 0, "", "", ""},
      {{"--version", "--help"}, Options::Help, false, 0, "", "", ""},
      {{"--fullscreen"}, Options::Run, true, 0, "", "", ""},
      {{"--fullscreen", "--window"}, Options::Run, false, 0, "", "", ""},
      {{"--window", "--fullscreen"}, Options::Run, true, 0, "", "", ""},
      {{"--scale", "3"}, Options::Run, false, 3, "", "", ""},
      {{"--scale=1"}, Options::Run, false, 1, "", "", ""},
      {{"--scale", "8"}, Options::Run, false, 8, "", "", ""},
      {{"--scores", "/tmp/s.kvx", "--data-dir=/opt/q"}, Options::Run, false, 0, "/tmp/s.kvx", "/opt/q", ""},
      {{"--scores", "--weird"}, Options::Run, false, 0, "--weird", "", ""},  // a value, as given
      {{"--"}, Options::Run, false, 0, "", "", ""},
      {{"--symbols=1"}, Options::Error, false, 0, "", "", "--symbols takes no value"},
      // Faults: the first one is reported.
      {{"--bogus"}, Options::Error, false, 0, "", "", "unknown option '--bogus'"},
      {{"-x"}, Options::Error, false, 0, "", "", "unknown option '-x'"},
      {{"game"}, Options::Error, false, 0, "", "", "unexpected argument 'game'"},
      {{"--", "x"}, Options::Error, false, 0, "", "", "unexpected argument 'x'"},
      {{"--scale"}, Options::Error, false, 0, "", "", "--scale needs a value"},
      {{"--scale", "0"}, Options::Error, false, 0, "", "", "bad scale '0' (a whole number 1 to 8)"},
      {{"--scale", "9"}, Options::Error, false, 0, "", "", "bad scale '9' (a whole number 1 to 8)"},
      {{"--scale", "-1"}, Options::Error, false, 0, "", "", "bad scale '-1' (a whole number 1 to 8)"},
      {{"--scale", "2x"}, Options::Error, false, 0, "", "", "bad scale '2x' (a whole number 1 to 8)"},
      {{"--scale="}, Options::Error, false, 0, "", "", "bad scale '' (a whole number 1 to 8)"},
      {{"--scale", "0002"}, Options::Error, false, 0, "", "", "bad scale '0002' (a whole number 1 to 8)"},
      {{"--scores"}, Options::Error, false, 0, "", "", "--scores needs a value"},
      {{"--scores="}, Options::Error, false, 0, "", "", "--scores needs a non-empty value"},
      {{"--data-dir", ""}, Options::Error, false, 0, "", "", "--data-dir needs a non-empty value"},
      {{"--fullscreen=yes"}, Options::Error, false, 0, "", "", "--fullscreen takes no value"},
      {{"--help=1"}, Options::Error, false, 0, "", "", "--help takes no value"},
      {{"--help", "--bogus"}, Options::Error, false, 0, "", "", "unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Options o = parse(c.args);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.error, c.error);
    // After a fault the remaining fields are not compared, so the parser may leave them half
    // filled.
    if (c.action == Options::Error) continue;
    EXPECT_EQ(o.fullscreen, c.fullscreen);
    EXPECT_EQ(o.scale, c.scale);
    EXPECT_EQ(o.scores, c.scores);
    EXPECT_EQ(o.data_dir, c.data_dir);
  }
}

TEST(Options, UsageNamesEveryOption) {
  std::string usage = usage_text("quarvellon");
  // The strings include the placeholder of each value, so the usage text must say "--scale N" and
  // not just "--scale".
  for (const char* opt : {"--fullscreen", "--window", "--scale N", "--symbols", "--scores FILE",
                          "--data-dir DIR", "-h, --help", "--version"})
    EXPECT_NE(usage.find(opt), std::string::npos) << opt;
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // for a prefix. The version line below is tested the same way.
  EXPECT_EQ(usage.rfind("Usage: quarvellon", 0), 0u);
  EXPECT_EQ(version_text().rfind("quarvellon ", 0), 0u);
}

// Runs the choice of folders on made-up inputs, with the set of font folders in place of the disk,
// so the result does not depend on the machine running the test.
TEST(Locations, Table) {
  using platform::LocationInputs;
  // Folders holding BOLD.CHR in this imagined machine.
  const std::set<std::string> fonts = {"/usr/games/../share/games/quarvellon", "/src/build",
                                       "/mine"};
  // The first group of strings is the input, the second the expected result. An empty font_dir
  // covers two outcomes: the font is in the current folder, or it was found nowhere. make_dir is
  // true when the scores go to a folder below the user's data folder, and false for a bare file
  // name or a path given with --scores.
  struct Case {
    const char* name;
    bool cwd_font;
    std::string exe, xdg, home, scores_opt, data_opt;
    std::string font_dir, scores;
    bool make_dir;
  };
  // Take "installed": /usr/games holds no font, its ../share/games/quarvellon does, and with no
  // XDG folder the scores go below /home/u/.local/share. A font in the current folder comes before
  // all that, so the first row ignores both /x and the home. The two options are independent:
  // --data-dir moves the font folder and leaves the scores where they were.
  const Case cases[] = {
      {"started where the font is", true, "/usr/games", "/x", "/home/u", "", "", "", "vornhigh.kvx", false},
      {"installed", false, "/usr/games", "", "/home/u", "", "",
       "/usr/games/../share/games/quarvellon", "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
      {"XDG_DATA_HOME", false, "/usr/games", "/data", "/home/u", "", "",
       "/usr/games/../share/games/quarvellon", "/data/quarvellon/vornhigh.kvx", true},
      {"relative XDG_DATA_HOME ignored", false, "/usr/games", "rel", "/home/u", "", "",
       "/usr/games/../share/games/quarvellon", "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
      {"home ending in a slash", false, "/usr/games", "", "/home/u/", "", "",
       "/usr/games/../share/games/quarvellon", "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
      {"build folder started from elsewhere", false, "/src/build", "", "/home/u", "", "", "/src/build",
       "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
      {"no font anywhere", false, "/opt/bin", "", "/home/u", "", "", "",
       "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
      {"no home at all", false, "/usr/games", "", "", "", "", "/usr/games/../share/games/quarvellon",
       "vornhigh.kvx", false},
      {"--scores where the font is", true, "/usr/games", "", "/home/u", "/t/s.kvx", "", "", "/t/s.kvx", false},
      {"--scores installed", false, "/usr/games", "", "/home/u", "s.kvx", "",
       "/usr/games/../share/games/quarvellon", "s.kvx", false},
      {"--data-dir where the font is", true, "/usr/games", "", "/home/u", "", "/mine", "/mine",
       "vornhigh.kvx", false},
      {"--data-dir installed", false, "/usr/games", "", "/home/u", "", "/mine", "/mine",
       "/home/u/.local/share/quarvellon/vornhigh.kvx", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocationInputs in;
    in.cwd_has_font = c.cwd_font;
    in.exe_dir = c.exe;
    in.xdg_data_home = c.xdg;
    in.home = c.home;
    in.scores_option = c.scores_opt;
    in.data_dir_option = c.data_opt;
    // Folders are compared as plain strings. The path with ".." in it must therefore be asked for
    // exactly as written in the set, without being shortened to /usr/share.
    in.has_font = [&](const std::string& dir) { return fonts.count(dir) > 0; };
    platform::Locations where = platform::choose_locations(in);
    EXPECT_EQ(where.font_dir, c.font_dir);
    EXPECT_EQ(where.scores_file, c.scores);
    EXPECT_EQ(where.make_scores_dir, c.make_dir);
  }
}

// The first argument is taken if it is absolute, otherwise the second if that one is, otherwise
// the result is empty. Null counts as not given in either place.
TEST(Locations, HomeOnlyWhenAbsolute) {
  using platform::home_folder;
  EXPECT_EQ(home_folder("/home/u", "/home/account"), "/home/u");
  EXPECT_EQ(home_folder("/", "/home/account"), "/");
  EXPECT_EQ(home_folder("rel", "/home/account"), "/home/account") << "a relative HOME is not taken";
  EXPECT_EQ(home_folder(".", "/home/account"), "/home/account");
  EXPECT_EQ(home_folder("", "/home/account"), "/home/account");
  EXPECT_EQ(home_folder(nullptr, "/home/account"), "/home/account");
  EXPECT_EQ(home_folder("rel", "also/rel"), "");
  EXPECT_EQ(home_folder(nullptr, nullptr), "");

#ifndef _WIN32
  // From the process: with HOME relative, nothing is kept below the current
  // folder.
  const char* old = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned. From here on old
  // just tells whether HOME was set at all.
  const std::string saved = old ? old : "";
  setenv("HOME", "rel", 1);
  // The inputs must be gathered while HOME is still relative; the line after puts the old value
  // back before any check can fail.
  const platform::LocationInputs in = platform::gather_location_inputs("", "");
  // An unset HOME is removed again, not set to an empty string, because later code can tell the
  // two apart.
  if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
  // Both outcomes are allowed, since the account's own home folder depends on the machine.
  EXPECT_TRUE(in.home.empty() || in.home[0] == '/') << in.home;
  EXPECT_EQ(platform::choose_locations(in).home, in.home);
  // Here npos is the wanted result: the pictures folder must not begin with the relative HOME.
  EXPECT_EQ(in.pictures_dir.rfind("rel", 0), std::string::npos) << in.pictures_dir;
#endif
}

// Windows: the program's own folder decides, not the current one. A copy
// whose folder holds the font and takes the player's files keeps
// everything beside itself; an installed one (Program Files) uses the
// user's application data and pictures folders.
TEST(Locations, WindowsTable) {
  const std::set<std::string> fonts = {"C:\\Games\\Quarvellon", "C:\\Program Files\\Quarvellon", "D:\\mine"};
  // The folder name has letters outside ASCII, written as UTF-8 bytes, which must come through the
  // joining of paths unchanged.
  const std::string app_data = "C:\\Users\\J\xc3\xa4\xc3\xa4skel\xc3\xa4inen\\AppData\\Roaming";
  const std::string pictures = "C:\\Users\\J\xc3\xa4\xc3\xa4skel\xc3\xa4inen\\Pictures";
  // writable says whether the program's folder takes new files. An empty settings path is expected
  // when no application data folder is known, and an empty shots folder when everything stays
  // beside the program.
  struct Case {
    const char* name;
    std::string exe;
    bool writable;
    std::string app_data, scores_opt, data_opt;
    std::string font_dir, scores, settings, shots;
    bool make_dir;
  };
  const std::string own = app_data + "\\Quarvellon";
  // Keeping files beside the program takes both conditions: a writable C:\Tools without the font
  // and a font folder that takes no file both fall back to the user's folders. --scores moves the
  // score file alone, leaving settings and pictures in place, and no folder is made for it. In the
  // last row the folder already ends in a backslash, so joining must not add a second one.
  const Case cases[] = {
      {"portable: unpacked where the player writes", "C:\\Games\\Quarvellon", true, app_data, "", "",
       "C:\\Games\\Quarvellon", "C:\\Games\\Quarvellon\\vornhigh.kvx", "C:\\Games\\Quarvellon\\settings", "",
       false},
      {"installed under Program Files", "C:\\Program Files\\Quarvellon", false, app_data, "", "",
       "C:\\Program Files\\Quarvellon", own + "\\vornhigh.kvx", own + "\\settings", pictures + "\\Quarvellon", true},
      {"a folder holding the font that takes no file", "C:\\Games\\Quarvellon", false, app_data, "", "",
       "C:\\Games\\Quarvellon", own + "\\vornhigh.kvx", own + "\\settings", pictures + "\\Quarvellon", true},
      {"no font beside the program", "C:\\Tools", true, app_data, "", "", "", own + "\\vornhigh.kvx",
       own + "\\settings", pictures + "\\Quarvellon", true},
      {"no application data folder known", "C:\\Program Files\\Quarvellon", false, "", "", "",
       "C:\\Program Files\\Quarvellon", "vornhigh.kvx", "", pictures + "\\Quarvellon", false},
      {"--scores, portable", "C:\\Games\\Quarvellon", true, app_data, "E:\\s.kvx", "",
       "C:\\Games\\Quarvellon", "E:\\s.kvx", "C:\\Games\\Quarvellon\\settings", "", false},
      {"--scores, installed", "C:\\Program Files\\Quarvellon", false, app_data, "s.kvx", "",
       "C:\\Program Files\\Quarvellon", "s.kvx", own + "\\settings", pictures + "\\Quarvellon", false},
      {"--data-dir, installed", "C:\\Program Files\\Quarvellon", false, app_data, "", "D:\\mine", "D:\\mine",
       own + "\\vornhigh.kvx", own + "\\settings", pictures + "\\Quarvellon", true},
      {"a drive's top folder", "E:\\", true, app_data, "", "", "E:\\", "E:\\vornhigh.kvx", "E:\\settings", "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::LocationInputs in;
    in.windows = true;
    in.cwd_has_font = true;  // the current folder does not count
    in.exe_dir = c.exe;
    in.exe_dir_writable = c.writable;
    in.app_data = c.app_data;
    in.pictures_dir = pictures;
    // No expected path contains this folder, so a choice that fell back on the home folder would
    // show up as a mismatch.
    in.home = "C:\\Users\\x";
    in.scores_option = c.scores_opt;
    in.data_dir_option = c.data_opt;
    // The match is exact, so a folder asked for with a backslash too many or too few counts as
    // having no font. The drive's top folder is answered apart from the set.
    in.has_font = [&](const std::string& dir) { return fonts.count(dir) > 0 || dir == "E:\\"; };
    const platform::Locations where = platform::choose_locations(in);
    EXPECT_EQ(where.font_dir, c.font_dir);
    EXPECT_EQ(where.scores_file, c.scores);
    EXPECT_EQ(where.settings_file, c.settings);
    EXPECT_EQ(where.shots_dir, c.shots);
    EXPECT_EQ(where.make_scores_dir, c.make_dir);
  }
}

// Covers the lookups made after the locations are chosen. The mapping goes by the exact name:
// "vornhigh.kvx" is replaced, while "./vornhigh.kvx" names a particular file and stays as it is.
TEST(Locations, OnlyTheScoresNameIsMapped) {
  platform::Locations where;
  where.scores_file = "/d/q/vornhigh.kvx";
  where.font_dir = "/fonts";
  // The locations are kept for the whole process, so the empty ones must be set again below or
  // later tests would read scores from /d/q.
  platform::set_locations(where);
  EXPECT_EQ(platform::resolve_file("vornhigh.kvx"), "/d/q/vornhigh.kvx");
  EXPECT_EQ(platform::resolve_file("other.kvx"), "other.kvx");
  EXPECT_EQ(platform::resolve_file("./vornhigh.kvx"), "./vornhigh.kvx");
  // Empty and null both mean that the caller has no wish of its own and gets the stored folder; a
  // folder that is given wins over it.
  EXPECT_EQ(platform::resolve_font_dir(""), "/fonts");
  EXPECT_EQ(platform::resolve_font_dir(nullptr), "/fonts");
  EXPECT_EQ(platform::resolve_font_dir("/given"), "/given");
  EXPECT_EQ(platform::scores_dir(), "/d/q");
  // Besides undoing the setting, this checks the defaults: names pass through unchanged, and the
  // folder of a bare file name is "." and not empty.
  platform::set_locations(platform::Locations{});
  EXPECT_EQ(platform::resolve_file("vornhigh.kvx"), "vornhigh.kvx");
  EXPECT_EQ(platform::resolve_font_dir(""), "");
  EXPECT_EQ(platform::scores_dir(), ".");
}

TEST(Screenshots, NamedByLocalDateAndTime) {
  const char* old = std::getenv("TZ");
  // A copy, because changing the environment may invalidate the pointer in old.
  std::string saved = old ? old : "";
  test::set_env("TZ", "UTC");
  // Makes the C library read TZ again; without it the conversion to local time could still use the
  // former zone.
  tzset();
  // The first number is midnight in UTC and the rest adds 11045 seconds, which is 03:04:05. Single
  // digits are padded with zeros, so the names sort by time.
  EXPECT_EQ(platform::screenshot_name(1893456000 + 3 * 3600 + 4 * 60 + 5),  // 2030-01-01 03:04:05
            "quarvellon-20300101-030405.png");
  // Passes null when TZ was not set before, which keeps that apart from an empty value. The tzset
  // after it is needed for the same reason as the first.
  test::set_env("TZ", old ? saved.c_str() : nullptr);
  tzset();
}

}  // namespace
}  // namespace qv
