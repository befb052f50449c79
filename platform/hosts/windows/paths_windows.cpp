// The part of paths.h that asks the running Windows system: the program's
// own folder (from its module, whatever folder it was started in), whether
// that folder holds the font and takes new files, and the user's known
// folders (application data, pictures).
#include "platform/hosts/paths.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/hosts/file_host.h"
#include "platform/hosts/windows/utf16.h"

namespace qv::platform {

namespace {

std::string known_folder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::string out;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path) out = to_utf8(path);
  CoTaskMemFree(path);
  return out;
}

std::string in_folder(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  const char last = dir.back();
  return last == '\\' || last == '/' ? dir + name : dir + '\\' + name;
}

bool has_font(const std::string& dir) { return host_kind(in_folder(dir, kFontName).c_str()) == HostKind::regular; }

// True when `dir` is `folder` or lies in it (letter case aside).
bool inside(const std::string& dir, const std::string& folder) {
  std::wstring d, f;
  if (folder.empty() || !to_utf16(dir, d) || !to_utf16(folder, f) || d.size() < f.size()) return false;
  if (CompareStringOrdinal(d.data(), static_cast<int>(f.size()), f.data(), static_cast<int>(f.size()), TRUE) !=
      CSTR_EQUAL)
    return false;
  return d.size() == f.size() || d[f.size()] == L'\\' || d[f.size()] == L'/' || f.back() == L'\\';
}

// A copy the player keeps anywhere (an unpacked zip) and that may keep its
// files beside itself; one under Program Files is installed, even where an
// administrator could write there.
bool portable_folder(const std::string& dir) {
  if (dir.empty() || !has_font(dir)) return false;
  for (const KNOWNFOLDERID* programs : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86})
    if (inside(dir, known_folder(*programs))) return false;
  return host_cannot_create(in_folder(dir, kScoresName).c_str()).empty();
}

}  // namespace

LocationInputs gather_location_inputs(const std::string& scores_option,
                                      const std::string& data_dir_option) {
  LocationInputs in;
  in.windows = true;
  in.cwd_has_font = has_font("");
  in.exe_dir = executable_dir();
  in.exe_dir_writable = portable_folder(in.exe_dir);
  in.app_data = known_folder(FOLDERID_RoamingAppData);
  in.pictures_dir = known_folder(FOLDERID_Pictures);
  in.scores_option = scores_option;
  in.data_dir_option = data_dir_option;
  in.has_font = has_font;
  return in;
}

std::string locations_help() {
  return "Where quarvellon.exe lies beside BOLD.CHR in a folder you may write (an\n"
         "unpacked zip), the game keeps its high scores (vornhigh.kvx), its\n"
         "settings and the F12 screenshots there, whichever folder it is started\n"
         "from; installed, in %APPDATA%\\Quarvellon, the screenshots in your\n"
         "Pictures folder under Quarvellon.\n";
}

std::string executable_dir() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  const std::size_t cut = buf.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return "";
  buf.resize(cut == 2 && buf[1] == L':' ? cut + 1 : cut);  // C:\ keeps its separator
  return to_utf8(buf);
}

// Folders on Windows are the user's own by the permissions they inherit.
// Each part is made in turn; one that exists, or cannot be made (a share's
// server), is passed over.
std::string make_folders(const std::string& dir, bool) {
  std::wstring w;
  if (dir.empty() || !to_utf16(dir, w)) return dir + ": not a folder name";
  std::size_t at = w.find_first_of(L"\\/", w.size() > 2 && w[1] == L':' ? 3 : 0);
  for (;; at = w.find_first_of(L"\\/", at + 1)) {
    if (at != 0) CreateDirectoryW(w.substr(0, at).c_str(), nullptr);
    if (at == std::wstring::npos) break;
  }
  const DWORD attributes = GetFileAttributesW(w.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
  return dir + ": the folder cannot be made";
}

}  // namespace qv::platform
