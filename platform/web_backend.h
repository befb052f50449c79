// The browser backend: the picture in the page's canvas, the page's input
// as the machine's input. Built with Emscripten and run under ASYNCIFY.
#pragma once

#include <functional>
#include <memory>

#include "platform/backend.h"

namespace qv::platform {

// `on_idle` runs each time the program is about to wait for input.
std::unique_ptr<Backend> make_web_backend(std::function<void()> on_idle);

}  // namespace qv::platform
