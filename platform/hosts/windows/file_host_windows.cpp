// The system side of the file services on Windows, as the POSIX host has
// it: paths in UTF-16, devices and console names (CON, NUL, COM1, pipes)
// refused before anything opens them, the read-only attribute as
// read-only, a lock per file (a named mutex, given up by a game that ends),
// new versions as hidden temporaries held open against removal while they
// live, flushed (FlushFileBuffers) and moved into place with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) once the
// file still holds what the update composed from, a first file moved in
// without replacing, and a checked write in place where the folder takes
// no new file.
#include "platform/hosts/file_host.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/hosts/paths.h"
#include "platform/hosts/windows/utf16.h"

namespace qv::platform {

namespace {

namespace fs = std::filesystem;

// How long an update waits for another process's update of the same file
// (host_set_lock_wait changes it for the tests).
constexpr DWORD kLockWaitMs = 5000;
DWORD lock_wait_ms = kLockWaitMs;
constexpr int kLockStepMs = 10;
// How often an update composes its content again for a file that keeps
// changing under it.
constexpr int kComposeRounds = 100;
// A file another program has open for a moment (a reader, a virus
// scanner) cannot be replaced: tried again for this long.
constexpr int kBusyWaitMs = 2000;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  bool close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  void reset() { close(); }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

bool upper_equal(const std::wstring& a, const wchar_t* b) {
  if (a.size() != std::wcslen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != static_cast<wint_t>(b[i])) return false;
  return true;
}

// A name Windows takes for a device in any folder, with any extension:
// CON, PRN, AUX, NUL, COM0-9, LPT0-9 (superscript digits too), CONIN$, CONOUT$.
bool device_name(std::wstring name) {
  if (const auto dot = name.find(L'.'); dot != std::wstring::npos) name.resize(dot);
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (const wchar_t* d : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
    if (upper_equal(name, d)) return true;
  if (name.size() == 4) {
    const std::wstring stem = name.substr(0, 3);
    const wchar_t digit = name[3];
    const bool is_digit = (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                          digit == L'\u00B3';
    if (is_digit && (upper_equal(stem, L"COM") || upper_equal(stem, L"LPT"))) return true;
  }
  return false;
}

// The UTF-16 form of `path` when it can name a file of the game: valid
// UTF-8, no device or console name in any part, no device namespace
// (\\.\, which pipes live in), no alternate stream (name:stream).
bool file_path(const char* path, std::wstring& out) {
  if (!path || !*path || !to_utf16(path, out)) return false;
  std::size_t start = 0;
  if (out.rfind(L"\\\\?\\", 0) == 0 || out.rfind(L"//?/", 0) == 0) {
    // The long-path form of a drive or a share only.
    const std::wstring rest = out.substr(4);
    const bool drive = rest.size() >= 2 && std::iswalpha(rest[0]) && rest[1] == L':';
    if (!drive && !(rest.size() >= 4 && upper_equal(rest.substr(0, 4), L"UNC\\"))) return false;
    start = drive ? 6 : 8;
  } else if (out.rfind(L"\\\\.\\", 0) == 0 || out.rfind(L"//./", 0) == 0) {
    return false;
  } else if (out.size() >= 2 && out[1] == L':') {
    start = 2;
  }
  if (out.find(L':', start) != std::wstring::npos) return false;
  for (std::size_t at = start; at <= out.size();) {
    std::size_t end = out.find_first_of(L"\\/", at);
    if (end == std::wstring::npos) end = out.size();
    if (device_name(out.substr(at, end - at))) return false;
    at = end + 1;
  }
  return true;
}

bool missing_error(DWORD e) {
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME;
}

// Opens a regular file (a link followed); an invalid handle otherwise, with
// the last error ERROR_FILE_NOT_FOUND when nothing is there and
// ERROR_INVALID_PARAMETER when something other than a regular file is.
Handle open_regular(const std::wstring& path, DWORD access, DWORD share = kShareAll) {
  Handle h(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    h.reset();
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  return h;
}

bool write_all(HANDLE h, const std::string& data) {
  const char* p = data.data();
  std::size_t n = data.size();
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    n -= written;
  }
  return true;
}

// The file an update writes, a link resolved, and its folder.
struct Target {
  fs::path path;  // the file itself
  fs::path dir;   // its folder
  std::wstring base;  // its name in the folder
};

fs::path folder_of(const fs::path& p) {
  fs::path dir = p.parent_path();
  return dir.empty() ? fs::path(L".") : dir;
}

// D-save-link: a symbolic link is written through, to the file it leads to.
bool resolve(const char* path, Target& t) {
  std::wstring w;
  if (!file_path(path, w)) return false;
  fs::path p(w);
  const DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Handle h(CreateFileW(w.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return false;  // a link that leads nowhere
    std::wstring final(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= final.size()) return false;
    final.resize(n);
    p = fs::path(final);
  }
  t.path = p;
  t.dir = folder_of(p);
  t.base = p.filename().wstring();
  return !t.base.empty() && !device_name(t.base);
}

// Temporaries are named "." + the file's name + this marker + six letters
// or digits: no name a person gives a backup.
constexpr const wchar_t kTempMarker[] = L".qv-tmp-";
constexpr std::size_t kTempNameChars = 6;

std::wstring temp_prefix(const Target& t) { return L"." + t.base + kTempMarker; }

bool is_temp_name(const Target& t, const std::wstring& name) {
  const std::wstring prefix = temp_prefix(t);
  if (name.size() != prefix.size() + kTempNameChars || name.size() < prefix.size()) return false;
  return CompareStringOrdinal(name.data(), static_cast<int>(prefix.size()), prefix.data(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

std::wstring random_letters() {
  static std::mt19937 gen{std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount()};
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<int> pick(0, 35);
  std::wstring s;
  for (std::size_t i = 0; i < kTempNameChars; ++i) s += kLetters[pick(gen)];
  return s;
}

// A new hidden temporary beside the target, open without sharing removal:
// while it is open nobody removes it, and a tidy leaves it. An invalid
// handle (with the last error) when the folder takes none.
Handle make_temp(const Target& t, fs::path& name) {
  for (int tries = 0; tries < 100; ++tries) {
    name = t.dir / (temp_prefix(t) + random_letters());
    Handle h(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (h.ok() || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return Handle();
}

void (*step_observer)(const char*) = nullptr;

void step(const char* name) {
  if (step_observer) step_observer(name);
}

// The name of the target's lock: its folder by the identity the file
// system gives it (so that every path to the folder names the same lock),
// and its name in the folder, letter case aside.
std::wstring lock_name(const Target& t) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the upper-case name
  for (wchar_t c : t.base) {
    hash ^= static_cast<std::uint64_t>(std::towupper(c));
    hash *= 1099511628211ull;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  Handle dir(CreateFileW(t.dir.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!dir.ok() || !GetFileInformationByHandle(dir.get(), &info)) return L"";
  wchar_t name[96];
  swprintf(name, 96, L"Quarvellon-%08lx-%08lx%08lx-%016llx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
           info.nFileIndexLow, static_cast<unsigned long long>(hash));
  return name;
}

// The target's lock, held while the object lives: every update of the file
// takes it, so updates do not overlap. It is a named mutex rather than a
// lock on a file, which would either stay beside the file or keep the file
// from being replaced: a game that ends, however it ends, gives it up (an
// abandoned mutex is taken at once), and one that is stopped while holding
// it is waited for 5 s. A lock that cannot be made or taken in time leaves
// the update without it; the update then relies on its check before the
// file is put in place.
class FileLock {
 public:
  explicit FileLock(const Target& t) {
    const std::wstring name = lock_name(t);
    if (name.empty()) return;
    // Shared by every session of the machine, where the system lets it be.
    for (const wchar_t* space : {L"Global\\", L"Local\\"})
      if ((mutex_ = CreateMutexW(nullptr, FALSE, (space + name).c_str()))) break;
    if (!mutex_) return;
    const DWORD got = WaitForSingleObject(mutex_, lock_wait_ms);
    held_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    if (got == WAIT_TIMEOUT) step("waited out");
  }
  ~FileLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// Removes the temporaries beside the target that no live update holds: a
// temporary is removed only when it can be opened for removal, which its
// update's handle refuses.
void remove_temporaries(const Target& t) {
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(t.dir, ec), end; !ec && it != end; it.increment(ec))
    if (is_temp_name(t, it->path().filename().wstring())) found.push_back(it->path());
  for (const auto& p : found) {
    Handle h(CreateFileW(p.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok()) continue;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      continue;
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof gone);
  }
}

bool folder_refuses(DWORD e) { return e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT; }

// What an update saw at the target.
using Seen = HostVersion;

Seen seen_at(const fs::path& path, std::size_t limit) {
  Seen s;
  s.state = host_read(to_utf8(path.wstring()).c_str(), s.bytes, limit);
  return s;
}

// changed: the target no longer holds what was expected, nothing was put in
// place; lost: the temporary was removed under the update (a tidy took it
// between its closing and its move), nothing was put in place.
enum class Outcome { done, failed, in_place, changed, lost };

// A temporary beside the target, removed unless moved into place.
struct Temp {
  Handle h;
  fs::path name;
  ~Temp() {
    h.reset();
    if (!name.empty()) DeleteFileW(name.c_str());
  }
};

// Moves the complete, closed temporary into the target's place: over the
// file that `expect` saw, or as a first file, which never replaces one.
Outcome put_in_place(const Target& t, Temp& temp, const Seen& expect, Seen& displaced, std::size_t limit) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (expect.state != HostRead::missing ? MOVEFILE_REPLACE_EXISTING : 0);
  for (int waited = 0;; waited += kLockStepMs) {
    if (MoveFileExW(temp.name.c_str(), t.path.c_str(), flags)) {
      temp.name.clear();
      return Outcome::done;
    }
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) {
      displaced = seen_at(t.path, limit);  // made meanwhile
      return Outcome::changed;
    }
    if (missing_error(e) && GetFileAttributesW(temp.name.c_str()) == INVALID_FILE_ATTRIBUTES) {
      temp.name.clear();
      return Outcome::lost;
    }
    // Another program holding the file open for a moment.
    if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION && e != ERROR_LOCK_VIOLATION) ||
        waited >= kBusyWaitMs)
      return Outcome::failed;
    Sleep(kLockStepMs);
  }
}

// A new file in the target's folder holding `data`, then put in the
// target's place once the target still holds what `expect` saw.
Outcome replace(const Target& t, DWORD old_attrs, const std::string& data, const Seen& expect, Seen& displaced,
                std::size_t limit) {
  Temp temp;
  temp.h = make_temp(t, temp.name);
  if (!temp.h.ok()) {
    const DWORD e = GetLastError();
    temp.name.clear();
    return folder_refuses(e) ? Outcome::in_place : Outcome::failed;
  }
  if (!write_all(temp.h.get(), data) || !FlushFileBuffers(temp.h.get())) return Outcome::failed;
  step("synced");
  // The new version shows as the old one did (hidden, archive, ...), never
  // as a temporary.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(temp.h.get(), FileBasicInfo, &basic, sizeof basic)) {
    basic.FileAttributes = old_attrs != INVALID_FILE_ATTRIBUTES
                               ? (old_attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE))
                               : FILE_ATTRIBUTE_ARCHIVE;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(temp.h.get(), FileBasicInfo, &basic, sizeof basic);
  }
  if (!temp.h.close()) return Outcome::failed;
  // The check comes last before the move, which hands back nothing: a save
  // that came in meanwhile is seen here, or, if it comes later still, it
  // removed this closed temporary with its tidy, and the move finds it gone.
  displaced = seen_at(t.path, limit);
  if (!same_version(displaced, expect)) return Outcome::changed;
  step("renaming");
  return put_in_place(t, temp, expect, displaced, limit);
}

// The target's own bytes overwritten, then cut to the new length; every
// step checked.
bool write_in_place(const Target& t, const std::string& data) {
  Handle h = open_regular(t.path.wstring(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!h.ok()) return false;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(data.size());
  const bool ok = write_all(h.get(), data) && SetFilePointerEx(h.get(), end, nullptr, FILE_BEGIN) &&
                  SetEndOfFile(h.get()) && FlushFileBuffers(h.get());
  return h.close() && ok;
}

class WindowsUpdate : public MergingUpdate {
 public:
  explicit WindowsUpdate(Target t) : target_(std::move(t)), lock_(target_) { remove_temporaries(target_); }

  HostRead read(std::string& bytes, std::size_t limit) override {
    return host_read(to_utf8(target_.path.wstring()).c_str(), bytes, limit);
  }

  // Merges into the file as it is, and again, the own change once more,
  // whenever the file changed before this content was in place. Windows
  // moves a file into place without handing back the one it replaced, so
  // the check made just before the move, under the lock, is the last word:
  // the merge is never called with a displaced version (own stays true).
  bool write_merged(const HostMerge& merge, std::size_t limit) override {
    Seen now = seen_at(target_.path, limit);
    step("read");
    const HostAddition add;
    for (int round = 0; round < kComposeRounds; ++round) {
      std::string content;
      if (!merge(now, add, content)) return false;
      const DWORD attrs = GetFileAttributesW(target_.path.c_str());
      const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
      if (exists && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
      Seen displaced;
      Outcome o = replace(target_, attrs, content, now, displaced, limit);
      // D-save-in-place: a folder that takes no new file gets a checked write in place.
      if (o == Outcome::in_place) {
        if (!exists) return false;
        Seen again = seen_at(target_.path, limit);
        if (same_version(again, now)) return write_in_place(target_, content);
        now = again;
        continue;
      }
      if (o == Outcome::done || o == Outcome::failed) return o == Outcome::done;
      // Nothing of this round went in: the same change again, to the file
      // as it is (or the same content in a new temporary, when a tidy took
      // this one).
      if (o == Outcome::changed) now = displaced;
    }
    return false;
  }

 private:
  Target target_;
  FileLock lock_;
};

}  // namespace

HostKind host_kind(const char* path) {
  std::wstring w;
  if (!file_path(path, w)) return HostKind::other;
  const DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES)
    return missing_error(GetLastError()) ? HostKind::missing : HostKind::other;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return HostKind::other;
  if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return HostKind::regular;
  // A link: what it leads to.
  Handle h(CreateFileW(w.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.ok() || GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return HostKind::other;
  return HostKind::regular;
}

// D-file-kinds: the read-only attribute makes a file read-only to everyone;
// otherwise what the system lets the caller open decides.
int host_access(const char* path, int mode) {
  std::wstring w;
  if (!file_path(path, w)) return -1;
  const DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return -1;
  const int need = mode & 6;
  if (need == 0) return 0;
  const bool directory = (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((need & 2) && !directory && (attrs & FILE_ATTRIBUTE_READONLY)) return -1;
  const DWORD access = ((need & 4) ? GENERIC_READ : 0) | ((need & 2) ? GENERIC_WRITE : 0);
  Handle h(CreateFileW(w.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h.ok()) return 0;
  // Open elsewhere without sharing: the permission is there all the same.
  return GetLastError() == ERROR_SHARING_VIOLATION ? 0 : -1;
}

HostRead host_read(const char* path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  std::wstring w;
  if (!file_path(path, w)) return HostRead::refused;
  Handle h = open_regular(w, GENERIC_READ);
  if (!h.ok()) {
    const DWORD e = GetLastError();
    return missing_error(e) && GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES ? HostRead::missing
                                                                                         : HostRead::refused;
  }
  char buf[4096];
  bool ok = true;
  while (bytes.size() < limit) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) ok = false;
    if (!ok || n == 0) break;
    bytes.append(buf, std::min(static_cast<std::size_t>(n), limit - bytes.size()));
  }
  return ok ? HostRead::ok : HostRead::refused;
}

std::unique_ptr<HostUpdate> host_begin_update(const char* path) {
  Target t;
  if (!path || !resolve(path, t)) return nullptr;
  const DWORD attrs = GetFileAttributesW(t.path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  if (attrs != INVALID_FILE_ATTRIBUTES && host_kind(to_utf8(t.path.wstring()).c_str()) != HostKind::regular)
    return nullptr;
  return std::make_unique<WindowsUpdate>(std::move(t));
}

void host_tidy(const char* path) {
  Target t;
  if (path && resolve(path, t)) remove_temporaries(t);
}

// Windows has no protected-symlinks rule to keep, and making a link needs
// a privilege a player's programs do not have: no link is refused.
bool host_link_refused(const char*) { return false; }

std::string host_cannot_create(const char* path) {
  Target t;
  if (!path || !resolve(path, t)) return std::strerror(EINVAL);
  Temp probe;
  probe.h = make_temp(t, probe.name);
  if (!probe.h.ok()) {
    const DWORD e = GetLastError();
    probe.name.clear();
    return system_message(e);
  }
  return "";
}

void host_set_step_observer(void (*observer)(const char* step)) { step_observer = observer; }

void host_set_lock_wait(int ms) { lock_wait_ms = ms > 0 ? static_cast<DWORD>(ms) : kLockWaitMs; }

bool host_save_new(const std::string& dir, const std::vector<std::string>& names, const std::string& bytes,
                   std::string& message) {
  std::wstring wdir;
  if (!dir.empty() && (!to_utf16(dir, wdir) || !file_path(dir.c_str(), wdir))) {
    message = dir + ": " + std::strerror(EINVAL);
    return false;
  }
  const fs::path folder = wdir.empty() ? fs::path() : fs::path(wdir);
  const std::string shown = dir.empty() || dir.back() == '\\' || dir.back() == '/' ? dir : dir + '\\';
  Temp temp;
  for (int tries = 0; tries < 100 && !temp.h.ok(); ++tries) {
    temp.name = folder / (L".quarvellon-shot-" + random_letters());
    temp.h = Handle(CreateFileW(temp.name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!temp.h.ok() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!temp.h.ok()) {
    const DWORD e = GetLastError();
    temp.name.clear();
    message = (dir.empty() ? std::string("current folder") : dir) + ": " + system_message(e);
    return false;
  }
  FILE_BASIC_INFO basic{};
  const bool written = write_all(temp.h.get(), bytes) && FlushFileBuffers(temp.h.get()) &&
                       GetFileInformationByHandleEx(temp.h.get(), FileBasicInfo, &basic, sizeof basic);
  const DWORD error = GetLastError();
  if (written) {
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    SetFileInformationByHandle(temp.h.get(), FileBasicInfo, &basic, sizeof basic);
  }
  if (!temp.h.close() || !written) {
    message = path_utf8(temp.name) + ": " + system_message(written ? GetLastError() : error);
    return false;
  }
  for (const std::string& name : names) {
    std::wstring wname;
    if (!to_utf16(name, wname) || device_name(wname)) continue;
    if (MoveFileExW(temp.name.c_str(), (folder / wname).c_str(), MOVEFILE_WRITE_THROUGH)) {
      temp.name.clear();
      message = shown + name;
      return true;
    }
    const DWORD e = GetLastError();
    if (e != ERROR_ALREADY_EXISTS && e != ERROR_FILE_EXISTS) {
      message = shown + name + ": " + system_message(e);
      return false;
    }
  }
  message.clear();
  return false;
}

}  // namespace qv::platform
