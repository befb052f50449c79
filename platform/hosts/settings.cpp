#include "platform/hosts/settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/hosts/file_host.h"
#include "platform/hosts/paths.h"

namespace qv::platform {

namespace {

constexpr std::string_view kSymbolsKey = "symbols=";
// A settings file is a few lines; a larger one is read no further and never
// rewritten, so that no line past the limit can be lost.
constexpr std::size_t kSettingsLimit = 64 * 1024;

// Calls `line(body, ending)` for each line of `text`: its bytes without the
// line end, and the line end ("\n", "\r\n", or "" for a last line without).
template <typename F>
void each_line(const std::string& text, F line) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string_view ending = end == std::string::npos ? "" : "\n";
    if (end == std::string::npos) end = text.size();
    std::string_view body(text.data() + at, end - at);
    at = end + ending.size();
    if (!ending.empty() && !body.empty() && body.back() == '\r') {
      body.remove_suffix(1);
      ending = "\r\n";
    }
    line(body, ending);
  }
}

}  // namespace

Settings parse_settings(const std::string& text) {
  Settings s;
  each_line(text, [&](std::string_view body, std::string_view) {
    if (body == "symbols=1")
      s.symbols = true;
    else if (body == "symbols=0")
      s.symbols = false;
  });
  return s;
}

std::string merge_settings(const std::string& text, const Settings& settings) {
  const std::string own = std::string(kSymbolsKey) + (settings.symbols ? "1" : "0");
  std::string out;
  bool placed = false;
  each_line(text, [&](std::string_view body, std::string_view ending) {
    if (!body.starts_with(kSymbolsKey)) {
      out.append(body).append(ending);
      return;
    }
    if (placed) return;
    out += own;
    out.append(ending.empty() ? "\n" : ending);
    placed = true;
  });
  if (!placed) {
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += own + "\n";
  }
  return out;
}

std::string format_settings(const Settings& settings) { return merge_settings("", settings); }

std::string settings_path(const char* xdg_config_home, const char* home) {
  // Only an absolute home counts: the file is found again from any folder.
  const std::string base = xdg_base_dir(xdg_config_home ? xdg_config_home : "",
                                        home && home[0] == '/' ? home : "", ".config");
  // Joined with '/' on every system: an XDG path is a POSIX one.
  if (base.empty()) return base;
  return base + (base.back() == '/' ? "" : "/") + "quarvellon/settings";
}

Settings load_settings(const std::string& path) {
  std::string text;
  if (host_read(path.c_str(), text, kSettingsLimit) != HostRead::ok) return {};
  return parse_settings(text);
}

bool save_settings(const std::string& path, const Settings& settings, std::string& why) {
  const std::filesystem::path target = utf8_path(path);
  if (target.has_parent_path()) {
    // Where the file or a link to it lies, the folder is there already.
    if (std::string problem = make_folders(path_utf8(target.parent_path()), true); !problem.empty()) {
      why = path + ": " + problem;
      return false;
    }
  }
  std::unique_ptr<HostUpdate> update = host_begin_update(path.c_str());
  if (!update) {
    why = path + (host_link_refused(path.c_str()) ? ": a link in a folder other users may write, not followed"
                                                    : ": not a regular file");
    return false;
  }
  std::string problem;
  errno = 0;
  const bool ok = update->write_composed(
      [&](HostRead now, const std::string& bytes, std::string& content) {
        if (now == HostRead::refused) {
          problem = "cannot be read";
          return false;
        }
        if (now == HostRead::ok && bytes.size() > kSettingsLimit) {
          problem = "too large for a settings file";
          return false;
        }
        content = merge_settings(now == HostRead::ok ? bytes : std::string(), settings);
        return true;
      },
      kSettingsLimit + 1);
  if (!ok) {
    if (problem.empty()) problem = errno ? std::strerror(errno) : "not written";
    why = path + ": " + problem;
  }
  return ok;
}

}  // namespace qv::platform
