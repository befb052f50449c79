/*
 * Turns the command line into an Options record and builds the help and version texts. The parser
 * walks the arguments once, splits a long option at its first "=" and matches the name against a
 * chain of branches. A bad argument ends the walk at once with the Error action and a message that
 * the caller prints. kMaxScale feeds the range check, its message and the help text, so the three
 * agree.
 */
#include "app/entry/options.h"

#include <cstring>
#include <string_view>

#include "platform/hosts/paths.h"

#ifndef QV_VERSION
#define QV_VERSION "unknown"
#endif

namespace qv {

namespace {

// With at most two characters v cannot pass 99, so the sum needs no overflow check. "08" gives 8,
// while "0", "9" and "+2" are refused; on refusal scale keeps its old value.
bool parse_scale(std::string_view text, int& scale) {
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kMaxScale) return false;
  scale = v;
  return true;
}

}  // namespace

// D-options: the command line is the port's own; with no options the game runs as it always has.
Options parse_options(int argc, const char* const* argv) {
  Options o;
  auto fail = [&](std::string why) {
    o.action = Options::Error;
    o.error = std::move(why);
    return o;
  };
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") {
      // Nothing may follow "--", since the program takes no positional arguments.
      if (i + 1 < argc) return fail(std::string("unexpected argument '") + argv[i + 1] + "'");
      break;
    }
    std::string_view name = arg, value;
    bool inline_value = false;
    if (arg.substr(0, 2) == "--") {
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inline_value = true;
      }
    }
    // A switch given as "--fullscreen=1" is refused with its target untouched. Of --fullscreen and
    // --window, the later one wins.
    auto flag = [&](bool& target, bool set) {
      if (inline_value) return false;
      target = set;
      return true;
    };
    auto take = [&](std::string_view& out) {
      if (inline_value) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      // Advancing i keeps the loop from reading the value as an option. The next argument is taken
      // whatever it looks like: "--scores --help" sets the file name to "--help".
      out = argv[++i];
      return true;
    };
    std::string n(name);
    if (name == "--help" || name == "-h") {
      if (!flag(help, true)) return fail(n + " takes no value");
    } else if (name == "--version") {
      if (!flag(version, true)) return fail(n + " takes no value");
    } else if (name == "--fullscreen") {
      if (!flag(o.fullscreen, true)) return fail(n + " takes no value");
    } else if (name == "--window") {
      if (!flag(o.fullscreen, false)) return fail(n + " takes no value");
    } else if (name == "--symbols") {
      if (!flag(o.symbols, true)) return fail(n + " takes no value");
    } else if (name == "--scale") {
      std::string_view v;
      if (!take(v)) return fail(n + " needs a value");
      if (!parse_scale(v, o.scale))
        return fail("bad scale '" + std::string(v) + "' (a whole number 1 to " +
                    std::to_string(kMaxScale) + ")");
    } else if (name == "--scores" || name == "--data-dir") {
      std::string_view v;
      if (!take(v)) return fail(n + " needs a value");
      // An empty string in these fields means the option was not given, so an empty value cannot
      // be stored.
      if (v.empty()) return fail(n + " needs a non-empty value");
      (name == "--scores" ? o.scores : o.data_dir) = std::string(v);
    } else if (!arg.empty() && arg[0] == '-') {
      return fail("unknown option '" + std::string(arg) + "'");
    } else {
      // An empty argument also ends here, as it has no first character to test for a dash.
      return fail("unexpected argument '" + std::string(arg) + "'");
    }
  }
  // Decided after the whole line is read, so a bad option after --help still gives Error. Help
  // wins over version.
  if (help)
    o.action = Options::Help;
  else if (version)
    o.action = Options::Version;
  return o;
}

std::string usage_text(const std::string& program) {
  return "Usage: " + program + " [OPTION]...\n"
         "Quarvellon, a code-breaking game.\n"
         "\n"
         "  --fullscreen      start in full screen (F11 or Alt+Enter toggles)\n"
         "  --window          start in a window (the default)\n"
         "  --scale N         window scale 1 to " + std::to_string(kMaxScale) +
         " (default: the largest that fits)\n"
         "  --symbols         marks on the pegs that tell the colours apart by shape\n"
         "                    (F9 switches them; the choice is kept)\n"
         "  --scores FILE     keep the high-score tables in FILE\n"
         "  --data-dir DIR    read the title font BOLD.CHR from DIR\n"
         "  -h, --help        show this help and exit\n"
         "  --version         show the version and exit\n"
         "\n" +
         platform::locations_help();
}

std::string version_text() {
  return std::string("quarvellon ") + QV_VERSION +
         "\nCopyright (c) 2026 The Quarvellon developers; released under the MIT licence.\n";
}

}  // namespace qv
