// File services of the high-score tables: files read and written byte for
// byte, with no line-end translation.
#pragma once

#include <cstddef>

namespace qv {

// Modes of file_access; read and write combine (6).
constexpr int kFileExists = 0;
constexpr int kFileWrite = 2;
constexpr int kFileRead = 4;

// 0 when `path` exists and its permission bits grant the caller `mode`, -1
// otherwise. The bits of the class the caller falls in (owner, group, other)
// decide, for the superuser too: a file marked read-only is read-only to all.
int file_access(const char* path, int mode);

// A file open for reading.
struct FileIn;

// Opens an existing regular file for reading; nullptr when that fails.
FileIn* file_open_read(const char* path);
// Reads the bytes up to and including the next newline, at most n - 1 of
// them, and terminates them in `buf`. Returns nullptr, leaving `buf` as it
// was, when no byte is left.
char* file_read_line(char* buf, int n, FileIn* f);
// A 16-bit word, low byte first, as a signed number; -1 when the two bytes
// cannot be read.
int file_read_word(FileIn* f);
void file_close(FileIn* f);

// A new version of a file, written beside the old one.
struct FileOut;

// Starts a new version of `path` under a temporary name in the same
// directory; the old file is not touched. nullptr when that fails or when
// `path` exists and is marked read-only.
FileOut* file_open_replace(const char* path);
// Writes, checked; false once any write of `f` has failed.
bool file_write_block(FileOut* f, const void* data, std::size_t n);
bool file_write_word(FileOut* f, int word);
// Completes the new version (flush, sync, close) and renames it over the old
// file. On any failure, now or in an earlier write, the new version is
// removed, the old file stays as it was, and the result is false.
bool file_commit(FileOut* f);
// Drops the new version; the old file stays as it was.
void file_discard(FileOut* f);

}  // namespace qv
