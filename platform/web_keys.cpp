/*
 * Maps one key press, given as a key number, modifier bits and a character value, to a pair of key
 * codes. It keeps no state, and a press without a mapping yields {-1, -1}.
 */
#include "platform/web_keys.h"

#include "platform/keys.h"

namespace qv::platform {

KeyCodes web_key(int named, int mods, int ch) {
  const bool ctrl = (mods & web::kCtrl) != 0, shift = (mods & web::kShift) != 0;
  const bool alt = (mods & web::kAlt) != 0;
  // A plain key fills only the first code; an extended key puts 0 there and its scan code in the
  // second.
  auto plain = [](int code) { return KeyCodes{code, -1}; };
  auto extended = [](int code) { return KeyCodes{0, code}; };
  switch (named) {
    case web::Character:
      // Subtracting the letter base gives 1 to 26, so Ctrl+C is 99 - 97 + 1 = 3.
      if (ctrl && !alt && ch >= 'a' && ch <= 'z') return plain(ch - 'a' + 1);
      if (ctrl && !alt && ch >= 'A' && ch <= 'Z') return plain(ch - 'A' + 1);
      return {};
    case web::Enter: return alt ? KeyCodes{} : plain(ctrl ? 10 : 13);
    case web::Backspace: return plain(ctrl ? 127 : 8);
    case web::Tab: return shift ? extended(scan::ShiftTab) : plain(9);
    case web::Escape: return plain(27);
    case web::Up: return extended(scan::Up);
    case web::Down: return extended(scan::Down);
    case web::Left: return extended(scan::Left);
    case web::Right: return extended(scan::Right);
    case web::Home: return extended(scan::Home);
    case web::End: return extended(scan::End);
    case web::PageUp: return extended(scan::PgUp);
    case web::PageDown: return extended(scan::PgDn);
    case web::Insert: return extended(scan::Ins);
    case web::Delete: return extended(scan::Del);
    default: break;
  }
  // F3 arrives as 22 and gives scan::F1 + 2, which relies on consecutive scan codes.
  if (named >= web::F1 && named < web::F1 + 10) return extended(scan::F1 + (named - web::F1));
  return {};
}

}  // namespace qv::platform
