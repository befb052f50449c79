// The system side of the file services in the browser build. Emscripten's
// file system belongs to one page and one thread: there are no other
// processes to lock out, no owners to keep and no unnamed files. A new
// version is written beside the file under a fixed name and renamed into
// place, so the old file stays whole until the new one is complete. While
// the program runs, updates also read the folder back from IndexedDB and
// store it (web_file_host.h).
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/hosts/browser/web_file_host.h"
#include "platform/hosts/file_host.h"

namespace qv::platform {

namespace {

bool g_kept = false;

// The folder from IndexedDB, and back to it; false on failure (web/page.js).
EM_ASYNC_JS(int, page_load_folder, (), {
  return await Module.qvLoad();
});
EM_ASYNC_JS(int, page_store_folder, (), {
  return await Module.qvStore();
});
EM_ASYNC_JS(int, page_lock, (), {
  return await Module.qvLock();
});
EM_JS(void, page_unlock, (), {
  Module.qvUnlock();
});
EM_JS(void, page_not_kept, (), {
  Module.qvNote(1, 'The high scores could not be kept in this browser (its storage is full or refused ' +
                   'them); Download high scores keeps a copy. The game goes on.');
});

// The name a new version of `path` is written under.
std::string temp_name(const std::string& path) {
  const std::filesystem::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + ".new")).string();
}

bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

class WebUpdate : public HostUpdate {
 public:
  WebUpdate(std::string path, bool locked)
      : path_(std::move(path)), temp_(temp_name(path_)), locked_(locked) {}
  ~WebUpdate() override {
    unlink(temp_.c_str());
    if (locked_) page_unlock();
  }

  HostRead read(std::string& bytes, std::size_t limit) override {
    return host_read(path_.c_str(), bytes, limit);
  }

  bool write(const void* data, std::size_t n) override {
    struct stat st;
    mode_t mode = stat(path_.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return false;
    bool ok = write_all(fd, data, n);
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    // The file is written; a database that does not take it is told on the
    // page, and the game goes on.
    if (ok && g_kept && !page_store_folder()) page_not_kept();
    return ok;
  }

 private:
  std::string path_, temp_;
  bool locked_;
};

}  // namespace

void set_files_kept(bool on) { g_kept = on; }

HostKind host_kind(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return HostKind::missing;
  return S_ISREG(st.st_mode) ? HostKind::regular : HostKind::other;
}

int host_access(const char* path, int mode) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  // The page owns every file of its file system.
  int bits = (st.st_mode >> 6) & 7;
  int need = mode & 6;
  return (bits & need) == need ? 0 : -1;
}

HostRead host_read(const char* path, std::string& bytes, std::size_t limit) {
  switch (host_kind(path)) {
    case HostKind::missing: return HostRead::missing;
    case HostKind::other: return HostRead::refused;
    case HostKind::regular: break;
  }
  int fd = open(path, O_RDONLY);
  if (fd < 0) return HostRead::refused;
  bytes.clear();
  char buf[4096];
  ssize_t n = 0;
  while (bytes.size() < limit && (n = ::read(fd, buf, sizeof buf)) > 0)
    bytes.append(buf, static_cast<std::size_t>(n));
  close(fd);
  if (n < 0) return HostRead::refused;
  if (bytes.size() > limit) bytes.resize(limit);
  return HostRead::ok;
}

std::unique_ptr<HostUpdate> host_begin_update(const char* path) {
  bool locked = false;
  if (g_kept) {
    locked = page_lock() != 0;
    page_load_folder();
  }
  if (!path || host_kind(path) == HostKind::other) {
    if (locked) page_unlock();
    return nullptr;
  }
  host_tidy(path);
  return std::make_unique<WebUpdate>(path, locked);
}

void host_tidy(const char* path) {
  if (path) unlink(temp_name(path).c_str());
}

// One page, one owner: no link is another user's.
bool host_link_refused(const char*) { return false; }

std::string host_cannot_create(const char* path) {
  if (!path) return "no name";
  const std::string probe = temp_name(path);
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return "";
}

void host_set_step_observer(void (*)(const char*)) {}
void host_set_lock_wait(int) {}

}  // namespace qv::platform
