// The host services in the browser build: a page gets no signals, so no
// quit request comes from the host, and the console is the page's log
// (web/page.js collects it and names a failure on the page).
#include <emscripten.h>

#include "platform/hosts/host.h"

namespace qv::platform::host {

namespace {

EM_JS(void, page_console, (const char* text), {
  Module.qvConsole(UTF8ToString(text));
});

}  // namespace

void use_parent_console() {}

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }
void install_quit_signals() {}
bool quit_signalled() { return false; }
void reset_quit_signal() {}
int quit_wake_fd() { return -1; }

bool console_write(const char* text) {
  if (text) page_console(text);
  return true;
}

// There is no terminal to read a key from.
int console_getch() { return -1; }

}  // namespace qv::platform::host
