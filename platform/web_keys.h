// The page's key presses as PC key codes, translated as the window
// translates its keys. web/page.js sends the keys below by number; the
// characters they type arrive separately, as text.
#pragma once

namespace qv::platform {

namespace web {
// Keys the page reports by number.
enum Named {
  Character = 0,  // a letter with Ctrl: `ch` holds its Unicode value
  Enter = 1, Backspace, Tab, Escape, Up, Down, Left, Right, Home, End, PageUp, PageDown,
  Insert, Delete,
  F1 = 20,  // F1 .. F10 are 20 .. 29
};
// Modifier bits.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
}  // namespace web

struct KeyCodes {
  int code = -1;   // first code; -1 when the key gives none
  int code2 = -1;  // second code of an extended key
};

// Codes of a key press: Enter 13 (Ctrl+Enter 10), Backspace 8 (Ctrl 127),
// Tab 9, Shift+Tab 0 15, Escape 27, Ctrl+A .. Ctrl+Z 1 .. 26, the cursor
// block and F1 .. F10 as extended keys.
KeyCodes web_key(int named, int mods, int ch);

}  // namespace qv::platform
