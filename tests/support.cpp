#include "tests/support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/common.h"
#include "platform/graphics.h"

namespace qv::test {

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/qv-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::add_bold_font() const {
  std::filesystem::copy_file(std::string(QV_SOURCE_DIR) + "/BOLD.CHR", path_ + "/BOLD.CHR",
                             std::filesystem::copy_options::overwrite_existing);
}

Screen::Screen(platform::HeadlessBackend* backend) : backend_(backend ? backend : &own_) {
  auto& m = platform::machine();
  m.reset_for_run();
  m.set_backend(backend_);
  int d = VGA, mode = VGAHI;
  initgraph(&d, &mode, "");
}

Screen::~Screen() {
  closegraph();
  platform::machine().set_backend(nullptr);
}

int Screen::pixel(int x, int y) const { return getpixel(x, y); }

int run_program(platform::HeadlessBackend& backend, int (*entry)()) {
  reset_program_state();
  return platform::run_headless(backend, entry);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace qv::test
