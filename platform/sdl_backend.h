// The SDL2 window backend.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace qv::platform {

std::unique_ptr<Backend> make_sdl_backend();

}  // namespace qv::platform
