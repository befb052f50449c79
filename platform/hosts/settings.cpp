#include "platform/hosts/settings.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hosts/paths.h"

namespace qv::platform {

Settings parse_settings(const std::string& text) {
  Settings s;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "symbols=1")
      s.symbols = true;
    else if (line == "symbols=0")
      s.symbols = false;
  }
  return s;
}

std::string format_settings(const Settings& settings) {
  return std::string("symbols=") + (settings.symbols ? "1" : "0") + "\n";
}

std::string settings_path(const char* xdg_config_home, const char* home) {
  // Only an absolute home counts: the file is found again from any folder.
  const std::string base = xdg_base_dir(xdg_config_home ? xdg_config_home : "",
                                        home && home[0] == '/' ? home : "", ".config");
  return base.empty() ? base : (std::filesystem::path(base) / "quarvellon" / "settings").string();
}

Settings load_settings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // A settings file is a few bytes; anything far larger is not one.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_settings(text);
}

bool save_settings(const std::string& path, const Settings& settings, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) {
    why = target.parent_path().string() + ": " + ec.message();
    return false;
  }
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = format_settings(settings);
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    why = path + ": " + std::strerror(err);
    unlink(temp.c_str());
  }
  return ok;
}

}  // namespace qv::platform
