// Stand-in until the window backend lands.
#include "platform/sdl_backend.h"

namespace qv::platform {

std::unique_ptr<Backend> make_sdl_backend() { return nullptr; }

}  // namespace qv::platform
