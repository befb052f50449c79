#include "platform/hosts/settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/hosts/file_host.h"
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
  // Joined with '/' on every system: an XDG path is a POSIX one.
  if (base.empty()) return base;
  return base + (base.back() == '/' ? "" : "/") + "quarvellon/settings";
}

Settings load_settings(const std::string& path) {
  // A settings file is a few bytes; anything far larger is not one.
  std::string text;
  if (host_read(path.c_str(), text, 4096) != HostRead::ok) return {};
  return parse_settings(text);
}

// The file replaced in one step by the file host, as the high-score file
// is (a new version beside it, put in its place).
bool save_settings(const std::string& path, const Settings& settings, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path target = utf8_path(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) {
    why = path_utf8(target.parent_path()) + ": " + ec.message();
    return false;
  }
  std::unique_ptr<HostUpdate> update = host_begin_update(path.c_str());
  const std::string text = format_settings(settings);
  if (!update || !update->write(text.data(), text.size())) {
    why = path + ": " + (update ? host_cannot_create(path.c_str()) : std::string(std::strerror(EINVAL)));
    if (why.size() == path.size() + 2) why += "not written";
    return false;
  }
  return true;
}

}  // namespace qv::platform
