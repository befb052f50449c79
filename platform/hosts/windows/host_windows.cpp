// The host services on Windows. What POSIX calls quit signals arrives here
// on threads of the system's: the console's control events (Ctrl+C,
// Ctrl+Break, its window closed) and, for a program with windows, the end
// of the session (log off, shut down) as WM_ENDSESSION to a hidden window
// of its own thread. Each sets the flag the game's next poll sees and then
// holds the system's end of the process back for a while, so that the game
// writes its tables and exits before the system ends it. The console is the
// one the program was started from (a GUI program has none of its own).
#include "platform/hosts/host.h"

#include <windows.h>
#include <shellapi.h>

#include <conio.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/hosts/windows/utf16.h"

namespace qv::platform::host {

namespace {

std::atomic<bool> g_signalled{false};
std::atomic<void (*)()> g_quit_hook{nullptr};

// How long a quit from the system waits for the game to end by itself: the
// console gives a closed window 5 s before it ends the process anyway.
constexpr DWORD kGraceMs = 4500;

void signal_quit() {
  g_signalled = true;
  if (void (*hook)() = g_quit_hook.load()) hook();
}

// D-quit-saves: the console's events quit as the menu's exit does, the tables written.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      signal_quit();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: the game's exit comes first.
      signal_quit();
      Sleep(kGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CALLBACK session_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    // The session may end once this returns: the game's exit comes first.
    if (wparam) {
      signal_quit();
      Sleep(kGraceMs);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A hidden top-level window (only those hear of the session's end) on a
// thread of its own, which the game's loops never hold up.
DWORD WINAPI session_thread(LPVOID) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = session_window;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"QuarvellonSession";
  if (!RegisterClassW(&cls)) return 0;
  if (!CreateWindowExW(0, cls.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, cls.hInstance,
                       nullptr))
    return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// A standard stream the program was given (a file, a pipe, a console).
bool has_stream(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void use_parent_console() {
  // Streams the starting process redirected stay where they go; the others
  // go to its console, if it has one.
  const bool out = has_stream(STD_OUTPUT_HANDLE), err = has_stream(STD_ERROR_HANDLE),
             in = has_stream(STD_INPUT_HANDLE);
  if ((out && err && in) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
  if (!in) std::freopen("CONIN$", "r", stdin);
}

std::vector<std::string> arguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(to_utf8(wide[i]));
  LocalFree(wide);
  return out;
}

void install_quit_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // A Ctrl+C the starting process ignores stays ignored: the system then
  // calls no handler for it.
  SetConsoleCtrlHandler(on_console_event, TRUE);
  if (HANDLE t = CreateThread(nullptr, 0, session_thread, nullptr, 0, nullptr)) CloseHandle(t);
}

void set_quit_hook(void (*hook)()) { g_quit_hook = hook; }

bool quit_signalled() { return g_signalled; }

void reset_quit_signal() { g_signalled = false; }

int quit_wake_fd() { return -1; }

bool console_write(const char* text) {
  if (!text) return true;
  std::size_t left = std::strlen(text);
  if (left == 0) return true;
  if (std::fwrite(text, 1, left, stdout) != left) return false;
  return std::fflush(stdout) == 0;
}

int console_getch() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return -1;
  return _getch() & 0xFF;
}

}  // namespace qv::platform::host
