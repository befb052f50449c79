// The player's settings kept between runs, and the colour-vision aid: marks
// on the pegs that tell the colours apart by shape. The aid is a platform
// flag; the board code asks it while drawing a peg, and registers a redraw
// that puts the marks on (or takes them off) the pegs already on screen.
#pragma once

#include <functional>
#include <string>

namespace qv::platform {

// Whether the pegs carry their marks (off unless switched on).
bool symbols_on();
// Switches the aid. When that changes it: the redraw runs (with the drawing
// state saved around it, so the game's colour and fill stay as they were),
// then the keeper is told the new state.
void set_symbols(bool on);
// The redraw returns false while some pegs could not follow yet (a dragged
// picture over them); it then runs again at each input poll until they have.
void set_symbols_redraw(bool (*redraw)());
void set_symbols_keeper(std::function<void(bool)> keeper);
// The input poll's part: the redraw again while pegs are left to follow.
void symbols_catch_up();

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
// The settings in `path`; the defaults when it cannot be read.
Settings load_settings(const std::string& path);
// Replaces `path` atomically (a temporary file in the same folder, then a
// rename), making its folder first; false with a reason on failure.
bool save_settings(const std::string& path, const Settings& settings, std::string& why);

}  // namespace qv::platform
