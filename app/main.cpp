/*
 * Runs the game in an SDL window and returns its exit code.
 */
#include <memory>
#include <new>

#include "app/frame.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/sdl_backend.h"

int main() {
  using namespace qv::platform;
  install_signal_handlers();
  std::unique_ptr<Backend> backend;
  try {
    backend = make_sdl_backend();
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
  machine().set_backend(backend.get());
  int code = run(qv::program_main);
  if (machine().gfx.active) qv::closegraph();
  // The machine holds a plain pointer, so it is cleared before backend is destroyed.
  machine().set_backend(nullptr);
  return code;
}
