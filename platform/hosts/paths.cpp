#include "platform/hosts/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace qv::platform {

namespace {

Locations current;

namespace fs = std::filesystem;

std::string join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (fs::path(dir) / name).string();
}

std::string parent_of(const std::string& path) {
  const fs::path dir = fs::path(path).parent_path();
  return dir.empty() ? "." : dir.string();
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes `dir` and its missing parents, private to the user as the XDG base
// directories are.
void make_dirs(const std::string& dir) {
  fs::path part;
  for (const fs::path& step : fs::path(dir)) {
    part /= step;
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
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
        break;
      }
  }

  if (!in.scores_option.empty()) {
    where.scores_file = in.scores_option;
  } else if (!in.cwd_has_font) {
    // D-user-scores: the installed game keeps one table per user.
    const std::string data_home = xdg_base_dir(in.xdg_data_home, in.home, ".local/share");
    if (!data_home.empty()) {
      where.scores_file = join(join(data_home, "quarvellon"), kScoresName);
      where.make_scores_dir = true;
    }
  }
  if (!in.cwd_has_font && !in.pictures_dir.empty()) where.shots_dir = join(in.pictures_dir, "Quarvellon");
  return where;
}

LocationInputs gather_location_inputs(const std::string& scores_option,
                                      const std::string& data_dir_option) {
  LocationInputs in;
  in.cwd_has_font = file_exists(kFontName);
  in.exe_dir = executable_dir();
  if (const char* x = std::getenv("XDG_DATA_HOME")) in.xdg_data_home = x;
  if (const char* h = std::getenv("HOME"); h && *h) {
    in.home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    in.home = pw->pw_dir;
  }
  in.scores_option = scores_option;
  in.data_dir_option = data_dir_option;
  in.has_font = [](const std::string& dir) { return file_exists(join(dir, kFontName)); };
  if (!in.cwd_has_font) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    in.pictures_dir = desktop_pictures_dir(config ? config : "", in.home);
  }
  return in;
}

void set_locations(const Locations& where) { current = where; }
const Locations& locations() { return current; }

std::string resolve_file(const char* name) {
  if (name && std::strcmp(name, kScoresName) == 0) return current.scores_file;
  return name ? name : "";
}

std::string resolve_file_for_write(const char* name) {
  if (name && std::strcmp(name, kScoresName) == 0) scores_dir(true);
  return resolve_file(name);
}

std::string resolve_font_dir(const char* requested) {
  if (requested && *requested) return requested;
  return current.font_dir;
}

std::string scores_dir(bool make) {
  std::string dir = parent_of(current.scores_file);
  if (make && current.make_scores_dir) make_dirs(dir);
  return dir;
}

std::string screenshots_dir(bool make) {
  if (current.shots_dir.empty()) return scores_dir(make);
  if (make) {
    std::error_code ignored;  // a folder that cannot be made fails the write
    std::filesystem::create_directories(current.shots_dir, ignored);
  }
  return current.shots_dir;
}

std::string user_dirs_pictures(const std::string& text, const std::string& home) {
  static constexpr std::string_view key = "XDG_PICTURES_DIR";
  std::string found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    auto skip_blanks = [&line] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    skip_blanks();
    if (!line.starts_with('=')) continue;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with('"')) continue;
    line.remove_prefix(1);
    std::string value;
    if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
      if (home.empty()) continue;
      value = home;
      line.remove_prefix(5);
    } else if (!line.starts_with('/')) {
      continue;
    }
    // Up to the closing quote; a backslash takes the next character as it is.
    // Anything a shell would expand makes the line unusable.
    bool closed = false, usable = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (c == '$' || c == '`') {
        usable = false;
        break;
      } else {
        value += c;
      }
    }
    if (closed && usable && !value.empty()) found = value;
  }
  return found;
}

std::string xdg_base_dir(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty() && value[0] == '/') return value;
  return home.empty() ? std::string() : join(home, fallback);
}

std::string desktop_pictures_dir(const std::string& xdg_config_home, const std::string& home) {
  const std::string config = xdg_base_dir(xdg_config_home, home, ".config");
  // Only a regular file is read (a FIFO is never waited on), and only its
  // first 64 KiB: the file is a few lines long.
  int fd = -1;
  if (!config.empty()) fd = open(join(config, "user-dirs.dirs").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    struct stat st;
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      char buf[4096];
      ssize_t n;
      while (text.size() < 65536 && (n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    if (std::string dir = user_dirs_pictures(text, home); !dir.empty()) return dir;
  }
  return home.empty() ? std::string() : join(home, "Pictures");
}

std::string executable_dir() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size() - 1) return "";
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  return parent_of(exe);
}

}  // namespace qv::platform
