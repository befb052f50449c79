// Services of the host system that are not a backend's: the process's quit
// signals and the text console. host_posix.cpp implements them for POSIX
// systems, host_windows.cpp for Windows (the console's events and the end
// of the session as quit signals); a platform without signals or a
// terminal (the browser) links a file of its own that implements the same
// functions.
#pragma once

#include <string>
#include <vector>

namespace qv::platform::host {

// A program without a console of its own (a Windows program with windows)
// writes its standard output and errors to the console of the process that
// started it, where there is one; elsewhere there is nothing to do. First
// thing in main.
void use_parent_console();
// The program's arguments as UTF-8, its name first (on Windows taken from
// the wide command line: `argv` is in the ANSI code page there).
std::vector<std::string> arguments(int argc, char** argv);

// SIGINT, SIGTERM and SIGHUP become quit requests: the next input service
// ends the program's run through its quit path. Installed first thing in
// main, so that no later start-up step runs without them. A SIGINT or SIGHUP
// that is ignored when the program starts stays ignored.
void install_quit_signals();
// A function the quit signal's handler calls as well (nullptr: none); it
// may do only what a signal handler may.
void set_quit_hook(void (*hook)());
// True once a quit signal has arrived.
bool quit_signalled();
// Forgets an arrived quit signal (a fresh run in the tests).
void reset_quit_signal();
// A descriptor that becomes readable when a quit signal arrives, for a
// backend that waits on descriptors; -1 where there is none.
int quit_wake_fd();

// Writes text to the console. A console that cannot take it (a pipe nobody
// reads, a file at its size limit) never ends the process; false then.
bool console_write(const char* text);
// One key from the console without echo; -1 at once when standard input is
// not a terminal or is at end of file.
int console_getch();

}  // namespace qv::platform::host
