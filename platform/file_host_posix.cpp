// The system side of the file services on POSIX systems (Linux first):
// non-blocking opens checked with fstat, a lock on the file's folder, new
// versions as unnamed files (O_TMPFILE) named and renamed into place, and a
// checked write in place where the folder takes no new file.
#include "platform/file_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

namespace {

// How long an update waits for another process's update of the same file.
constexpr int kLockWaitMs = 5000;
constexpr int kLockStepMs = 10;
constexpr int kTempNameChars = 6;

bool in_group(gid_t gid) {
  if (gid == getegid()) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  n = getgroups(n, groups.data());
  for (int i = 0; i < n; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

// Opens `path` without blocking and keeps it only when it is a regular file;
// -1 otherwise (errno ENOENT when nothing is there, EINVAL when something
// other than a regular file is).
int open_regular(const char* path, int flags) {
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool write_all(int fd, const void* data, std::size_t n, off_t at) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    at += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Writing past a file-size limit must fail the write, not end the process.
class SizeSignalIgnored {
 public:
  SizeSignalIgnored() {
    struct sigaction sa{};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, &old_);
  }
  ~SizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
  SizeSignalIgnored(const SizeSignalIgnored&) = delete;
  SizeSignalIgnored& operator=(const SizeSignalIgnored&) = delete;

 private:
  struct sigaction old_{};
};

// The file an update writes, links resolved, split into folder and name.
struct Target {
  std::string path;  // the file itself
  std::string dir;   // its folder
  std::string base;  // its name in the folder
};

bool resolve(const char* path, Target& t) {
  struct stat st;
  // D-save-link: a symbolic link is written through, to the file it leads to.
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path, nullptr);
    if (!real) return false;
    t.path = real;
    std::free(real);
  } else {
    t.path = path;
  }
  auto slash = t.path.rfind('/');
  t.dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : t.path.substr(0, slash));
  t.base = slash == std::string::npos ? t.path : t.path.substr(slash + 1);
  return !t.base.empty();
}

std::string in_dir(const Target& t, const std::string& name) {
  return t.dir == "/" ? "/" + name : t.dir + "/" + name;
}

const char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The name of a temporary file beside the target: "." + name + "." and six
// letters or digits, the pattern host_tidy removes.
std::string temp_name(const Target& t) {
  unsigned char r[kTempNameChars];
  if (getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    unsigned long long x = static_cast<unsigned long long>(std::time(nullptr)) * 6364136223846793005ULL +
                           static_cast<unsigned long long>(getpid()) + static_cast<unsigned long long>(clock());
    for (auto& b : r) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<unsigned char>(x >> 56);
    }
  }
  std::string name = "." + t.base + ".";
  for (unsigned char b : r) name += kNameChars[b % (sizeof kNameChars - 1)];
  return name;
}

bool is_temp_name(const Target& t, const char* name) {
  std::string s = name;
  std::string prefix = "." + t.base + ".";
  if (s.size() != prefix.size() + kTempNameChars || s.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < s.size(); ++i)
    if (std::string_view(kNameChars).find(s[i]) == std::string_view::npos) return false;
  return true;
}

// A lock on the target's folder, held while the object lives: every update
// of a file in that folder takes it, so updates never overlap. A folder
// that cannot be opened or locked in time is updated without the lock.
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kLockStepMs) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) return;
      struct timespec step{0, kLockStepMs * 1000000L};
      nanosleep(&step, nullptr);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

void remove_temporaries(const Target& t) {
  DIR* d = opendir(t.dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d))
    if (is_temp_name(t, e->d_name)) stale.push_back(e->d_name);
  closedir(d);
  for (const auto& name : stale) {
    std::string p = in_dir(t, name);
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(p.c_str());
  }
}

bool folder_refuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

enum class Outcome { done, failed, in_place };

