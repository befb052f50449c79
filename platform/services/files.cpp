/*
 * Reads files whole into memory, and builds new versions in memory before handing them to the host
 * layer. A reader is a byte string with a position that the line, word and block reads move
 * forward, until file_close frees it. A writer gathers bytes through the write calls, and then one
 * commit or file_discard ends it. A commit frees the writer even when it fails, so the pointer
 * must not be used again.
 */
#include "platform/services/files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/hosts/file_host.h"

#include "platform/hosts/paths.h"

namespace qv {

using platform::HostKind;
using platform::HostRead;

namespace {

// More than any file of the game holds; the rest of a longer file is never read.
constexpr std::size_t kReadLimit = 1 << 20;

}  // namespace

int file_access(const char* path, int mode) {
  if (!path) return -1;
  const std::string where = platform::resolve_file(path);  // bare names to their chosen place
  return platform::host_access(where.c_str(), mode);
}

bool file_unusable(const char* path) {
  return path && platform::host_kind(platform::resolve_file(path).c_str()) == HostKind::other;
}

bool file_link_refused(const char* path) {
  return path && platform::host_link_refused(platform::resolve_file(path).c_str());
}

std::string file_where(const char* path) { return platform::resolve_file(path); }

std::string file_cannot_create(const char* path) {
  if (!path) return "no name";
  std::string why;
  // A reason given while resolving the name comes first; the host is asked only when there is
  // none.
  const std::string where = platform::resolve_file_for_write(path, &why);
  return why.empty() ? platform::host_cannot_create(where.c_str()) : why;
}

struct FileIn {
  std::string bytes;
  std::size_t at = 0;
  // Set when a read runs short, not when the position reaches the end: after the last two bytes
  // are read as a word it is still false.
  bool ended = false;
};

FileIn* file_open_read(const char* path) {
  const std::string where = platform::resolve_file(path);  // bare names to their chosen place
  if (path) path = where.c_str();
  if (!path) return nullptr;
  auto f = std::make_unique<FileIn>();
  if (platform::host_read(path, f->bytes, kReadLimit) != HostRead::ok) return nullptr;
  return f.release();
}

// A line longer than the buffer comes back in pieces: with n = 4, "abcdef\n" gives "abc", "def"
// and "\n". The newline is kept.
char* file_read_line(char* buf, int n, FileIn* f) {
  if (!buf || !f || n <= 0) return nullptr;
  int i = 0;
  bool newline = false;
  while (i < n - 1 && f->at < f->bytes.size()) {
    char c = f->bytes[f->at++];
    buf[i++] = c;
    if (c == '\n') {
      newline = true;
      break;
    }
  }
  // Room left and no newline means the bytes ran out. For a final "ab", n = 4 sets the flag, while
  // n = 3 fills the buffer first and does not.
  if (!newline && i < n - 1) f->ended = true;
  if (i == 0 && n > 1) return nullptr;
  buf[i] = '\0';
  return buf;
}

// A lone last byte is dropped. The bytes FF FF also read as -1, so file_ended is needed to tell
// that value from the end.
int file_read_word(FileIn* f) {
  if (!f) return -1;
  if (f->bytes.size() - f->at < 2) {
    f->at = f->bytes.size();
    f->ended = true;
    return -1;
  }
  auto lo = static_cast<unsigned char>(f->bytes[f->at]);
  auto hi = static_cast<unsigned char>(f->bytes[f->at + 1]);
  f->at += 2;
  // Low byte first; the cast to short restores the sign, so FE FF gives -2.
  return static_cast<short>(static_cast<unsigned short>(lo | (hi << 8)));
}

std::size_t file_read_block(void* buf, std::size_t n, FileIn* f) {
  if (!buf || !f) return 0;
  const std::size_t got = std::min(n, f->bytes.size() - f->at);
  std::memcpy(buf, f->bytes.data() + f->at, got);
  f->at += got;
  if (got < n) f->ended = true;
  return got;
}

bool file_ended(const FileIn* f) { return !f || f->ended; }

void file_rewind(FileIn* f) {
  if (f) *f = FileIn{std::move(f->bytes)};
}

void file_close(FileIn* f) { delete f; }

struct FileOut {
  std::unique_ptr<platform::HostUpdate> update;
  std::string path;
  std::string bytes;  // the new version, written out by file_commit
};

FileOut* file_open_replace(const char* path) {
  const std::string where = platform::resolve_file_for_write(path);  // bare names to their chosen place
  if (path) path = where.c_str();
  if (!path || !*path) return nullptr;
  HostKind kind = platform::host_kind(path);
  if (kind == HostKind::other) return nullptr;
  if (kind == HostKind::regular && file_access(path, kFileWrite) != 0) return nullptr;
  auto f = std::make_unique<FileOut>();
  f->path = path;
  f->update = platform::host_begin_update(path);
  if (!f->update) return nullptr;
  return f.release();
}

bool file_write_block(FileOut* f, const void* data, std::size_t n) {
  if (!f) return false;
  f->bytes.append(static_cast<const char*>(data), n);
  return true;
}

// Keeps the low 16 bits in the order file_read_word expects: -2 comes back as -2, but 70000 as
// 4464.
bool file_write_word(FileOut* f, int word) {
  unsigned char b[2] = {static_cast<unsigned char>(word & 0xFF),
                        static_cast<unsigned char>((word >> 8) & 0xFF)};
  return file_write_block(f, b, 2);
}

bool file_commit(FileOut* f) {
  if (!f) return false;
  std::unique_ptr<FileOut> own(f);
  return f->update->write(f->bytes.data(), f->bytes.size());
}

bool file_commit_composed(FileOut* f, const FileCompose& compose) {
  if (!f) return false;
  std::unique_ptr<FileOut> own(f);
  return f->update->write_composed(
      [&](HostRead state, const std::string& now_bytes, std::string& content) {
        FileIn now{now_bytes};
        const bool usable = state == HostRead::ok && file_access(f->path.c_str(), kFileRead | kFileWrite) == 0;
        // Bytes written before the commit are dropped; only what compose writes becomes the
        // content.
        f->bytes.clear();
        if (!compose(usable ? &now : nullptr, f)) return false;
        content = f->bytes;
        return true;
      },
      kReadLimit);
}

bool file_commit_merged(FileOut* f, const FileMerge& merge) {
  if (!f) return false;
  std::unique_ptr<FileOut> own(f);
  return f->update->write_merged(
      [&](const platform::HostVersion& now, const platform::HostAddition& add, std::string& content) {
        // These readers live on the stack for this one call, so merge must neither keep nor close
        // them.
        FileIn at_now{now.bytes}, displaced{add.displaced.bytes}, base{add.base.bytes}, put{add.put.bytes};
        const bool usable = now.state == HostRead::ok && file_access(f->path.c_str(), kFileRead | kFileWrite) == 0;
        auto in = [](const platform::HostVersion& v, FileIn& file) { return v.state == HostRead::ok ? &file : nullptr; };
        FileAdded added;
        added.own = add.own;
        if (!add.own) {
          added.displaced = in(add.displaced, displaced);
          added.base = in(add.base, base);
          added.put = in(add.put, put);
        }
        f->bytes.clear();
        if (!merge(usable ? &at_now : nullptr, added, f)) return false;
        content = f->bytes;
        return true;
      },
      kReadLimit);
}

void file_discard(FileOut* f) { delete f; }

void file_tidy(const char* path) {
  if (path) platform::host_tidy(platform::resolve_file(path).c_str());
}

}  // namespace qv
