// Frames handed to the display for input, counted on the headless machine:
// the whole program is played by a script, and every presented frame is
// recorded with its machine time and a hash of its picture.
//  * Dragging a peg with a move every 20 ms (slower than the refresh) or
//    every 4 ms (faster): frames per move and per second, the shortest time
//    between two frames, and the longest time from a move's arrival until
//    a frame shows it (or a later move).
//  * Nothing moving: frames per second in the menu and in a game, where the
//    clock's seconds change.
// The CPU time the program takes per move until its frame is handed over
// is measured as well; the window's own cost of a frame is BM_SdlPresent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/frame/frame.h"
#include "bench/bench_support.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

// Hash of what a frame shows below the clock (rows 36 on, where the pointer
// and a dragged peg move in a game) and, when shown, the pointer.
std::size_t shown_hash(const platform::Pixels& pixels, bool pointer, int x, int y) {
  constexpr std::size_t kFrom = 36 * platform::kWidth;
  std::string_view bytes(reinterpret_cast<const char*>(pixels.data()) + kFrom, pixels.size() - kFrom);
  std::size_t h = std::hash<std::string_view>{}(bytes);
  if (pointer) h ^= std::hash<long long>{}((x + 1) * 1000003LL + y);
  return h;
}

// What the machine would show now.
std::size_t current_hash() {
  const auto& m = platform::machine();
  bool pointer = m.pointer_shown();
  return shown_hash(m.pixels, pointer, m.mouse.x, m.mouse.y);
}

class RecordingBackend : public platform::HeadlessBackend {
 public:
  struct Shown {
    std::int64_t at;
    std::size_t picture;
  };
  std::vector<Shown> frames;

  void present(const platform::Frame& f) override {
    HeadlessBackend::present(f);
    frames.push_back({script_ms(), shown_hash(*f.pixels, f.pointer_visible, f.pointer_x, f.pointer_y)});
  }
};

// A script that keeps its own clock, so that event times are known.
struct Script {
  RecordingBackend h;
  std::int64_t now = 0;
  void wait(int ms) {
    h.wait(ms);
    now += ms;
  }
  void click(int x, int y) {
    h.move(x, y);
    wait(30);
    h.down();
    wait(30);
    h.up();
    wait(30);
  }
};

constexpr int kStartGame[2] = {320, 293};
constexpr int kExit[2] = {585, 380};
constexpr int kColourPeg[2] = {28, 117};

struct DragRun {
  std::vector<std::int64_t> move_at;      // machine time of each move
  std::vector<std::size_t> after_move;    // what the machine had to show once it took the move
  std::vector<RecordingBackend::Shown> frames;
  double seconds_for_moves = 0;           // from the first move to the last one taken
};

// START GAME, pick up the first colour, move it `moves` times `spacing` ms
// apart over the board, drop it, EXIT, Escape. With `observe`, the picture
// after each move is noted once the program has taken it (which costs the
// program an extra idle spell per move, so the timing run goes without).
DragRun drag(int moves, int spacing, bool observe) {
  bench::ScratchDir dir;
  Script s;
  DragRun run;
  Clock::time_point t0, t1;
  s.wait(100);
  s.click(kStartGame[0], kStartGame[1]);
  s.wait(300);
  s.h.move(kColourPeg[0], kColourPeg[1]);
  s.wait(30);
  s.h.down();
  s.wait(30);
  s.h.at_idle([&] { t0 = Clock::now(); });
  for (int i = 0; i < moves; ++i) {
    s.wait(spacing);
    s.h.move(40 + (i * 7) % 560, 60 + (i * 13) % 400);  // a zigzag over the board
    run.move_at.push_back(s.now);
    if (observe) s.h.at_idle([&] { run.after_move.push_back(current_hash()); });
  }
  s.h.at_idle([&] { t1 = Clock::now(); });
  s.wait(50);
  s.h.up();
  s.wait(50);
  s.click(kExit[0], kExit[1]);
  s.wait(200);
  s.h.key(27);
  s.wait(100);
  if (platform::run_headless(s.h, program_main) != 0) std::abort();
  run.frames = s.h.frames;
  run.seconds_for_moves = std::chrono::duration<double>(t1 - t0).count();
  return run;
}

// For each move: machine time from its arrival until a frame shows it or a
// later move; -1 if none does.
std::vector<std::int64_t> latencies(const DragRun& run) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < run.move_at.size(); ++i) {
    std::int64_t got = -1;
    for (const auto& f : run.frames) {
      if (f.at < run.move_at[i]) continue;
      if (std::find(run.after_move.begin() + static_cast<std::ptrdiff_t>(i), run.after_move.end(),
                    f.picture) != run.after_move.end()) {
        got = f.at - run.move_at[i];
        break;
      }
    }
    out.push_back(got);
  }
  return out;
}

int frames_between(const std::vector<RecordingBackend::Shown>& frames, std::int64_t from,
                   std::int64_t to) {
  return static_cast<int>(std::count_if(frames.begin(), frames.end(),
                                        [&](const auto& f) { return f.at >= from && f.at < to; }));
}

void BM_DragFrames(benchmark::State& state) {
  const int moves = 300, spacing = static_cast<int>(state.range(0));
  DragRun timed;
  for (auto _ : state) timed = drag(moves, spacing, false);
  DragRun seen = drag(moves, spacing, true);
  std::int64_t worst = 0;
  for (std::int64_t l : latencies(seen)) worst = l < 0 ? 1'000'000 : std::max(worst, l);

  std::int64_t first = timed.move_at.front(), last = timed.move_at.back();
  int frames = frames_between(timed.frames, first, last);
  std::int64_t min_gap = 1'000'000;
  for (std::size_t i = 1; i < timed.frames.size(); ++i)
    if (timed.frames[i].at >= first && timed.frames[i].at < last)
      min_gap = std::min(min_gap, timed.frames[i].at - timed.frames[i - 1].at);
  state.counters["frames_per_move"] = static_cast<double>(frames) / moves;
  state.counters["frames_per_s"] = frames * 1000.0 / static_cast<double>(last - first);
  state.counters["min_frame_gap_ms"] = static_cast<double>(min_gap);
  state.counters["worst_latency_ms"] = static_cast<double>(worst);
  state.counters["us_per_move"] = timed.seconds_for_moves * 1e6 / moves;
}
BENCHMARK(BM_DragFrames)->Arg(20)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

// Ten seconds with nothing moving in the menu, then ten in a game with the
// pointer still and the clock running.
void BM_StillFrames(benchmark::State& state) {
  int menu = 0, game = 0;
  for (auto _ : state) {
    bench::ScratchDir dir;
    Script s;
    s.wait(100);
    s.h.move(300, 380);
    s.wait(1000);
    std::int64_t menu_from = s.now;
    s.wait(10'000);
    std::int64_t menu_to = s.now;
    s.click(kStartGame[0], kStartGame[1]);
    s.h.move(300, 300);
    s.wait(1000);
    std::int64_t game_from = s.now;
    s.wait(10'000);
    std::int64_t game_to = s.now;
    s.h.at_idle([] {});
    s.click(kExit[0], kExit[1]);
    s.wait(200);
    s.h.key(27);
    s.wait(100);
    if (platform::run_headless(s.h, program_main) != 0) std::abort();
    menu = frames_between(s.h.frames, menu_from, menu_to);
    game = frames_between(s.h.frames, game_from, game_to);
  }
  state.counters["menu_frames_per_s"] = menu / 10.0;
  state.counters["game_frames_per_s"] = game / 10.0;
}
BENCHMARK(BM_StillFrames)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
