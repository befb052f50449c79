// The system side of the file services on POSIX systems (Linux first):
// non-blocking opens checked with fstat, links followed only where the
// protected-symlinks rule allows, a lock on the file's folder, new versions
// as locked temporaries (mkostemp) exchanged into place and checked against
// saves made meanwhile, and a checked write in place where the folder takes
// no new file.
#include "platform/hosts/file_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::platform {

namespace {

namespace fs = std::filesystem;

// How long an update waits for another process's update of the same file
// (host_set_lock_wait sets it for tests).
constexpr int kLockWaitMs = 5000;
int lock_wait_ms = kLockWaitMs;
constexpr int kLockStepMs = 10;
// How often an update composes its content again for a file that keeps
// changing under it.
constexpr int kComposeRounds = 100;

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

// The file an update writes, links resolved, and its folder.
struct Target {
  fs::path path;  // the file itself
  fs::path dir;   // its folder
  std::string base;  // its name in the folder
};

fs::path folder_of(const fs::path& p) {
  fs::path dir = p.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// The kernel's protected-symlinks rule, sticky bit or not: a link is
// followed when the caller or the folder's owner owns it, or when nobody
// else may write the folder.
// D-link-protected: a link in a folder others may write is followed only when trusted.
bool link_trusted(const fs::path& link, const struct stat& l) {
  struct stat d;
  if (stat(folder_of(link).c_str(), &d) != 0) return false;
  return l.st_uid == geteuid() || l.st_uid == d.st_uid || (d.st_mode & S_IWOTH) == 0;
}

// Follows the links at `path`, hop by hop; false when one is refused (then
// `refused` is set), cannot be read or the chain does not end. A link that
// leads nowhere ends the walk at the missing name.
bool follow_links(const fs::path& path, fs::path& out, bool* refused = nullptr) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat l;
    if (lstat(p.c_str(), &l) != 0 || !S_ISLNK(l.st_mode)) {
      out = p;
      return true;
    }
    if (!link_trusted(p, l)) {
      if (refused) *refused = true;
      return false;
    }
    std::error_code ec;
    fs::path to = fs::read_symlink(p, ec);
    if (ec) return false;
    p = to.is_absolute() ? to : folder_of(p) / to;
  }
  return false;
}

bool resolve(const char* path, Target& t) {
  // D-save-link: a symbolic link is written through, to the file it leads to
  // (made there when it does not exist yet).
  fs::path p;
  if (!follow_links(path, p)) return false;
  if (p != fs::path(path)) {
    std::error_code ec;
    p = fs::weakly_canonical(p, ec);
    if (ec) return false;
  }
  t.path = p;
  t.dir = folder_of(p);
  t.base = p.filename().string();
  return !t.base.empty();
}

// Temporaries are named "." + the file's name + this marker + six letters
// or digits (mkostemp's): no name a person gives a backup.
constexpr const char kTempMarker[] = ".qv-tmp-";
constexpr std::size_t kTempNameChars = 6;

std::string temp_prefix(const Target& t) { return "." + t.base + kTempMarker; }

bool is_temp_name(const Target& t, const std::string& name) {
  const std::string prefix = temp_prefix(t);
  return name.size() == prefix.size() + kTempNameChars && name.compare(0, prefix.size(), prefix) == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A new temporary beside the target, locked while it is open so that a
// tidy leaves it; -1 with errno when the folder takes none. `name` gets its
// path.
int make_temp(const Target& t, std::string& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = (t.dir / (temp_prefix(t) + "XXXXXX")).string();
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return fd;  // no locks on this file system: a tidy, which needs one, leaves it
      close(fd);  // a tidy has it, and removes it
      continue;
    }
    // A tidy may have taken the name between its making and the lock.
    struct stat mine, there;
    if (fstat(fd, &mine) == 0 && lstat(name.c_str(), &there) == 0 && same_file(mine, there)) return fd;
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

void (*step_observer)(const char*) = nullptr;

void step(const char* name) {
  if (step_observer) step_observer(name);
}

// A lock on the target's folder, held while the object lives: every update
// of a file in that folder takes it, so updates do not overlap. A folder
// that cannot be opened or locked in time is updated without the lock; the
// update then relies on its check before the file is put in place.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kLockStepMs) {
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      if (waited >= lock_wait_ms) {
        step("waited out");
        return;
      }
      struct timespec pause{0, kLockStepMs * 1000000L};
      nanosleep(&pause, nullptr);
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

// Removes the temporaries beside the target that no live update holds: a
// temporary is removed only once its lock could be taken.
void remove_temporaries(const Target& t) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(t.dir, ec), end; !ec && it != end; it.increment(ec))
    if (is_temp_name(t, it->path().filename().string())) found.push_back(it->path());
  for (const auto& p : found) {
    int fd = open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat held, there;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        lstat(p.c_str(), &there) == 0 && same_file(held, there))
      unlink(p.c_str());
    close(fd);
  }
}

bool folder_refuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// What an update saw at the target.
using Seen = HostVersion;

