#include "tests/support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/common.h"
#include "app/frame.h"
#include "game/game.h"
#include "game/game6.h"
#include "hiiri/hiiri.h"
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

namespace {

int play_games(void (*one_game)()) {
  quit_seen = false;
  init_all();
  try {
    for (int n = 0; n < games_to_play; ++n) {
      clearviewport();
      settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
      settextjustify(CENTER_TEXT, BOTTOM_TEXT);
      setcolor(1);
      hiiri_esiin();  // the menu shows the pointer and hides it again
      hiiri_piiloon(TRUE);
      rajat(0, 36, 638, 478);
      one_game();
    }
  } catch (const platform::QuitRequest&) {
    quit_seen = true;
  }
  close_all();
  return 0;
}

}  // namespace

int four_hole_program() { return play_games(game); }
int six_hole_program() { return play_games(game6); }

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
