// Shared by the fuzz targets: a scratch directory for the files a target
// writes, preferably in memory (/dev/shm), made once per process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"

namespace qv::fuzz {

// Removed again when the fuzzer ends normally; a crash leaves it for a look.
// Kept on the heap, so that it outlives the static destructors.
inline const std::string& scratch_dir() {
  static const std::string* dir = [] {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string tmpl = std::string(base) + "/qv-fuzz-XXXXXX";
      if (mkdtemp(tmpl.data())) return new std::string(tmpl);
    }
    std::perror("scratch directory");
    std::abort();
  }();
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(*dir, ec);
  }) == 0;
  (void)cleanup;
  return *dir;
}

// The scratch directory as the working directory while it lives. The
// fuzzer reads its corpus by relative paths, so the old one comes back.
class InScratchDir {
 public:
  InScratchDir() : old_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (old_ < 0 || chdir(scratch_dir().c_str()) != 0) std::abort();
  }
  ~InScratchDir() {
    if (fchdir(old_) != 0) std::abort();
    close(old_);
  }

 private:
  int old_;
};

inline void write_whole_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

// Enters the graphics mode once per process, on a headless backend, with
// fonts looked for in `font_path`.
inline void ensure_screen(const char* font_path = "") {
  static platform::HeadlessBackend* backend = [font_path] {
    auto* b = new platform::HeadlessBackend;
    platform::machine().set_backend(b);
    int d = VGA, m = VGAHI;
    initgraph(&d, &m, font_path);
    return b;
  }();
  (void)backend;
}

}  // namespace qv::fuzz
