/*
 * Saves a frame as a PNG in the scores folder, named after the local time. A free name is first
 * claimed with an empty file, which write_frame_png() then fills by path.
 */
#include "platform/shots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/png.h"

namespace qv::platform {

std::string screenshot_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "quarvellon-%Y%m%d-%H%M%S.png", &local);
  return buf;
}

bool save_screenshot(const Frame& frame, std::string& message) {
  std::string dir = scores_dir(true);
  std::string base = screenshot_name(std::time(nullptr));
  base.resize(base.size() - 4);  // without ".png"
  // Several in one second get -2, -3, ...; the name is claimed before writing.
  for (int n = 1; n < 100; ++n) {
    std::string path = dir == "." ? std::string() : dir + "/";
    path += base;
    if (n > 1) {
      path += '-';
      path += std::to_string(n);
    }
    path += ".png";
    // O_EXCL fails with EEXIST when the name is taken, so no earlier picture is overwritten; other
    // errors end the search.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      message = path + ": " + std::strerror(errno);
      return false;
    }
    close(fd);
    if (!write_frame_png(path, frame, message)) {
      // Without this the claimed name would stay behind as an empty or partial file.
      unlink(path.c_str());
      return false;
    }
    message = path;
    return true;
  }
  // Reached once the plain name and -2 to -99 are all taken.
  message = dir + ": too many screenshots in one second";
  return false;
}

}  // namespace qv::platform
