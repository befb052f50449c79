// Where the program's files live. Started from a folder that holds the title
// font, everything stays in that folder; otherwise the font comes from the
// installed data folder and the high-score file from the user's data folder
// ($XDG_DATA_HOME/quarvellon). On Windows the program's own folder decides:
// a portable copy keeps everything beside itself, an installed one uses
// %APPDATA%\Quarvellon and the user's pictures folder. The file services
// and initgraph ask this layer where a name is; the game keeps using bare
// names. Paths are UTF-8 on every system.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qv::platform {

// The name the game gives its high-score file.
constexpr const char* kScoresName = "vornhigh.kvx";
// The title font's file name.
constexpr const char* kFontName = "BOLD.CHR";

struct Locations {
  std::string font_dir;                 // "" = the current folder
  std::string scores_file = kScoresName;
  bool make_scores_dir = false;         // create the file's folder when it is to be written
  std::string shots_dir;                // F12 pictures; "" = beside the scores
  std::string settings_file;            // the settings; "" = the desktop's (settings_path)
  std::string home;                     // the user's home folder, never made; "" unknown
};

// What the choice depends on, gathered from the process by
// gather_location_inputs().
struct LocationInputs {
  bool cwd_has_font = false;           // the current folder holds BOLD.CHR
  std::string exe_dir;                 // folder of the running program, "" unknown
  std::string xdg_data_home;           // $XDG_DATA_HOME as set, "" unset
  std::string home;                    // the user's home folder (absolute), "" unknown
  std::string scores_option;           // --scores FILE, "" not given
  std::string data_dir_option;         // --data-dir DIR, "" not given
  std::function<bool(const std::string&)> has_font;  // a folder holds BOLD.CHR
  std::string pictures_dir;            // the desktop's pictures folder, "" unknown
  // Windows: the program's own folder decides, not the current one.
  bool windows = false;
  bool exe_dir_writable = false;       // the player's files can be kept beside the program
                                       // (it takes new files, not under Program Files)
  std::string app_data;                // the user's roaming application data, "" unknown
};

Locations choose_locations(const LocationInputs& in);
// The inputs of the running program (paths_posix.cpp, paths_windows.cpp).
LocationInputs gather_location_inputs(const std::string& scores_option,
                                      const std::string& data_dir_option);

// The locations in force; the defaults are the current folder's.
void set_locations(const Locations& where);
const Locations& locations();

// The user's home folder: $HOME when it is an absolute path, else the
// account's home when that is one; "" with neither. A relative HOME would
// put the player's files below whatever folder the game was started from.
std::string home_folder(const char* home_env, const char* account_home);

// The path the file services use for `name`: the high-score file's name
// maps to the chosen file, other names are used as given.
std::string resolve_file(const char* name);
// The same for a file about to be written: the high-score file's folder is
// made first where it is made (make_scores_dir). A folder that cannot be made
// is left to the write, which then fails as for any folder it cannot write;
// `why`, when given, gets the reason ("" when the folder is there).
std::string resolve_file_for_write(const char* name, std::string* why = nullptr);
// The folder initgraph reads fonts from: the one the program names, or the
// chosen font folder when it names none.
std::string resolve_font_dir(const char* requested);

// Folder of the high-score file ("." for a bare name); the user's
// screenshots go there. Made on demand like the file's folder.
std::string scores_dir(bool make = false);

// The folder F12 pictures go to, made when `make`: the desktop's pictures
// folder's Quarvellon for the installed game, else the scores' folder.
std::string screenshots_dir(bool make = false);

// XDG_PICTURES_DIR as the text of a user-dirs.dirs file sets it: a quoted
// "$HOME/..." or absolute path, the last one set winning; "" when none is
// set in that form. Nothing in the text is run or expanded but $HOME.
std::string user_dirs_pictures(const std::string& text, const std::string& home);
// The desktop's pictures folder (POSIX systems): XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default), else ~/Pictures;
// "" without a home.
std::string desktop_pictures_dir(const std::string& xdg_config_home, const std::string& home);
// An XDG base folder: `value` ($XDG_DATA_HOME, $XDG_CONFIG_HOME) when it is
// absolute (a relative one is invalid and ignored), else `home`/`fallback`;
// "" without either.
std::string xdg_base_dir(const std::string& value, const std::string& home, const char* fallback);

// Where the running system's program keeps its files, as --help says it
// (paths_posix.cpp, paths_windows.cpp).
std::string locations_help();

// Folder of the running program (/proc/self/exe; on Windows the module's
// file name); "" when unknown.
std::string executable_dir();

// Makes `dir` and its missing parents, private to the user when
// `private_to_user` (as the XDG base folders are). The home folder
// (locations().home) is never made: a folder below a home that is not there
// is not made either. "" when `dir` is a folder afterwards, otherwise why
// not; a caller may leave the failure to the write that follows.
std::string make_folders(const std::string& dir, bool private_to_user);

// A UTF-8 path as a path of the system and back (on Windows the
// filesystem library's narrow strings are not UTF-8).
std::filesystem::path utf8_path(const std::string& path);
std::string path_utf8(const std::filesystem::path& path);

}  // namespace qv::platform
