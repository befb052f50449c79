// How a program's run ends before its entry returns: both are thrown out of
// the services and caught by the program's quit path or by run().
#pragma once

namespace qv::platform {

// Thrown out of an input service when the player closed the window or the
// process got SIGINT or SIGTERM; the program's own quit path catches it.
struct QuitRequest {};
// Thrown by exit_program; the runner turns it into the exit code.
struct ProgramExit { int code; };

}  // namespace qv::platform
