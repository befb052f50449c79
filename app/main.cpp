#include "app/frame.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/sdl_backend.h"

int main() {
  using namespace qv::platform;
  // First of all, so that a quit signal during start-up takes the quit path.
  host::install_quit_signals();
  auto backend = make_sdl_backend();
  machine().set_backend(backend.get());
  int code = run(qv::program_main);
  if (machine().gfx.active) qv::closegraph();
  machine().set_backend(nullptr);
  return code;
}
