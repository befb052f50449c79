// The key translation every backend shares, and the text conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/kit/keys.h"

namespace qv::platform {
namespace {

// A key that gives one code leaves code2 at -1. An extended key expects 0 followed by its own
// number, so Up is codes(0, 72).
KeyAction codes(int code, int code2 = -1) { return {KeyAction::Codes, code, code2}; }
// Relies on the defaults of KeyAction, so a press without an action has to come back with every
// compared member untouched.
const KeyAction kNothing{};
const KeyAction kFullScreen{KeyAction::ToggleFullScreen};

struct KeyCase {
  const char* what;
  KeyStroke press;
  KeyAction want;
};

// Builds a press from a key and a string of modifier letters: with('c', "cs") is the C key with
// Ctrl and Shift. The 'c' in the string means Ctrl and has nothing to do with the key. A letter
// without a case below changes nothing, and flags not named keep the defaults of KeyStroke.
KeyStroke with(int k, const char* mods = "") {
  KeyStroke p;
  p.key = k;
  // The break leaves only the switch, so the loop goes on to the terminating nul and the letters
  // add up in any order.
  for (const char* m = mods; *m; ++m) switch (*m) {
      case 'c': p.ctrl = true; break;
      case 's': p.shift = true; break;
      case 'a': p.alt = true; break;
      case 'n': p.num_lock = true; break;
      case 'r': p.repeat = true; break;
    }
  return p;
}

// Rows that differ in one modifier pin down which rule wins. Alt turns Ctrl+Enter from code 10
// into the full-screen switch, and takes the control code away from Ctrl+Q. A held Escape still
// gives 27, while held switches and screenshots give nothing, or they would fire again with each
// repeat.
TEST(Keys, TranslationTable) {
  // Control codes count from the letter A, so Ctrl+Z is 'z' - 'a' + 1 = 26. Function keys are
  // offsets from F1 in both the key and the code: F10 is key::F1 + 9 and gives 59 + 9 = 68. Rows
  // expecting kNothing for printable keys show that their characters do not come from
  // translate_key.
  const KeyCase cases[] = {
      {"Enter", with(key::Enter), codes(13)},
      {"keypad Enter", with(key::KeypadEnter, "n"), codes(13)},
      {"Ctrl+Enter is a line feed, which name entry keeps out", with(key::Enter, "c"), codes(10)},
      {"Ctrl+keypad Enter", with(key::KeypadEnter, "c"), codes(10)},
      {"Backspace", with(key::Backspace), codes(8)},
      {"Ctrl+Backspace", with(key::Backspace, "c"), codes(127)},
      {"Tab", with(key::Tab), codes(9)},
      {"Shift+Tab is extended", with(key::Tab, "s"), codes(0, 15)},
      {"Escape", with(key::Escape), codes(27)},
      {"Escape held", with(key::Escape, "r"), codes(27)},
      {"Ctrl+A", with('a', "c"), codes(1)},
      {"Ctrl+Z", with('z', "c"), codes(26)},
      {"Ctrl+Shift+C", with('c', "cs"), codes(3)},
      {"Ctrl+Alt+letter is not a control code", with('q', "ca"), kNothing},
      {"a letter types as text", with('a'), kNothing},
      {"Up", with(key::Up), codes(0, 72)},
      {"Down", with(key::Down), codes(0, 80)},
      {"Left", with(key::Left), codes(0, 75)},
      {"Right", with(key::Right), codes(0, 77)},
      {"Home", with(key::Home), codes(0, 71)},
      {"End", with(key::End), codes(0, 79)},
      {"Page Up", with(key::PageUp), codes(0, 73)},
      {"Page Down", with(key::PageDown), codes(0, 81)},
      {"Insert", with(key::Insert), codes(0, 82)},
      {"Delete", with(key::Delete), codes(0, 83)},
      {"cursor keys ignore Num Lock", with(key::Up, "n"), codes(0, 72)},
      {"F1", with(key::F1), codes(0, 59)},
      {"F10", with(key::F1 + 9), codes(0, 68)},
      {"F12 takes a screenshot", with(key::F1 + 11), KeyAction{KeyAction::Screenshot}},
      {"Ctrl+F12 takes a screenshot", with(key::F1 + 11, "c"), KeyAction{KeyAction::Screenshot}},
      {"F12 held takes one", with(key::F1 + 11, "r"), kNothing},
      {"F9 switches the aid", with(key::F1 + 8), KeyAction{KeyAction::ToggleSymbols}},
      {"F9 held switches it once", with(key::F1 + 8, "r"), kNothing},
      {"keypad 8 without Num Lock is Up", with(key::Keypad0 + 8), codes(0, 72)},
      {"keypad 2 without Num Lock is Down", with(key::Keypad0 + 2), codes(0, 80)},
      {"keypad 4 without Num Lock is Left", with(key::Keypad0 + 4), codes(0, 75)},
      {"keypad 6 without Num Lock is Right", with(key::Keypad0 + 6), codes(0, 77)},
      {"keypad 7 without Num Lock is Home", with(key::Keypad0 + 7), codes(0, 71)},
      {"keypad 1 without Num Lock is End", with(key::Keypad0 + 1), codes(0, 79)},
      {"keypad 9 without Num Lock is Page Up", with(key::Keypad0 + 9), codes(0, 73)},
      {"keypad 3 without Num Lock is Page Down", with(key::Keypad0 + 3), codes(0, 81)},
      {"keypad 0 without Num Lock is Insert", with(key::Keypad0), codes(0, 82)},
      {"keypad point without Num Lock is Delete", with(key::KeypadPeriod), codes(0, 83)},
      {"keypad 5 without Num Lock is nothing", with(key::Keypad0 + 5), kNothing},
      {"keypad digit with Num Lock types as text", with(key::Keypad0 + 8, "n"), kNothing},
      {"keypad point with Num Lock types as text", with(key::KeypadPeriod, "n"), kNothing},
      {"Alt+Enter switches full screen", with(key::Enter, "a"), kFullScreen},
      {"Alt+keypad Enter switches full screen", with(key::KeypadEnter, "a"), kFullScreen},
      {"Ctrl+Alt+Enter switches full screen", with(key::Enter, "ca"), kFullScreen},
      {"Alt+Enter held switches once", with(key::Enter, "ar"), kNothing},
      {"F11 switches full screen", with(key::F1 + 10), kFullScreen},
      {"F11 held switches once", with(key::F1 + 10, "r"), kNothing},
      {"an unnamed key", with(key::kOther, "c"), kNothing},
      {"space types as text", with(' ', "c"), kNothing},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
  // failed.
  for (const auto& c : cases) {
    KeyAction got = translate_key(c.press);
    EXPECT_EQ(got, c.want) << c.what << ": got kind " << got.kind << " codes " << got.code << ", "
                           << got.code2;
  }
}

// Covers both the mapping and the rejection of malformed bytes. C1 81 would decode to 0x41, an 'A'
// in two bytes, and F4 90 80 80 to 0x110000, one past the last code point; both have to vanish
// while the letter after them survives. Literals such as "\x80" "A" are split because a hex escape
// would otherwise take the A as another digit.
TEST(Keys, Utf8ToCp437) {
  struct Case {
    const char* what;
    // A std::string rather than a char pointer, since one input begins with a nul and needs its
    // explicit length of 2.
    std::string in;
    std::vector<int> want;
  } cases[] = {
      {"ASCII", "AZ az", {65, 90, 32, 97, 122}},
      {"two-byte letters", "\xC3\xA4\xC3\x96", {0x84, 0x99}},
      {"three-byte box drawing", "\xE2\x95\x90", {0xCD}},
      {"no code: dropped", "A\xE2\x82\xAC" "B", {65, 66}},
      {"four-byte character without a code", "\xF0\x9F\x98\x80X", {'X'}},
      {"lone continuation byte", "\x80" "A", {65}},
      {"lead byte cut by the end", "A\xC3", {65}},
      {"three-byte lead cut by the end", "\xE2\x95", {}},
      {"lead byte followed by ASCII", "\xC3" "A", {65}},
      {"continuation missing in the middle", "\xE2\x95" "A", {65}},
      {"invalid lead bytes", "\xFF\xFE" "A", {65}},
      {"overlong A", "\xC1\x81" "B", {66}},
      {"overlong nul", "\xC0\x80", {}},
      {"overlong three-byte slash", "\xE0\x80\xAF", {}},
      {"surrogate half", "\xED\xA0\x80" "C", {67}},
      {"past U+10FFFF", "\xF4\x90\x80\x80" "D", {68}},
      {"nul passes", std::string("\0A", 2), {0, 65}},
      {"empty", "", {}},
  };
  // Comparing whole vectors also proves that a dropped character leaves no placeholder behind.
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp437(c.in), c.want) << c.what;
}

TEST(Keys, Cp437RoundTrip) {
  // Since every code must come back as itself, no two of the 256 codes may share a Unicode
  // character, control codes included.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(code)), code) << code;
  // The euro sign has no place in code page 437, so the answer is -1, which cannot be mistaken for
  // a code.
  EXPECT_EQ(unicode_to_cp437(0x20AC), -1);
  // A number outside 0 to 255 gives U+FFFD, the Unicode replacement character.
  EXPECT_EQ(cp437_to_unicode(300), 0xFFFDu);
}

}  // namespace
}  // namespace qv::platform
