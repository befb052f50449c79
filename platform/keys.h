// Character and key codes of a PC keyboard.
#pragma once

#include <string>
#include <vector>

namespace qv::platform {

// Scan codes that follow a 0 for the extended keys.
namespace scan {
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PgDn = 81, Ins = 82, Del = 83, F1 = 59, ShiftTab = 15;
}

// Code page 437 code of a Unicode character; -1 where there is none.
// Codes 0..127 map to themselves.
int unicode_to_cp437(char32_t c);
// Unicode character of a code page 437 code 128..255.
char32_t cp437_to_unicode(int code);
// The characters of a UTF-8 text as code page 437 codes; characters without
// a code (and malformed bytes) are dropped.
std::vector<int> utf8_to_cp437(const std::string& utf8);

}  // namespace qv::platform
