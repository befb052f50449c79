/*
 * Turns the facts gathered about the process into one set of paths for the font, scores, settings
 * and pictures, and answers later path questions from it. The choice itself touches the disk at
 * most through the has_font callback, so either system's layout can be worked out from plain
 * inputs. The result takes effect once it is passed to set_locations; the resolving functions and
 * folder getters then read that shared value. Folders are made only when a write or a make
 * argument asks for it.
 */
#include "platform/hosts/paths.h"

#include <cstring>
#include <filesystem>
#include <string_view>

namespace qv::platform {

namespace {

Locations current;

namespace fs = std::filesystem;

// `name` in `dir`, joined with `separator` unless `dir` ends in one: the
// same on every system, so that either layout is worked out anywhere.
std::string join(const std::string& dir, const std::string& name, char separator = '/') {
  // An empty folder gives the bare name, which is relative to the current folder. A trailing slash
  // counts as a separator even when a backslash was asked for.
  if (dir.empty()) return name;
  const char last = dir.back();
  return last == '/' || last == separator ? dir + name : dir + separator + name;
}

std::string parent_of(const std::string& path) {
  const fs::path dir = utf8_path(path).parent_path();
  return dir.empty() ? "." : path_utf8(dir);
}

// Windows: everything beside the program when its folder holds the font
// and takes new files (a portable copy), whichever folder it was started
// from; otherwise the user's application data and pictures folders.
Locations choose_windows_locations(const LocationInputs& in) {
  auto has_font = [&](const std::string& dir) { return in.has_font && in.has_font(dir); };
  Locations where;
  const bool beside_program = !in.exe_dir.empty() && has_font(in.exe_dir);
  // A font folder given as an option has no part in this: a portable copy keeps its scores and
  // settings beside the program all the same.
  const bool portable = beside_program && in.exe_dir_writable;
  if (!in.data_dir_option.empty())
    where.font_dir = in.data_dir_option;
  else if (beside_program)
    where.font_dir = in.exe_dir;
  // Empty when the copy is not portable and the application data folder is unknown; the scores
  // then keep their default bare name and the settings path stays empty.
  const std::string own = portable ? in.exe_dir
                          : in.app_data.empty() ? std::string()
                                                : join(in.app_data, "Quarvellon", '\\');
  if (!in.scores_option.empty()) {
    where.scores_file = in.scores_option;
  } else if (!own.empty()) {
    where.scores_file = join(own, kScoresName, '\\');
    where.make_scores_dir = !portable;
  }
  if (!own.empty()) where.settings_file = join(own, "settings", '\\');
  // Left empty for a portable copy, which sends screenshots_dir to the scores' folder.
  if (!portable && !in.pictures_dir.empty()) where.shots_dir = join(in.pictures_dir, "Quarvellon", '\\');
  return where;
}

}  // namespace

std::string home_folder(const char* home_env, const char* account_home) {
  if (home_env && home_env[0] == '/') return home_env;
  if (account_home && account_home[0] == '/') return account_home;
  return "";
}

Locations choose_locations(const LocationInputs& in) {
  if (in.windows) return choose_windows_locations(in);
  auto has_font = [&](const std::string& dir) { return in.has_font && in.has_font(dir); };
  Locations where;
  where.home = in.home;
  // With the font in the current folder, font_dir stays empty, meaning that folder. Otherwise a
  // program in /usr/games tries /usr/games/../share/games/quarvellon first, then /usr/games.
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
    // With neither an absolute data folder nor a home, the scores stay a bare name in the current
    // folder.
    if (!data_home.empty()) {
      where.scores_file = join(join(data_home, "quarvellon"), kScoresName);
      where.make_scores_dir = true;
    }
  }
  if (!in.cwd_has_font && !in.pictures_dir.empty()) where.shots_dir = join(in.pictures_dir, "Quarvellon");
  return where;
}

void set_locations(const Locations& where) { current = where; }
// This refers to the shared value itself, so a later set_locations shows through a reference kept
// by the caller.
const Locations& locations() { return current; }

std::string resolve_file(const char* name) {
  if (name && std::strcmp(name, kScoresName) == 0) return current.scores_file;
  return name ? name : "";
}

std::string resolve_file_for_write(const char* name, std::string* why) {
  if (why) why->clear();
  if (name && std::strcmp(name, kScoresName) == 0 && current.make_scores_dir) {
    // scores_dir is called without make because its own folder making drops the reason, which is
    // wanted here.
    const std::string problem = make_folders(scores_dir(), true);
    if (why) *why = problem;
  }
  return resolve_file(name);
}

std::string resolve_font_dir(const char* requested) {
  if (requested && *requested) return requested;
  return current.font_dir;
}

std::string scores_dir(bool make) {
  std::string dir = parent_of(current.scores_file);
  if (make && current.make_scores_dir) make_folders(dir, true);
  return dir;
}

std::string screenshots_dir(bool make) {
  if (current.shots_dir.empty()) return scores_dir(make);
  if (make) make_folders(current.shots_dir, false);  // a folder that cannot be made fails the write
  return current.shots_dir;
}

std::string user_dirs_pictures(const std::string& text, const std::string& home) {
  static constexpr std::string_view key = "XDG_PICTURES_DIR";
  std::string found;
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline ends at the text's end; at then lies past it and the loop
    // stops.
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
    // Also turns away longer names that merely begin with the key.
    if (!line.starts_with('=')) continue;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with('"')) continue;
    line.remove_prefix(1);
    std::string value;
    // Only the whole name HOME is accepted: $HOMEPAGE/x fails here and, not starting with a slash,
    // is skipped below.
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
      // With home /h, the quoted text $HOME/Pics\$1 gives /h/Pics$1, as the escaped dollar never
      // reaches the expansion check.
      if (c == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (c == '$' || c == '`') {
        usable = false;
        break;
      } else {
        value += c;
      }
    }
    // An unusable later line leaves an earlier good one standing.
    if (closed && usable && !value.empty()) found = value;
  }
  return found;
}

fs::path utf8_path(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

std::string path_utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string xdg_base_dir(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty() && value[0] == '/') return value;
  return home.empty() ? std::string() : join(home, fallback);
}

}  // namespace qv::platform
