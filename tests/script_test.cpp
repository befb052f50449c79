// The screenshot tool's script language: what each line becomes, and a clear
// error with the line number for every line that is not a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/headless/headless.h"
#include "platform/services/graphics.h"
#include "platform/services/input.h"
#include "tests/support.h"

namespace qv {
namespace {

// Global because run_program takes a plain function pointer, which cannot capture; each case
// empties it before its run.
std::vector<int> keys_read;

// Reads keys until the script runs dry.
int read_keys() {
  // Nothing here ends the loop: the run stops from inside getch() once the script has no key left,
  // and run_program then returns kScriptExhausted.
  for (;;) keys_read.push_back(getch());
}

// Cursor, editing and function keys take two reads, a 0 and then a second code: key up gives 0,
// 72. Ctrl with a letter gives the letter's place in the alphabet, so ctrl+z is 26. Numbers are
// decimal even with a leading zero: 065 is 65, not octal 53.
TEST(Script, KeyNamesBecomeTheirCodes) {
  struct Case {
    const char* line;
    std::vector<int> codes;
  } cases[] = {
      {"key enter", {13}},          {"key ESC", {27}},           {"key escape", {27}},
      {"key backspace", {8}},       {"key tab", {9}},            {"key space", {32}},
      {"key up", {0, 72}},          {"key Down", {0, 80}},       {"key left", {0, 75}},
      {"key right", {0, 77}},       {"key home", {0, 71}},       {"key end", {0, 79}},
      {"key pgup", {0, 73}},        {"key pgdn", {0, 81}},       {"key ins", {0, 82}},
      {"key del", {0, 83}},         {"key f1", {0, 59}},         {"key F10", {0, 68}},
      {"key ctrl+a", {1}},          {"key CTRL+Z", {26}},        {"key 0", {0}},
      {"key 255", {255}},           {"key 065", {65}},           {"text \"Ab\"", {'A', 'b'}},
      {"  key enter  ", {13}},      {"key enter\r", {13}},       {"text \"\"", {}},
      // Held, then let go: outside a typed line and keyboard play a repeat
      // types nothing, a release never does.
      {"keydown up\nkeyrepeat up\nkeyup up", {0, 72}},
      {"keydown 97\nwait 700\nkeyrepeat 97\nkeyup 97\nkeydown 98", {97, 98}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    platform::HeadlessBackend h;
    std::string error;
    // The comment and the blank line in front must be skipped without typing anything. A script
    // that fails to load ends the whole test here, not just its case.
    ASSERT_TRUE(h.load_script(std::string("# comment\n\n") + c.line + "\n", error)) << error;
    keys_read.clear();
    EXPECT_EQ(test::run_program(h, read_keys), platform::kScriptExhausted);
    EXPECT_EQ(keys_read, c.codes);
  }
}

TEST(Script, BadLinesAreErrorsNamingTheLine) {
  struct Case {
    const char* line;
    // A piece of the message, looked for anywhere in it, so an entry may leave out the rest, as
    // the one for ctrl+ab does.
    const char* error;
  } cases[] = {
      {"key f99999999999", "unknown key 'f99999999999'"},
      {"key f1x", "unknown key 'f1x'"},
      {"key f0", "unknown key 'f0'"},
      {"key f11", "unknown key 'f11'"},
      {"key 256", "unknown key '256'"},
      {"key 99999999999999999999", "unknown key"},
      {"key -1", "unknown key '-1'"},
      {"key 12a", "unknown key '12a'"},
      {"key ctrl+1", "unknown key 'ctrl+1'"},
      {"key ctrl+ab", "unknown key"},
      {"key", "expected key NAME"},
      {"key enter tab", "expected key NAME"},
      {"keyup", "expected keyup NAME"},
      {"keyrepeat up down", "expected keyrepeat NAME"},
      {"keydown nope", "unknown key 'nope'"},
      {"move 1", "expected move X Y"},
      {"move 1 2 3", "expected move X Y"},
      {"move 1x 2", "expected move X Y"},
      {"move 99999999999 2", "expected move X Y"},
      {"click a b", "expected click X Y"},
      {"drag 1 2 3", "expected drag X1 Y1 X2 Y2"},
      {"wait", "expected wait MS"},
      {"wait -5", "expected wait MS"},
      {"wait 10ms", "expected wait MS"},
      {"down middle", "expected down [left|right]"},
      {"up left right", "expected up [left|right]"},
      {"text ABC", "expected text \"...\""},
      {"text \"ABC", "expected text \"...\""},
      {"text \"A\" B", "expected text \"...\""},
      {"close now", "expected close"},
      {"snapshot", "expected snapshot FILE"},
      {"snapshot a b", "expected snapshot FILE"},
      {"jump 1 2", "unknown command 'jump'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    platform::HeadlessBackend h;
    std::string error;
    // The line under test comes third, after a good command and a comment, so the number 3 also
    // shows that comment lines are counted. The valid wait after it must not rescue the load.
    EXPECT_FALSE(h.load_script(std::string("move 1 2\n# fine\n") + c.line + "\nwait 10\n", error));
    // With start 0, rfind can match only at the very beginning, which makes this a prefix test.
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qv
