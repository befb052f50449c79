// The program in a browser page (the page is web/). The high-score file
// lives in a folder kept in IndexedDB; every save reads the folder back,
// ranks this run's results into it and stores it, under a lock that all tabs
// of the page share (platform/hosts/browser/web_file_host.cpp). The tables are saved at
// one documented moment: the first wait after a name entry ended
// (WebMoments::name_entered), and once more when the program ends. The
// page's upload button hands a file here; it replaces the tables only when
// it is a whole high-score file (judge_highs_file), and never while a name
// is being typed.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame/frame.h"
#include "menu/highs.h"
#include "platform/backends/browser/web_backend.h"
#include "platform/hosts/browser/web_file_host.h"
#include "platform/hosts/paths.h"
#include "platform/machine/machine.h"
#include "platform/services/files.h"
#include "platform/services/graphics.h"

namespace {

using qv::platform::machine;

constexpr char kScoresFile[] = "vornhigh.kvx";
// The title font is preloaded at the root; the high-score file lives in the
// folder kept in IndexedDB.
constexpr char kFontDir[] = "/";
constexpr char kScoresPath[] = "/scores/vornhigh.kvx";

// Mounts the IndexedDB folder and fills it from the database; false when
// IndexedDB is not available.
EM_ASYNC_JS(int, page_mount, (), {
  return await Module.qvMount();
});
// Writes the folder to IndexedDB; false on failure.
EM_ASYNC_JS(int, page_store, (), {
  return await Module.qvStore();
});
EM_JS(void, page_note, (int what, const char* text), {
  Module.qvNote(what, UTF8ToString(text));
});
EM_JS(void, page_ended, (int code, int stored), {
  Module.qvEnded(code, stored);
});

// Page notes.
enum Note { kNoteInfo = 0, kNoteError = 1 };

bool g_running = false;
std::vector<std::uint8_t> g_upload;

bool write_scores_file(const std::vector<std::uint8_t>& bytes) {
  qv::FileOut* f = qv::file_open_replace(kScoresFile);
  if (!f) return false;
  if (!qv::file_write_block(f, bytes.data(), bytes.size())) {
    qv::file_discard(f);
    return false;
  }
  return qv::file_commit(f);
}

void take_upload() {
  std::vector<std::uint8_t> bytes;
  bytes.swap(g_upload);
  if (!write_scores_file(bytes)) {
    page_note(kNoteError, "The uploaded high scores could not be written.");
    return;
  }
  qv::load_highs();
  page_note(kNoteInfo, "High scores uploaded.");
}

void on_idle() {
  if (!g_upload.empty()) take_upload();
}

}  // namespace

// Called by the page with an uploaded file: 1 when it is taken, 0 when it
// is refused (the reason goes to the page). The running game takes it at its
// next wait outside a name entry; after the end it replaces the file at once.
extern "C" EMSCRIPTEN_KEEPALIVE int qv_upload(const std::uint8_t* bytes, int size) {
  // The loader's rule, and a whole file: a cut one is taken for a broken upload.
  std::string why = "its size is negative";
  if (size < 0 || qv::judge_highs_file(bytes, static_cast<std::size_t>(size), &why) != qv::HighsFileKind::whole) {
    std::string text = "This is not a high-score file of the game (" + why + "); nothing was changed.";
    page_note(kNoteError, text.c_str());
    return 0;
  }
  g_upload.assign(bytes, bytes + size);
  if (!g_running) {
    std::vector<std::uint8_t> copy = g_upload;
    g_upload.clear();
    if (!write_scores_file(copy)) {
      page_note(kNoteError, "The uploaded high scores could not be written.");
      return 0;
    }
    page_note(kNoteInfo, "High scores uploaded.");
  }
  return 1;
}

int main() {
  using namespace qv::platform;
  // Emscripten starts with a umask of 0777, which would make every new file
  // unreadable; the usual one of a desktop session instead.
  umask(022);
  Locations where;
  where.font_dir = kFontDir;
  where.scores_file = kScoresPath;
  set_locations(where);
  if (!page_mount()) page_note(kNoteError, "This browser keeps no files for the page: the high scores last only until it is closed.");
  WebMoments moments;
  moments.name_entered = [] { qv::save_highs(); };
  moments.idle = on_idle;
  auto backend = make_web_backend(std::move(moments));
  machine().set_backend(backend.get());
  g_running = true;
  set_files_kept(true);
  int code = run(qv::program_main);
  set_files_kept(false);
  g_running = false;
  if (machine().gfx.active) qv::closegraph();
  machine().set_backend(nullptr);
  std::fflush(stdout);
  int stored = page_store();
  page_ended(code, stored);
  return code;
}
