// File services of the high-score tables: files read and written byte for
// byte, with no line-end translation. The system side (locks, the safe
// replace, opening without blocking) is platform/hosts/file_host.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qv {

// Modes of file_access; read and write combine (6).
constexpr int kFileExists = 0;
constexpr int kFileWrite = 2;
constexpr int kFileRead = 4;

// 0 when `path` exists and its permission bits grant the caller `mode`, -1
// otherwise. The bits of the class the caller falls in (owner, group, other)
// decide, for the superuser too: a file marked read-only is read-only to all.
int file_access(const char* path, int mode);

// True when something other than a regular file lies at `path`: a
// directory, a FIFO, a device, a symbolic link into a folder that does not
// exist or to one of those. Such a path cannot be opened. (A link to a file
// not made yet, in a folder that exists, is a missing file.)
bool file_unusable(const char* path);

// True when `path` is a symbolic link that the kernel's protected-symlinks
// rule would not follow (another user's link in a folder others may write):
// the file services neither read nor write through it.
bool file_link_refused(const char* path);

// Where the file services find `path` (the high-score file's name maps to
// its chosen place), to name it in a message.
std::string file_where(const char* path);

// "" when a new file can be made at `path`, where nothing lies yet (its
// folder made first where the high-score file's folder is made);
// otherwise the reason, in the system's words.
std::string file_cannot_create(const char* path);

// A file open for reading.
struct FileIn;

// Opens an existing regular file for reading (links followed); nullptr when
// that fails or when anything else lies there. Never blocks.
FileIn* file_open_read(const char* path);
// Reads the bytes up to and including the next newline, at most n - 1 of
// them, and terminates them in `buf`. Returns nullptr, leaving `buf` as it
// was, when no byte is left.
char* file_read_line(char* buf, int n, FileIn* f);
// A 16-bit word, low byte first, as a signed number; -1 when the two bytes
// cannot be read.
int file_read_word(FileIn* f);
// Reads up to `n` bytes into `buf`; the number read, fewer only at the end
// of the file.
std::size_t file_read_block(void* buf, std::size_t n, FileIn* f);
// True once a read has met the end of the file before it had what it asked
// for: a line without its newline (and shorter than the limit) or a word
// without both bytes.
bool file_ended(const FileIn* f);
// Back to the first byte, as just opened.
void file_rewind(FileIn* f);
void file_close(FileIn* f);

// A new version of a file, to be put in the old one's place. From
// file_open_replace to file_commit or file_discard other games' saves of the
// same file wait.
struct FileOut;

// Starts a new version of `path` (through a symbolic link, of the file it
// leads to); the old file is not touched. nullptr when that fails, when
// `path` is marked read-only, or when it cannot be opened (file_unusable).
FileOut* file_open_replace(const char* path);
// Adds bytes to the new version, which file_commit writes; false without a
// file.
bool file_write_block(FileOut* f, const void* data, std::size_t n);
bool file_write_word(FileOut* f, int word);
// Puts the new version in place (see HostUpdate::write) and ends the
// update. On any failure of the writing, the result is false
// and the old file stays as it was (when it had to be written in place, it
// may be partly written).
bool file_commit(FileOut* f);
// Builds the new version from the file as it is now (`now` nullptr when it
// is missing, cannot be read, or is not both readable and writable by its
// permission bits), writing it into `out`; false gives the save up.
using FileCompose = std::function<bool(FileIn* now, FileOut* out)>;
// Puts the new version `compose` builds in place, as file_commit does. When
// the file changes before that (another game saved meanwhile), the version
// is built again from the changed file. False when compose gave up or the
// writing failed.
bool file_commit_composed(FileOut* f, const FileCompose& compose);
// What a merging save adds to the file as it is now: first its own change
// (`own`); then, once its version has taken the file's place and displaced
// a version another game saved meanwhile, what `displaced` holds beyond
// `base`, the file this save's version `put` was built from (each nullptr
// when missing or unreadable). The file as it is now may hold some of that
// already, beyond what `put` added.
struct FileAdded {
  bool own = true;
  FileIn* displaced = nullptr;
  FileIn* base = nullptr;
  FileIn* put = nullptr;
};
// Builds the new version from the file as it is now (`now` as for
// FileCompose) and what is to be added, writing it into `out`; false gives
// the save up.
using FileMerge = std::function<bool(FileIn* now, const FileAdded& add, FileOut* out)>;
// Puts the new version `merge` builds in place, as file_commit does, so that
// the save's own change enters the file once whatever other games' saves do:
// built again from the file when it changed first, and built with what a
// displaced version added. False when merge gave up or the writing failed.
bool file_commit_merged(FileOut* f, const FileMerge& merge);
// Drops the new version; the old file stays as it was.
void file_discard(FileOut* f);

// Removes the temporary files that killed runs left beside `path`.
void file_tidy(const char* path);

}  // namespace qv
