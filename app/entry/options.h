// The command line. With no arguments the program runs as it always has;
// the options only choose the window and where the files are.
#pragma once

#include <string>

namespace qv {

struct Options {
  enum Action { Run, Help, Version, Error };
  Action action = Run;
  bool fullscreen = false;
  int scale = 0;             // window scale; 0 = the largest that fits the desktop
  bool symbols = false;      // --symbols: the colour-vision aid on for this run
  std::string scores;        // --scores FILE
  std::string data_dir;      // --data-dir DIR
  std::string error;         // Error: what was wrong, one line
};

constexpr int kMaxScale = 8;

// Reads argv[1..argc-1]. Options take their value as the next argument or
// after "=" (--scale=2); "--" ends the options. The first fault wins.
Options parse_options(int argc, const char* const* argv);

// The usage text, ending in a newline.
std::string usage_text(const std::string& program);
// "quarvellon VERSION\n".
std::string version_text();

}  // namespace qv
