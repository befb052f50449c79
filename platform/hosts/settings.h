// The player's settings kept between runs: today the colour-vision aid's
// choice (services/symbols.h is the switch itself). The file is the
// player's: only the lines the game owns are written, every other line is
// kept where it is.
#pragma once

#include <string>

namespace qv::platform {

struct Settings {
  bool symbols = false;
};

// Lines "name=value"; unknown names, bad values and malformed lines are
// ignored, so a damaged file gives the defaults for what it spoils.
Settings parse_settings(const std::string& text);
// `text` with the game's own line, "symbols=", set from `settings`: the
// first such line replaced where it stands (any later one dropped), or a
// line added at the end. Every other line is kept byte for byte.
std::string merge_settings(const std::string& text, const Settings& settings);
// The content of a new settings file: merge_settings of an empty one.
std::string format_settings(const Settings& settings);

// $XDG_CONFIG_HOME/quarvellon/settings, ~/.config when XDG_CONFIG_HOME is
// unset or not an absolute path; "" with neither.
std::string settings_path(const char* xdg_config_home, const char* home);
// The settings in `path`; the defaults when it cannot be read. Read as the
// high-score file is: never blocks on a FIFO or a device, follows a link
// only as the file host's link rule allows.
Settings load_settings(const std::string& path);
// Writes the settings into `path` through the file host's locked update
// (composed from the file as it is then, see merge_settings), making its
// folder first, private to the player. A link is written through to its
// file where the link rule allows. False with a reason on failure; the file
// is then as it was.
bool save_settings(const std::string& path, const Settings& settings, std::string& why);

}  // namespace qv::platform