Seen seen_at(const fs::path& path, std::size_t limit) {
  Seen s;
  s.state = host_read(path.c_str(), s.bytes, limit);
  return s;
}

// The file open at `fd`, from its start.
Seen seen_through(int fd, std::size_t limit) {
  Seen s;
  s.state = HostRead::ok;
  char buf[4096];
  for (off_t at = 0; s.bytes.size() < limit;) {
    ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) s.state = HostRead::refused;
    if (n <= 0) break;
    s.bytes.append(buf, std::min(static_cast<std::size_t>(n), limit - s.bytes.size()));
    at += n;
  }
  return s;
}

// changed: the target no longer holds what was expected, nothing was put in
// place; swapped: this content is in place, and the file it took the place
// of was another update's.
enum class Outcome { done, failed, in_place, changed, swapped };

// A temporary beside the target, removed unless renamed into place: the file
// its name holds when it is dropped is removed only when it is still the one
// expected there (this update's new version, or the file exchanged out).
struct Temp {
  int fd = -1;
  std::string name;
  struct stat at_name{};
  ~Temp() {
    if (fd >= 0) close(fd);
    struct stat there;
    if (!name.empty() && lstat(name.c_str(), &there) == 0 && same_file(there, at_name)) unlink(name.c_str());
  }
};

