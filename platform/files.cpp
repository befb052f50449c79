/*
 * Reads files as raw bytes, and replaces a file by writing a complete new version beside it and
 * renaming that into place. Paths first pass through platform::resolve_file or
 * resolve_file_for_write. A FileOut from file_open_replace takes its writes and must then end in
 * exactly one file_commit or file_discard; both free it through finish, which also restores the
 * SIGXFSZ action changed at opening. A failed write is remembered, so checking the result of the
 * commit is enough.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace qv {

namespace {

// True for the effective group or a supplementary one. The first getgroups call only asks for the
// count; if the second fails, n is -1 and the loop does not run.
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

// Makes the rename itself durable, since the new name lives in the directory. Errors are ignored
// because the file is already in place by then.
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int file_access(const char* path, int mode) {
  const std::string where = platform::resolve_file(path);  // bare names to their chosen place
  // `path` now points into `where`, which must therefore outlive its use; a null path stays null
  // and is refused below.
  if (path) path = where.c_str();
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  int need = mode & (kFileRead | kFileWrite);
  if (need == 0) return 0;
  int bits;
  if (st.st_uid == geteuid())
    bits = (st.st_mode >> 6) & 7;
  else if (in_group(st.st_gid))
    bits = (st.st_mode >> 3) & 7;
  else
    bits = st.st_mode & 7;
  return (bits & need) == need ? 0 : -1;
}

struct FileIn {
  std::FILE* fp;
};

FileIn* file_open_read(const char* path) {
  const std::string where = platform::resolve_file(path);  // bare names to their chosen place
  if (path) path = where.c_str();
  if (!path) return nullptr;
  std::FILE* fp = std::fopen(path, "rb");
  if (!fp) return nullptr;
  struct stat st;
  // On Linux fopen can open a directory for reading, so the kind is checked on the opened stream
  // itself.
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(fp);
    return nullptr;
  }
  return new FileIn{fp};
}

char* file_read_line(char* buf, int n, FileIn* f) {
  if (!buf || !f || n <= 0) return nullptr;
  int i = 0;
  int c = 0;
  while (i < n - 1 && (c = std::getc(f->fp)) != EOF) {
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // With n == 1 there is no room for a byte, so the result is an empty string even at the end of
  // the file.
  if (i == 0 && n > 1) return nullptr;
  buf[i] = '\0';
  return buf;
}

int file_read_word(FileIn* f) {
  if (!f) return -1;
  int lo = std::getc(f->fp);
  if (lo == EOF) return -1;
  int hi = std::getc(f->fp);
  if (hi == EOF) return -1;
  // The cast through short gives the sign: bytes FE FF make 0xFFFE, which is -2.
  return static_cast<short>(static_cast<unsigned short>(lo | (hi << 8)));
}

void file_close(FileIn* f) {
  if (!f) return;
  std::fclose(f->fp);
  delete f;
}

struct FileOut {
  std::FILE* fp;
  std::string path;
  std::string temp;
  std::string dir;
  bool failed;
  struct sigaction old_xfsz;
};

namespace {

// Writing past a file-size limit must fail the write, not end the process.
void ignore_size_signal(struct sigaction& old) {
  struct sigaction sa{};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGXFSZ, &sa, &old);
}

void finish(FileOut* f, bool keep) {
  if (f->fp) std::fclose(f->fp);
  if (!keep) unlink(f->temp.c_str());
  sigaction(SIGXFSZ, &f->old_xfsz, nullptr);
  delete f;
}

}  // namespace

FileOut* file_open_replace(const char* path) {
  const std::string where = platform::resolve_file_for_write(path);  // bare names to their chosen place
  if (path) path = where.c_str();
  if (!path || !*path) return nullptr;
  struct stat old_st;
  bool exists = stat(path, &old_st) == 0;
  // A rename needs no write permission on the old file, so its read-only mark has to be checked
  // here.
  if (exists && (!S_ISREG(old_st.st_mode) || file_access(path, kFileWrite) != 0)) return nullptr;

  std::string p = path;
  auto slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  // The same directory means the same file system, which rename requires: "a/hi" gives
  // "a/.hi.XXXXXX", and mkstemp puts the real letters into f->temp.
  std::string temp = (slash == std::string::npos ? "" : p.substr(0, slash + 1)) + "." + base + ".XXXXXX";

  auto* f = new FileOut{nullptr, p, temp, dir, false, {}};
  ignore_size_signal(f->old_xfsz);
  int fd = mkstemp(f->temp.data());
  if (fd < 0) {
    sigaction(SIGXFSZ, &f->old_xfsz, nullptr);
    delete f;
    return nullptr;
  }
  mode_t mode;
  if (exists) {
    mode = old_st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);  // only the look of the new file; writing does not depend on it
  f->fp = fdopen(fd, "wb");
  if (!f->fp) {
    close(fd);
    finish(f, false);
    return nullptr;
  }
  return f;
}

bool file_write_block(FileOut* f, const void* data, std::size_t n) {
  if (!f || f->failed) return false;
  if (n > 0 && std::fwrite(data, 1, n, f->fp) != n) f->failed = true;
  return !f->failed;
}

bool file_write_word(FileOut* f, int word) {
  unsigned char b[2] = {static_cast<unsigned char>(word & 0xFF),
                        static_cast<unsigned char>((word >> 8) & 0xFF)};
  return file_write_block(f, b, 2);
}

bool file_commit(FileOut* f) {
  if (!f) return false;
  // fflush must come before fsync, which only reaches data that has already left the stdio buffer.
  bool ok = !f->failed && std::fflush(f->fp) == 0 && fsync(fileno(f->fp)) == 0;
  int closed = std::fclose(f->fp);
  // Keeps finish from closing the stream a second time.
  f->fp = nullptr;
  ok = ok && closed == 0 && std::rename(f->temp.c_str(), f->path.c_str()) == 0;
  if (ok) sync_directory(f->dir);
  finish(f, ok);
  return ok;
}

void file_discard(FileOut* f) {
  if (f) finish(f, false);
}

}  // namespace qv
