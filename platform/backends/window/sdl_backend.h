// The SDL2 window backend.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine/backend.h"

namespace qv::platform {

struct WindowOptions {
  bool fullscreen = false;  // start in full screen
  int scale = 0;            // window scale; 0 = the largest whole one that fits
  // F12: called with the frame the window shows; the key goes no further.
  std::function<void(const Frame&)> on_screenshot;
};

std::unique_ptr<Backend> make_sdl_backend(const WindowOptions& options = {});

}  // namespace qv::platform
