/*
 * Translates between the keys and characters a window reports and the codes the program reads. A
 * key press goes through translate_key(), which gives either codes, an action for the window, or
 * Ignore; printable keys end as Ignore, as their character arrives separately as text. Characters
 * are mapped through one table, searched for Unicode to code page 437 and indexed for the reverse.
 */
#include "platform/backends/kit/keys.h"

namespace qv::platform {

namespace {

// Indexed by code minus 128, so the order is fixed: entry 2, 0x00E9, is code 130.
const char32_t kHigh[128] = {
0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0
};

}  // namespace

// The order of the tests matters: Alt+Enter must be caught before plain Enter, and F9 before the
// F1 to F10 range, or they would reach the program as codes. The window's own keys ignore repeats,
// so holding one does not toggle again and again.
KeyAction translate_key(const KeyStroke& k) {
  auto codes = [](int code, int code2 = -1) { return KeyAction{KeyAction::Codes, code, code2}; };
  const bool enter = k.key == key::Enter || k.key == key::KeypadEnter;
  if ((enter && k.alt) || k.key == key::F1 + 10)
    return k.repeat ? KeyAction{} : KeyAction{KeyAction::ToggleFullScreen};
  if (k.key == key::F1 + 11) return k.repeat ? KeyAction{} : KeyAction{KeyAction::Screenshot};
  if (k.key == key::F1 + 8) return k.repeat ? KeyAction{} : KeyAction{KeyAction::ToggleSymbols};
  if (enter) return codes(k.ctrl ? 10 : 13);
  if (k.key == key::Backspace) return codes(k.ctrl ? 127 : 8);
  if (k.key == key::Tab) return k.shift ? codes(0, scan::ShiftTab) : codes(9);
  if (k.key == key::Escape) return codes(27);
  // Ctrl+A gives 1 and Ctrl+Z gives 26. With Alt also held the letter is left to the text path,
  // since Ctrl and Alt together can stand for AltGr.
  if (k.ctrl && !k.alt && k.key >= 'a' && k.key <= 'z') return codes(k.key - 'a' + 1);
  switch (k.key) {
    case key::Up: return codes(0, scan::Up);
    case key::Down: return codes(0, scan::Down);
    case key::Left: return codes(0, scan::Left);
    case key::Right: return codes(0, scan::Right);
    case key::Home: return codes(0, scan::Home);
    case key::End: return codes(0, scan::End);
    case key::PageUp: return codes(0, scan::PgUp);
    case key::PageDown: return codes(0, scan::PgDn);
    case key::Insert: return codes(0, scan::Ins);
    case key::Delete: return codes(0, scan::Del);
    default: break;
  }
  if (k.key >= key::F1 && k.key < key::F1 + 10) return codes(0, scan::F1 + (k.key - key::F1));
  // Without Num Lock the keypad moves the cursor; with it these keys fall through to Ignore and
  // their digits come as text. The 5 has no movement, hence the -1.
  if (!k.num_lock) {
    static const int kPad[11] = {scan::Ins, scan::End, scan::Down, scan::PgDn, scan::Left, -1,
                                 scan::Right, scan::Home, scan::Up, scan::PgUp, scan::Del};
    if (k.key >= key::Keypad0 && k.key <= key::KeypadPeriod && kPad[k.key - key::Keypad0] >= 0)
      return codes(0, kPad[k.key - key::Keypad0]);
  }
  return {};
}

// Independent of Num Lock, so a keypad digit keeps its place whichever way it is read. The 5 has a
// place here though it moves nothing above; keys outside the ten digits give 0, an unknown place.
int key_position(int k) {
  static const int kPad[10] = {scan::Ins,  scan::End,   scan::Down, scan::PgDn, scan::Left,
                               scan::Pad5, scan::Right, scan::Home, scan::Up,   scan::PgUp};
  return k >= key::Keypad0 && k < key::Keypad0 + 10 ? kPad[k - key::Keypad0] : 0;
}

int unicode_to_cp437(char32_t c) {
  if (c < 128) return static_cast<int>(c);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == c) return 128 + i;
  return -1;
}

char32_t cp437_to_unicode(int code) {
  if (code >= 0 && code < 128) return static_cast<char32_t>(code);
  if (code >= 128 && code < 256) return kHigh[code - 128];
  return 0xFFFD;
}

// Characters without a code are dropped. A malformed sequence costs only its first byte, so
// decoding picks up again at the next valid lead byte.
std::vector<int> utf8_to_cp437(const std::string& utf8) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > utf8.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's data bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
    // gives 3, then 3 * 64 + 0x29 = 0xE9, which becomes code 130.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) ok = false;
    i += ok ? len : 1;
    if (!ok) continue;
    int code = unicode_to_cp437(c);
    if (code >= 0) out.push_back(code);
  }
  return out;
}

}  // namespace qv::platform