// Puts a complete temporary in the target's place. Where the system can,
// the two are exchanged in one step and the file taken out of place is
// looked at: anything but `expect` was saved by another update meanwhile,
// and is handed back in `displaced` for this update to merge.
Outcome put_in_place(const Target& t, Temp& temp, const Seen& expect, Seen& displaced, std::size_t limit) {
  if (expect.state != HostRead::missing) {
    // The file about to be displaced, held open: it is read through this
    // descriptor, whatever a tidy or another save does with its new name.
    const int held = open_regular(t.path.c_str(), O_RDONLY);
    struct stat held_st{};
    if (held >= 0 && fstat(held, &held_st) != 0) held_st = {};
    if (renameat2(AT_FDCWD, temp.name.c_str(), AT_FDCWD, t.path.c_str(), RENAME_EXCHANGE) == 0) {
      step("exchanged");
      struct stat there;
      const bool at_name = lstat(temp.name.c_str(), &there) == 0;
      if (at_name && !(held >= 0 && same_file(there, held_st))) {
        // Another save put its file in place between the opening and the
        // exchange: that one is the file displaced.
        temp.at_name = there;
        displaced = seen_at(temp.name, limit);
      } else if (held >= 0) {
        // The file held (its name may be gone: a tidy took it once its own
        // save had ended).
        temp.at_name = held_st;
        displaced = seen_through(held, limit);
      }
      // Nothing readable: nothing is known to add, and nothing is made up.
      if (displaced.state != HostRead::ok) displaced = expect;
      if (held >= 0) close(held);
      return same_version(displaced, expect) ? Outcome::done : Outcome::swapped;
    }
    const int err = errno;
    if (held >= 0) close(held);
    errno = err;
  } else if (renameat2(AT_FDCWD, temp.name.c_str(), AT_FDCWD, t.path.c_str(), RENAME_NOREPLACE) == 0) {
    temp.name.clear();
    return Outcome::done;
  }
  if ((expect.state != HostRead::missing && errno == ENOENT) || (expect.state == HostRead::missing && errno == EEXIST)) {
    displaced = seen_at(t.path, limit);  // removed or made meanwhile
    return Outcome::changed;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Outcome::failed;
  // No exchange here: the check just made is the last word.
  if (std::rename(temp.name.c_str(), t.path.c_str()) != 0) return Outcome::failed;
  temp.name.clear();
  return Outcome::done;
}

// A new file in the target's folder holding `data`, then put in the
// target's place once the target still holds what `expect` saw.
Outcome replace(const Target& t, const struct stat* old, const std::string& data, const Seen& expect,
                Seen& displaced, std::size_t limit, int dir_fd) {
  Temp temp;
  temp.fd = make_temp(t, temp.name);
  if (temp.fd < 0) {
    temp.name.clear();
    return folder_refuses(errno) ? Outcome::in_place : Outcome::failed;
  }
  if (fstat(temp.fd, &temp.at_name) != 0) {
    unlink(temp.name.c_str());
    temp.name.clear();
    return Outcome::failed;
  }

  mode_t mode;
  if (old) {
    // The permission bits only: a set-user-ID, set-group-ID or sticky bit
    // is never carried onto a new file.
    mode = old->st_mode & 0777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (old) {
    struct stat now;
    if (fstat(temp.fd, &now) != 0) return Outcome::failed;
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        fchown(temp.fd, old->st_uid, old->st_gid) != 0)
      return Outcome::in_place;  // another user's file is not taken over
  }
  fchmod(temp.fd, mode);  // after the owner

  {
    SizeSignalIgnored quiet;
    if (!write_all(temp.fd, data.data(), data.size(), 0) || fsync(temp.fd) != 0) return Outcome::failed;
  }
  step("synced");
  displaced = seen_at(t.path, limit);
  if (!same_version(displaced, expect)) return Outcome::changed;
  step("renaming");
  Outcome o = put_in_place(t, temp, expect, displaced, limit);
  if (o != Outcome::failed && dir_fd >= 0) fsync(dir_fd);
  return o;
}

// The target's own bytes overwritten, then cut to the new length; every
// step checked.
bool write_in_place(const Target& t, const std::string& data) {
  int fd = open_regular(t.path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  bool ok;
  {
    SizeSignalIgnored quiet;
    ok = write_all(fd, data.data(), data.size(), 0) && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
         fsync(fd) == 0;
  }
  return close(fd) == 0 && ok;
}

class PosixUpdate : public MergingUpdate {
 public:
  explicit PosixUpdate(Target t) : target_(std::move(t)), lock_(target_.dir) {
    remove_temporaries(target_);
  }

  HostRead read(std::string& bytes, std::size_t limit) override {
    return host_read(target_.path.c_str(), bytes, limit);
  }

  // Merges into the file as it is; again whenever it changed before this
  // content was in place, and, once it is in place, with whatever the
  // version it displaced had added, until a round finds nothing to add.
  bool write_merged(const HostMerge& merge, std::size_t limit) override {
    Seen now = seen_at(target_.path, limit);
    step("read");
    HostAddition add;
    for (int round = 0; round < kComposeRounds; ++round) {
      std::string content;
      if (!merge(now, add, content)) return false;
      if (!add.own && now.state == HostRead::ok && content == now.bytes) return true;
      struct stat old;
      bool exists = stat(target_.path.c_str(), &old) == 0;
      if (exists && !S_ISREG(old.st_mode)) return false;
      Seen displaced;
      Outcome o = replace(target_, exists ? &old : nullptr, content, now, displaced, limit, lock_.fd());
      // D-save-in-place: a folder that takes no new file gets a checked write in place.
      if (o == Outcome::in_place) {
        if (!exists) return false;
        Seen again = seen_at(target_.path, limit);
        if (same_version(again, now)) return write_in_place(target_, content);
        now = again;
        continue;
      }
      if (o == Outcome::done || o == Outcome::failed) return o == Outcome::done;
      if (o == Outcome::changed) {
        // Nothing of this round went in: the same addition, to the file as it is.
        now = displaced;
        continue;
      }
      // This content is in place; the version it displaced is merged into
      // it, not this update's own change again.
      add.own = false;
      add.displaced = std::move(displaced);
      add.base = std::move(now);
      add.put = Seen{HostRead::ok, content};
      now = add.put;
    }
    return false;
  }

 private:
  Target target_;
  FolderLock lock_;
};

}  // namespace

HostKind host_kind(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? HostKind::missing : HostKind::other;
  if (stat(path, &st) == 0) return S_ISREG(st.st_mode) ? HostKind::regular : HostKind::other;
  // A link, followed as links are, to a name in an existing folder where
  // nothing lies yet: a file not made yet.
  fs::path end;
  struct stat dir;
  if (errno == ENOENT && follow_links(path, end) && lstat(end.c_str(), &st) != 0 && errno == ENOENT &&
      stat(folder_of(end).c_str(), &dir) == 0 && S_ISDIR(dir.st_mode))
    return HostKind::missing;
  return HostKind::other;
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
  if (host_link_refused(path)) return HostRead::refused;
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
  if (path && resolve(path, t)) remove_temporaries(t);
}

bool host_link_refused(const char* path) {
  fs::path end;
  bool refused = false;
  return path && !follow_links(path, end, &refused) && refused;
}

std::string host_cannot_create(const char* path) {
  Target t;
  if (!path || !resolve(path, t)) return std::strerror(EINVAL);
  Temp probe;
  probe.fd = make_temp(t, probe.name);
  if (probe.fd < 0) {
    probe.name.clear();
    return std::strerror(errno);
  }
  if (fstat(probe.fd, &probe.at_name) != 0) unlink(probe.name.c_str());
  return "";
}

void host_set_step_observer(void (*observer)(const char* step)) { step_observer = observer; }

void host_set_lock_wait(int ms) { lock_wait_ms = ms > 0 ? ms : kLockWaitMs; }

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

bool host_save_new(const std::string& dir, const std::vector<std::string>& names, const std::string& bytes,
                   std::string& message) {
  const std::string prefix = dir.empty() ? std::string() : dir + "/";
  std::string temp = prefix + ".quarvellon-shot-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    message = (dir.empty() ? std::string("current folder") : dir) + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = umask(0);  // the file gets the mode a plain new file gets
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool written;
  {
    SizeSignalIgnored quiet;
    written = write_all(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
  }
  if (!written) message = temp + ": " + std::strerror(errno);
  close(fd);
  if (!written) {
    unlink(temp.c_str());
    return false;
  }
  for (const std::string& name : names) {
    const std::string path = prefix + name;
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
  message.clear();
  return false;
}

}  // namespace qv::platform