// A new file in the target's folder holding `data`, then renamed over the
// target. An unnamed file gets its name only when it is complete; where the
// system has no unnamed files, a named one is created.
Outcome replace(const Target& t, const struct stat* old, const void* data, std::size_t n,
                int dir_fd) {
  bool unnamed = true;
  std::string temp;
  int fd = open(t.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (folder_refuses(errno)) return Outcome::in_place;
    unnamed = false;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
      temp = in_dir(t, temp_name(t));
      fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && folder_refuses(errno)) return Outcome::in_place;
      if (fd < 0 && errno != EEXIST) return Outcome::failed;
    }
    if (fd < 0) return Outcome::failed;
  }
  auto fail = [&](Outcome o) {
    close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    return o;
  };

  mode_t mode;
  if (old) {
    mode = old->st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return fail(Outcome::failed);
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) != 0)
      return fail(Outcome::in_place);  // another user's file is not taken over
  }
  fchmod(fd, mode);  // after the owner, which may clear set-id bits

  {
    SizeSignalIgnored quiet;
    if (!write_all(fd, data, n, 0) || fsync(fd) != 0) return fail(Outcome::failed);
  }
  if (unnamed) {
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; temp.empty() && tries < 100; ++tries) {
      std::string name = in_dir(t, temp_name(t));
      if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temp = name;
      else if (errno != EEXIST)
        break;
    }
    if (temp.empty()) return fail(Outcome::failed);
  }
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return Outcome::failed;
  }
  if (std::rename(temp.c_str(), t.path.c_str()) != 0) {
    unlink(temp.c_str());
    return Outcome::failed;
  }
  if (dir_fd >= 0) fsync(dir_fd);
  return Outcome::done;
}

// The target's own bytes overwritten, then cut to the new length; every
// step checked.
bool write_in_place(const Target& t, const void* data, std::size_t n) {
  int fd = open_regular(t.path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok;
  {
    SizeSignalIgnored quiet;
    ok = write_all(fd, data, n, 0) && ftruncate(fd, static_cast<off_t>(n)) == 0 && fsync(fd) == 0;
  }
  return close(fd) == 0 && ok;
}

class PosixUpdate : public HostUpdate {
 public:
  explicit PosixUpdate(Target t) : target_(std::move(t)), lock_(target_.dir) { remove_temporaries(target_); }

  HostRead read(std::string& bytes, std::size_t limit) override {
    return host_read(target_.path.c_str(), bytes, limit);
  }

  bool write(const void* data, std::size_t n) override {
    struct stat old;
    bool exists = stat(target_.path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    Outcome o = replace(target_, exists ? &old : nullptr, data, n, lock_.fd());
    // D-save-in-place: a folder that takes no new file gets a checked write in place.
    if (o == Outcome::in_place && exists) return write_in_place(target_, data, n);
    return o == Outcome::done;
  }

 private:
  Target target_;
  FolderLock lock_;
};

}  // namespace

HostKind host_kind(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? HostKind::missing : HostKind::other;
  if (stat(path, &st) != 0) return HostKind::other;
  return S_ISREG(st.st_mode) ? HostKind::regular : HostKind::other;
}

int host_access(const char* path, int mode) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  int need = mode & 6;
  if (need == 0) return 0;
  int bits;
  // D-file-kinds: the permission bits decide, also for root.
  if (st.st_uid == geteuid())
    bits = (st.st_mode >> 6) & 7;
  else if (in_group(st.st_gid))
    bits = (st.st_mode >> 3) & 7;
  else
    bits = st.st_mode & 7;
  return (bits & need) == need ? 0 : -1;
}

HostRead host_read(const char* path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  int fd = open_regular(path, O_RDONLY);
  if (fd < 0) {
    struct stat st;
    return errno == ENOENT && lstat(path, &st) != 0 ? HostRead::missing : HostRead::refused;
  }
  char buf[4096];
  bool ok = true;
  while (bytes.size() < limit) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, std::min(static_cast<std::size_t>(n), limit - bytes.size()));
  }
  close(fd);
  return ok ? HostRead::ok : HostRead::refused;
}

std::unique_ptr<HostUpdate> host_begin_update(const char* path) {
  Target t;
  if (!path || !resolve(path, t)) return nullptr;
  struct stat st;
  if (stat(t.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  return std::make_unique<PosixUpdate>(std::move(t));
}

void host_tidy(const char* path) {
  Target t;
  if (!path || !resolve(path, t)) return;
  FolderLock lock(t.dir);
  remove_temporaries(t);
}

}  // namespace qv::platform
