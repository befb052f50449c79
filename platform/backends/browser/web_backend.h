// The browser backend: the picture in the page's canvas, the page's input
// as the machine's input. Built with Emscripten and run under ASYNCIFY.
#pragma once

#include <functional>
#include <memory>

#include "platform/machine/backend.h"

namespace qv::platform {

// The moments at which the backend calls its entry point back, both just
// before the program waits for input.
struct WebMoments {
  // The first wait after a name entry ended: the new entry is in the
  // tables, which is when they are stored.
  std::function<void()> name_entered;
  // Every wait outside a name entry.
  std::function<void()> idle;
};

std::unique_ptr<Backend> make_web_backend(WebMoments moments);

}  // namespace qv::platform
