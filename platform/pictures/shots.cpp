/*
 * Encodes the frame first, so a failed encoding returns before the screenshots folder is asked
 * for, then hands host_save_new a list of candidate names.
 */
#include "platform/pictures/shots.h"

#include <string>
#include <vector>

#include "platform/hosts/file_host.h"
#include "platform/hosts/paths.h"
#include "platform/pictures/png.h"

namespace qv::platform {

std::string screenshot_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "quarvellon-%Y%m%d-%H%M%S.png", &local);
  return buf;
}

bool save_screenshot(const Frame& frame, std::string& message) {
  std::string bytes;
  if (!encode_frame_png(frame, bytes, message)) return false;
  std::string base = screenshot_name(std::time(nullptr));
  base.resize(base.size() - 4);  // without ".png"
  // Several in one second get -2, -3, ...
  std::vector<std::string> names;
  // Makes 99 candidates, from the plain name up to the one ending in "-99.png".
  for (int n = 1; n < 100; ++n) names.push_back(n > 1 ? base + '-' + std::to_string(n) + ".png" : base + ".png");
  const std::string dir = screenshots_dir(true);
  if (host_save_new(dir == "." ? std::string() : dir, names, bytes, message)) return true;
  // A failure that left no message is reported as all the names being taken.
  if (message.empty()) message = dir + ": too many screenshots in one second";
  return false;
}

}  // namespace qv::platform
