// Pieces shared by the benchmarks: a headless graphics screen, a scratch
// working directory, and the game's screens drawn into the surface.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/frame/frame.h"
#include "app/state/palette.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"

namespace qv::bench {

// The headless machine in the graphics mode with the game's palette.
struct Screen {
  platform::HeadlessBackend backend;
  Screen() {
    platform::machine().reset_for_run();
    platform::machine().set_backend(&backend);
    int d = VGA, m = VGAHI;
    initgraph(&d, &m, "");
    fill_palette();
    VGASetAllPalette(pal);
  }
  ~Screen() {
    closegraph();
    platform::machine().set_backend(nullptr);
  }
};

// A fresh temporary working directory holding the title font, removed with
// everything in it at the end.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/qv-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    path_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::copy_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR", path_ / "BOLD.CHR");
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_, old_;
};

}  // namespace qv::bench
