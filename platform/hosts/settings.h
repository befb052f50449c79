// The player's settings kept between runs: today the colour-vision aid's
// choice (services/symbols.h is the switch itself).
#pragma once

#include <string>

namespace qv::platform {

struct Settings {
  bool symbols = false;
};

// Lines "name=value"; unknown names, bad values and malformed lines are
// ignored, so a damaged file gives the defaults for what it spoils.
Settings parse_settings(const std::string& text);
std::string format_settings(const Settings& settings);

// $XDG_CONFIG_HOME/quarvellon/settings, ~/.config when XDG_CONFIG_HOME is
// unset or not an absolute path; "" with neither.
std::string settings_path(const char* xdg_config_home, const char* home);
// The settings in `path` (a regular file only, never waited on); the
// defaults when it cannot be read.
Settings load_settings(const std::string& path);
// Replaces `path` atomically through the file host, as the high-score file
// is (a hidden temporary in the same folder put in its place), making its
// folder first; false with a reason on failure.
bool save_settings(const std::string& path, const Settings& settings, std::string& why);

}  // namespace qv::platform
