/*
 * Decides where the font and the scores table live and answers later path requests from that
 * decision. gather_location_inputs collects options, environment and file checks, choose_locations
 * turns them into a Locations value, and set_locations stores it in the shared `current` that the
 * resolve functions read. Until set_locations has run, they answer from a default Locations.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::platform {

namespace {

Locations current;

// An empty `dir` gives the bare name, which stays relative to the working directory instead of
// becoming "/name".
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// "/x/a" gives "/x", "/a" gives "/", and "a" or an empty path gives ".".
std::string parent_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// stat follows symbolic links, so a link to a regular file counts and a directory does not.
bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes `dir` and its missing parents, private to the user as the XDG base
// directories are.
void make_dirs(const std::string& dir) {
  std::string part;
  std::size_t start = 0;
  while (start <= dir.size()) {
    std::size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    part = dir.substr(0, end);
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped. A part that
    // exists already lets the walk go on, while another error ends it without telling the caller.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    start = end + 1;
  }
}

}  // namespace

Locations choose_locations(const LocationInputs& in) {
  auto has_font = [&](const std::string& dir) { return in.has_font && in.has_font(dir); };
  Locations where;
  if (!in.data_dir_option.empty()) {
    where.font_dir = in.data_dir_option;
  } else if (!in.cwd_has_font && !in.exe_dir.empty()) {
    // Installed: <prefix>/games/quarvellon with <prefix>/share/games/quarvellon;
    // a build folder keeps the font beside the program.
    for (const std::string& dir : {join(in.exe_dir, "../share/games/quarvellon"), in.exe_dir})
      if (has_font(dir)) {
        where.font_dir = dir;
        // The shared folder is tried first, so it wins when both hold the font.
        break;
      }
  }

  if (!in.scores_option.empty()) {
    where.scores_file = in.scores_option;
  } else if (!in.cwd_has_font) {
    // D-user-scores: the installed game keeps one table per user.
    // XDG: a relative $XDG_DATA_HOME is invalid and ignored.
    std::string data_home;
    if (!in.xdg_data_home.empty() && in.xdg_data_home[0] == '/')
      data_home = in.xdg_data_home;
    else if (!in.home.empty())
      data_home = join(in.home, ".local/share");
    // With no usable home either, scores_file keeps its default and no folder is asked for.
    if (!data_home.empty()) {
      where.scores_file = join(join(data_home, "quarvellon"), kScoresName);
      where.make_scores_dir = true;
    }
  }
  return where;
}

LocationInputs gather_location_inputs(const std::string& scores_option,
                                      const std::string& data_dir_option) {
  LocationInputs in;
  in.cwd_has_font = file_exists(kFontName);
  in.exe_dir = executable_dir();
  if (const char* x = std::getenv("XDG_DATA_HOME")) in.xdg_data_home = x;
  // An empty HOME counts as unset, and the password database is asked instead.
  if (const char* h = std::getenv("HOME"); h && *h) {
    in.home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    in.home = pw->pw_dir;
  }
  in.scores_option = scores_option;
  in.data_dir_option = data_dir_option;
  in.has_font = [](const std::string& dir) { return file_exists(join(dir, kFontName)); };
  return in;
}

void set_locations(const Locations& where) { current = where; }
const Locations& locations() { return current; }

std::string resolve_file(const char* name) {
  if (name && std::strcmp(name, kScoresName) == 0) return current.scores_file;
  return name ? name : "";
}

std::string resolve_file_for_write(const char* name) {
  // Only the write path makes the folder, so looking up a table to read creates nothing.
  if (name && std::strcmp(name, kScoresName) == 0) scores_dir(true);
  return resolve_file(name);
}

std::string resolve_font_dir(const char* requested) {
  if (requested && *requested) return requested;
  return current.font_dir;
}

std::string scores_dir(bool make) {
  std::string dir = parent_of(current.scores_file);
  // The flag is set just for the per-user table; the folder of a file named by option is not made
  // here.
  if (make && current.make_scores_dir) make_dirs(dir);
  return dir;
}

std::string executable_dir() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink cuts a long path without an error, so a result that fills the buffer counts as
  // failure. The empty string makes choose_locations skip its search beside the program.
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size() - 1) return "";
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  return parent_of(exe);
}

}  // namespace qv::platform
