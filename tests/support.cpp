/*
 * Gives tests a throwaway working directory, a headless screen, whole games to run, and expected
 * values worked out apart from the game's code. run_program resets the shared state and hands an
 * entry such as four_hole_program to the headless platform. Entries take no arguments, so
 * games_to_play and quit_seen carry the setting in and the outcome out. The working directory and
 * the machine belong to the whole process, so nested ScratchDir or Screen objects must end in
 * reverse order.
 */
#include "tests/support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/frame/frame.h"
#include "app/state/common.h"
#include "game/game.h"
#include "game/game6.h"
#include "hiiri/hiiri.h"
#include "platform/services/graphics.h"

namespace qv::test {

ScratchDir::ScratchDir() {
  path_ = make_scratch_dir();
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  // Errors go into ec because an exception leaving a destructor would end the program.
  std::error_code ec;
  // Leaves the folder before deleting it, since Windows refuses to remove a process's current
  // directory.
  fs::current_path(old_, ec);
  if (fs::remove_all(path_, ec) != static_cast<std::uintmax_t>(-1) && !ec) return;
  // Read-only files (the Windows attribute) are made writable first.
  for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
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
  // The machine must not keep a pointer to own_, which is destroyed right after this.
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
    // Caught inside the program, so close_all() below still runs; any other exception passes it
    // by.
    quit_seen = true;
  }
  close_all();
  return 0;
}

}  // namespace

int four_hole_program() { return play_games(game); }
int six_hole_program() { return play_games(game6); }

std::vector<int> hidden_row(long second, int monta, int max) {
  std::uint32_t state = static_cast<std::uint32_t>(second) & 0xFFFFu;
  std::vector<int> row;
  for (int i = 0; i < monta; ++i) {
    state = state * 22695477u + 1u;
    const auto r = static_cast<std::int32_t>((state >> 16) & 0x7FFF);
    // r is at most 32767, so the result stays within 1..max. Second 1 gives r = 346, 130, 10982,
    // which with max 8 become codes 1, 1, 3.
    row.push_back(r * max / 32768 + 1);
  }
  return row;
}

std::string record_bytes(const std::string& name_bytes, int rows, int seconds) {
  std::string r = name_bytes;
  for (int w : {rows, seconds}) {
    // 962 is 0x03C2 and is stored as C2 03.
    r += static_cast<char>(w & 0xFF);
    r += static_cast<char>((w >> 8) & 0xFF);
  }
  return r;
}

std::string default_records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += record("MASTER-QERLO!", 99, 962);
  return s;
}

int label_regions(const std::function<bool(int)>& open, std::vector<int>& labels) {
  constexpr int kW = platform::kWidth, kH = platform::kHeight;
  labels.assign(kW * kH, -1);
  int count = 0;
  std::vector<int> stack;
  for (int i = 0; i < kW * kH; ++i) {
    if (labels[i] >= 0 || !open(i)) continue;
    stack.push_back(i);
    // Labelled when pushed, not when popped, so a pixel enters the stack only once.
    labels[i] = count;
    while (!stack.empty()) {
      const int j = stack.back();
      stack.pop_back();
      const int x = j % kW, y = j / kW;
      // -1 stands for a neighbour off the screen. Without the x tests, index 640 at the left edge
      // would join 639, the right end of the row above.
      for (int k : {x > 0 ? j - 1 : -1, x < kW - 1 ? j + 1 : -1, y > 0 ? j - kW : -1,
                    y < kH - 1 ? j + kW : -1})
        if (k >= 0 && labels[k] < 0 && open(k)) {
          labels[k] = count;
          stack.push_back(k);
        }
    }
    ++count;
  }
  return count;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace qv::test
