/*
 * Converts text between UTF-8 and UTF-16 through the Win32 calls and puts Windows error codes into
 * words. Both conversions call the API twice, first without a buffer to learn the length, then to
 * fill a string of that size. Codes without a strerror counterpart get the system's own message,
 * passed through to_utf8.
 */
#include "platform/hosts/windows/utf16.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace qv::platform {

bool to_utf16(const std::string& text, std::wstring& out) {
  out.clear();
  // MultiByteToWideChar fails on a length of 0, so empty text has to succeed before the call.
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int n = static_cast<int>(text.size());
  // With an explicit length no terminator is counted: the bytes C3 A9 give a need of 1.
  const int need = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
  if (need <= 0) return false;
  out.resize(static_cast<std::size_t>(need));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, out.data(), need) != need) {
    out.clear();
    return false;
  }
  return true;
}

std::string to_utf8(const std::wstring& text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = static_cast<int>(text.size());
  const int need = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return {};
  std::string out(static_cast<std::size_t>(need), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), need, nullptr, nullptr);
  return out;
}

std::string system_message(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::strerror(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NO_UNICODE_TRANSLATION:
      return std::strerror(EINVAL);
    default:
      break;
  }
  wchar_t* text = nullptr;
  // No arguments are passed, so IGNORE_INSERTS leaves placeholders such as %1 as they stand.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n && text ? std::wstring(text, n) : std::wstring();
  // The system allocated this buffer, so it is freed here, after the copy into words.
  if (text) LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' ||
                            words.back() == L' '))
    words.pop_back();
  return words.empty() ? "error " + std::to_string(code) : to_utf8(words);
}

}  // namespace qv::platform
