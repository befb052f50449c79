// The player's screenshots: the shown 640 x 480 picture, pointer included, as
// a PNG named by the local date and time, in the screenshots folder.
#pragma once

#include <ctime>
#include <string>

#include "platform/machine/backend.h"

namespace qv::platform {

// "quarvellon-YYYYMMDD-HHMMSS.png" for `when` in local time.
std::string screenshot_name(std::time_t when);

// Saves `frame` in screenshots_dir() under a name not yet taken, complete
// before it has that name; true with the file's path in `message`, false
// with the reason.
bool save_screenshot(const Frame& frame, std::string& message);

}  // namespace qv::platform
