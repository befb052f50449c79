// The system side of the file services of files.h: what lies at a path,
// reading a file without blocking on anything that is not one, and the
// update of a file under a lock (a new version put in its place in one step,
// or a checked write in place where the folder allows no new file).
//
// file_host_posix.cpp provides it on POSIX systems. A platform without
// locks or ownership (a browser's file system) links its own
// implementation of these few functions instead; nothing above this header
// changes for it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::platform {

// What lies at a path, symbolic links followed.
enum class HostKind {
  missing,  // nothing, or a link to a name where nothing lies yet, in a folder that exists
  regular,  // a regular file
  other,    // anything else: a directory, a FIFO, a device, a link into no folder
};
HostKind host_kind(const char* path);

// 0 when `path` (links followed) exists and its permission bits grant the
// caller every bit of `mode` (4 read, 2 write), -1 otherwise. The bits of the
// class the caller falls in (owner, group, other) decide, also for the
// superuser.
int host_access(const char* path, int mode);

enum class HostRead {
  ok,       // `bytes` holds the file (up to the limit)
  missing,  // nothing at the path
  refused,  // not a regular file, a link that leads nowhere, no permission, a read error
};

// Reads the regular file at `path` (links followed), at most `limit` bytes.
// Never blocks on a FIFO or a device: those are refused.
HostRead host_read(const char* path, std::string& bytes, std::size_t limit);

// True when `path` is a symbolic link (or leads through one) that the
// kernel's protected-symlinks rule would not follow, whatever the system's
// setting: a link in a folder others may write, owned neither by the caller
// nor by the folder's owner. Such a path is neither read nor written.
bool host_link_refused(const char* path);

// Builds the new content of a file from the file as it is now (`now_bytes`
// meaningful when `now` is ok); false gives the update up.
using HostCompose = std::function<bool(HostRead now, const std::string& now_bytes, std::string& content)>;

// A version of a file as an update read it (`bytes` meaningful when `state`
// is ok).
struct HostVersion {
  HostRead state = HostRead::missing;
  std::string bytes;
};
// What an update is to add to the file as it is now. First its own change
// (`own`). Once its content has taken the file's place and the version it
// displaced was not the one it was made from (another process saved
// meanwhile, without the lock), `own` is false: the update's own change is
// in, and what is to be added is what `displaced` holds beyond `base`, the
// version the update's content `put` was made from. The file as it is now
// may hold some of that already, beyond what `put` added.
struct HostAddition {
  bool own = true;
  HostVersion displaced, base, put;
};
// Builds the new content from the file as it is now and what is to be
// added; false gives the update up.
using HostMerge = std::function<bool(const HostVersion& now, const HostAddition& add, std::string& content)>;

// One update of a file. From its start to its end, updates of the same file
// by other processes wait (for a while: one that holds the lock too long is
// not waited for); destroying it ends the update and removes anything it
// left unfinished.
class HostUpdate {
 public:
  virtual ~HostUpdate() = default;
  // The file as it is now, under the lock.
  virtual HostRead read(std::string& bytes, std::size_t limit) = 0;
  // Makes compose's content the file's content, as write() does. The file
  // is read (at most `limit` bytes) and composed from; where it changes
  // before the new version is in place (another process saved meanwhile,
  // with or without the lock), the new version is composed again from the
  // changed file, so no other update's content is lost.
  virtual bool write_composed(const HostCompose& compose, std::size_t limit) {
    std::string now, content;
    HostRead state = read(now, limit);
    return compose(state, now, content) && write(content.data(), content.size());
  }
  // Makes merge's content the file's content, as write() does, so that the
  // update's own change enters the file once, whatever other processes do
  // meanwhile: merge is called with the file as it is now (at most `limit`
  // bytes) and the own change, and again whenever the file changed before the
  // content was in place (the own change again) or the content displaced a
  // version saved meanwhile (what that version added). A round that adds
  // nothing to the file as it is ends the update.
  virtual bool write_merged(const HostMerge& merge, std::size_t limit) {
    HostVersion now;
    now.state = read(now.bytes, limit);
    std::string content;
    return merge(now, HostAddition{}, content) && write(content.data(), content.size());
  }
  // Makes `n` bytes the file's content: a new version beside the old one,
  // with the old one's permission bits (no set-ID or sticky bit) and owner,
  // put in its place in one step;
  // where the folder takes no new file, or the owner cannot be kept, a
  // checked write in place. False when any step failed: after a failed
  // replace the old file is as it was, after a failed write in place it may
  // be partly written.
  virtual bool write(const void* data, std::size_t n) = 0;
};

// Two versions alike: the same state and, when read, the same bytes.
inline bool same_version(const HostVersion& a, const HostVersion& b) {
  return a.state == b.state && (a.state != HostRead::ok || a.bytes == b.bytes);
}

// An update whose write_merged does the whole work (the POSIX and Windows
// hosts): a plain write and a compose are merges of their own.
class MergingUpdate : public HostUpdate {
 public:
  bool write(const void* data, std::size_t n) override {
    const std::string content(static_cast<const char*>(data), n);
    return write_merged([&](const HostVersion&, const HostAddition&, std::string& out) {
      out = content;
      return true;
    }, kWholeFile);
  }
  // A compose of the file as it is: after this content displaced another
  // update's version, composed again from that version.
  bool write_composed(const HostCompose& compose, std::size_t limit) override {
    return write_merged([&](const HostVersion& now, const HostAddition& add, std::string& out) {
      if (!add.own && same_version(now, add.put)) return compose(add.displaced.state, add.displaced.bytes, out);
      return compose(now.state, now.bytes, out);
    }, limit);
  }

 private:
  // More than a file of the game holds, for the checks of write().
  static constexpr std::size_t kWholeFile = 1 << 20;
};

// Starts an update of `path`. A symbolic link is followed: the file it leads
// to is updated (made, when it does not exist yet), in that file's folder. Temporary files that earlier runs
// left beside the file are removed. nullptr when `path` is something that
// cannot be written: not a regular file, a link that leads nowhere, or a
// refused link (host_link_refused).
std::unique_ptr<HostUpdate> host_begin_update(const char* path);

// Removes the temporary files earlier runs left beside the file at `path`
// (links followed); a temporary that a live update holds is left. Never
// waits for another update. Called at start-up.
void host_tidy(const char* path);

// "" when a new file can be made at `path` (nothing there yet); otherwise
// why not, in the system's words. Leaves nothing behind.
std::string host_cannot_create(const char* path);

// Puts `bytes` in a new file in folder `dir` ("" the current one) under the
// first of `names` that is not taken, complete before it has its name: it is
// written through its own handle under a hidden temporary name, flushed,
// then given the name, which never replaces a file. The file gets the
// permissions a plain new file gets. True with the file's path in
// `message`; false with the reason, or an empty `message` when every name
// is taken.
bool host_save_new(const std::string& dir, const std::vector<std::string>& names, const std::string& bytes,
                   std::string& message);

// Test seam: `observer` is called at the named steps of an update
// (the lock "waited out" and given up, the file "read", the new version "synced", "renaming" it into place,
// the new version and the old one "exchanged"); nullptr for none.
void host_set_step_observer(void (*observer)(const char* step));
// Test seam: how long an update waits for another one's lock before it goes
// on without it; 0 or less for the usual 5 s.
void host_set_lock_wait(int ms);

}  // namespace qv::platform
