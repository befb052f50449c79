// screenshot SCRIPT OUTDIR: plays an input script headless against the whole
// program in the current directory and writes each "snapshot FILE" of the
// script as a 640 x 480 PNG, OUTDIR/FILE.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "platform/backends/headless/headless.h"
#include "platform/pictures/png.h"

int main(int argc, char** argv) {
  using namespace qv::platform;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SCRIPT OUTDIR\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const std::filesystem::path outdir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(outdir, ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", argv[2], ec.message().c_str());
    return 2;
  }

  int failed = 0;
  HeadlessBackend backend;
  std::string error;
  bool loaded = backend.load_script(text.str(), error, [&](const std::string& file) {
    std::string why;
    std::string path = (outdir / file).string();
    if (write_frame_png(path, current_frame(), why)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "%s\n", why.c_str());
      ++failed;
    }
  });
  if (!loaded) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 2;
  }

  qv::reset_program_state();
  int code = run_headless(backend, qv::program_main);
  if (failed) return 2;
  if (code == kScriptExhausted) return 0;  // the script ended before the program did
  return code;
}
