// The part of paths.h that asks the running POSIX system: the program's
// folder, the user's home and folders, whether a folder holds the font.
#include "platform/hosts/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace qv::platform {

namespace {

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

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `path` without the slashes that end it ("/" stays).
std::string without_end_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

LocationInputs gather_location_inputs(const std::string& scores_option,
                                      const std::string& data_dir_option) {
  LocationInputs in;
  in.cwd_has_font = file_exists(kFontName);
  in.exe_dir = executable_dir();
  if (const char* x = std::getenv("XDG_DATA_HOME")) in.xdg_data_home = x;
  const char* home = std::getenv("HOME");
  const passwd* pw = home && home[0] == '/' ? nullptr : getpwuid(getuid());
  in.home = home_folder(home, pw ? pw->pw_dir : nullptr);
  in.scores_option = scores_option;
  in.data_dir_option = data_dir_option;
  in.has_font = [](const std::string& dir) { return file_exists(join(dir, kFontName)); };
  if (!in.cwd_has_font) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    in.pictures_dir = desktop_pictures_dir(config ? config : "", in.home);
  }
  return in;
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

std::string locations_help() {
  return "Started in a folder that holds BOLD.CHR, the game keeps its high scores\n"
         "(vornhigh.kvx) there; otherwise in $XDG_DATA_HOME/quarvellon\n"
         "(~/.local/share/quarvellon). F12 saves a screenshot beside them.\n"
         "Settings are kept in $XDG_CONFIG_HOME/quarvellon/settings\n"
         "(~/.config/quarvellon/settings).\n";
}

std::string executable_dir() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size() - 1) return "";
  std::string exe(buf.data(), static_cast<std::size_t>(n));
  return parent_of(exe);
}

std::string make_folders(const std::string& dir, bool private_to_user) {
  const std::string home = without_end_slashes(locations().home);
  fs::path part;
  for (const fs::path& step : fs::path(dir)) {
    if (step.empty()) continue;  // the end of a path ending in a slash
    part /= step;
    const std::string at = without_end_slashes(part.string());
    // A home that is not there is never made, nor anything below it.
    if (!home.empty() && at == home && !is_folder(at))
      return "the home folder " + home + (access(at.c_str(), F_OK) == 0 ? " is not a folder" : " does not exist");
    if (mkdir(part.c_str(), private_to_user ? 0700 : 0777) != 0 && errno != EEXIST)
      return at + ": " + std::strerror(errno);
  }
  return is_folder(dir) ? std::string() : dir + ": " + std::strerror(ENOTDIR);
}

}  // namespace qv::platform
