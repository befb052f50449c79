// Character and key codes of a PC keyboard.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/pc_keys.h"

namespace qv::platform {

// Keys as a backend names them before translation. Keys with an ASCII code
// use it (letters in lower case); the others count from 0x100. A key none of
// these name is given as kOther (or any other value): it translates to
// nothing, and what it types arrives as text.
namespace key {
constexpr int kOther = -1;
constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27;
constexpr int KeypadEnter = 0x100, Up = 0x101, Down = 0x102, Left = 0x103, Right = 0x104,
              Home = 0x105, End = 0x106, PageUp = 0x107, PageDown = 0x108, Insert = 0x109,
              Delete = 0x10A;
constexpr int F1 = 0x120;       // F1 + n - 1 is Fn, n 1..12
constexpr int Keypad0 = 0x130;  // Keypad0 + d is keypad digit d
constexpr int KeypadPeriod = 0x13A;
}  // namespace key

// One key going down, with the modifiers held and the Num Lock state.
struct KeyStroke {
  int key = key::kOther;
  bool ctrl = false, shift = false, alt = false;
  bool num_lock = false;
  bool repeat = false;  // auto-repeat of a held key
};

// What a key press becomes.
struct KeyAction {
  enum Kind { Ignore, Codes, ToggleFullScreen, Screenshot, ToggleSymbols } kind = Ignore;
  int code = 0;    // Codes: the key code (0 before the scan code of an extended key)
  int code2 = -1;  // Codes: the scan code of an extended key, else -1
  bool operator==(const KeyAction&) const = default;
};

// The keyboard codes a key press puts into the keyboard buffer, as a PC
// keyboard gives them to a DOS program: Enter 13 (Ctrl+Enter 10, a line
// feed), Backspace 8 (Ctrl+Backspace 127), Tab 9 (Shift+Tab 0, 15), Escape
// 27, Ctrl+letter 1..26 (not with Alt), the cursor block and F1..F10 as 0
// and their scan code, the keypad as the cursor block while Num Lock is off.
// Alt+Enter and F11 switch full screen, F12 takes a screenshot and F9
// switches the colour-vision aid (once per press, not on repeat); none of
// them reaches the program. Characters are not made here: they arrive as
// text input.
KeyAction translate_key(const KeyStroke& press);

// The place of a key named with the key:: codes where the name tells it (the
// keypad's digits, whose places are those of the cursor block's scan codes);
// 0 for the others.
int key_position(int key);

// Code page 437 code of a Unicode character; -1 where there is none.
// Codes 0..127 map to themselves.
int unicode_to_cp437(char32_t c);
// Unicode character of a code page 437 code 128..255.
char32_t cp437_to_unicode(int code);
// The characters of a UTF-8 text as code page 437 codes; characters without
// a code (and malformed bytes) are dropped.
std::vector<int> utf8_to_cp437(const std::string& utf8);

}  // namespace qv::platform
