// Windows names files in UTF-16; the program keeps every path as UTF-8.
#pragma once

#include <string>

namespace qv::platform {

// The UTF-16 form of UTF-8 `text`; false (and `out` empty) when `text` is
// not valid UTF-8.
bool to_utf16(const std::string& text, std::wstring& out);
// The UTF-8 form of UTF-16 `text` (an unpaired surrogate becomes U+FFFD).
std::string to_utf8(const std::wstring& text);

// The system's words for error `code` (GetLastError), as strerror gives
// them where the error has a C library counterpart.
std::string system_message(unsigned long code);

}  // namespace qv::platform
