#include "platform/pictures/shots.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/paths.h"
#include "platform/pictures/png.h"

namespace qv::platform {

namespace {

// Gives the complete file at `from` the name `to` unless `to` exists.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link, which never replaces either.
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  unlink(from.c_str());
  return 0;
}

}  // namespace

std::string screenshot_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "quarvellon-%Y%m%d-%H%M%S.png", &local);
  return buf;
}

bool save_screenshot(const Frame& frame, std::string& message) {
  std::string base = screenshot_name(std::time(nullptr));
  base.resize(base.size() - 4);  // without ".png"
  std::string dir = screenshots_dir(true);
  std::string prefix = dir == "." ? std::string() : dir + "/";
  // Written in full under a hidden temporary name in the same folder, then
  // renamed: the picture's own name never shows a part of it.
  std::string temp = prefix + ".quarvellon-shot-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    message = (dir == "." ? std::string("current folder") : dir) + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = umask(0);  // the picture gets the mode a plain new file gets
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool written = write_frame_png(temp, frame, message) && fsync(fd) == 0;
  if (!written && message.empty()) message = temp + ": " + std::strerror(errno);
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    return false;
  }
  // Several in one second get -2, -3, ...
  for (int n = 1; n < 100; ++n) {
    std::string path = prefix + base;
    if (n > 1) {
      path += '-';
      path += std::to_string(n);
    }
    path += ".png";
    if (rename_no_replace(temp, path) == 0) {
      message = path;
      return true;
    }
    if (errno != EEXIST) {
      message = path + ": " + std::strerror(errno);
      unlink(temp.c_str());
      return false;
    }
  }
  unlink(temp.c_str());
  message = dir + ": too many screenshots in one second";
  return false;
}

}  // namespace qv::platform
