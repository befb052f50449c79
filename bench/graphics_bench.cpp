// Costs of the drawing operations the game leans on.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/frame/frame.h"
#include "bench/bench_support.h"
#include "board/board.h"
#include "board/board6.h"
#include "game/clock.h"
#include "game/scroll.h"
#include "platform/backends/kit/rgb.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"

namespace {

using namespace qv;

void BM_FloodFillFullScreen(benchmark::State& state) {
  bench::Screen s;
  int colour = 1;
  for (auto _ : state) {
    setfillstyle(SOLID_FILL, colour);
    floodfill(320, 240, 15);
    colour = colour == 1 ? 2 : 1;
  }
}
BENCHMARK(BM_FloodFillFullScreen)->Unit(benchmark::kMicrosecond);

// Two full-screen fills per iteration: the pattern, then solid again.
void BM_FloodFillFullScreenPattern(benchmark::State& state) {
  bench::Screen s;
  for (auto _ : state) {
    setfillstyle(INTERLEAVE_FILL, 3);
    floodfill(320, 240, 15);
    setfillstyle(SOLID_FILL, 0);
    floodfill(320, 240, 15);
  }
}
BENCHMARK(BM_FloodFillFullScreenPattern)->Unit(benchmark::kMillisecond);

void BM_BarFullScreen(benchmark::State& state) {
  bench::Screen s;
  int colour = 1;
  for (auto _ : state) {
    setfillstyle(SOLID_FILL, colour);
    bar(0, 0, platform::kWidth - 1, platform::kHeight - 1);
    colour = colour == 1 ? 2 : 1;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarFullScreen)->Unit(benchmark::kMicrosecond);

// The floor of both full-screen fills: a memset of the screen's bytes.
void BM_MemsetScreen(benchmark::State& state) {
  static std::uint8_t screen[platform::kWidth * platform::kHeight];
  int colour = 1;
  for (auto _ : state) {
    std::memset(screen, colour, sizeof screen);
    colour = colour == 1 ? 2 : 1;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetScreen)->Unit(benchmark::kMicrosecond);

void BM_Lauta(benchmark::State& state) {
  bench::Screen s;
  for (auto _ : state) lauta();
}
BENCHMARK(BM_Lauta)->Unit(benchmark::kMillisecond);

void BM_Lauta6(benchmark::State& state) {
  bench::Screen s;
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  for (auto _ : state) lauta6();
}
BENCHMARK(BM_Lauta6)->Unit(benchmark::kMillisecond);

// One scroll up of the six-hole board over twenty played rows: the whole
// window of ten rows redrawn from the game's data, pegs of every colour and
// full key-peg rows among them.
void BM_ScrollYlos(benchmark::State& state) {
  bench::Screen s;
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  lauta6();
  int balls[20][6];
  unsigned char snadit[20][2];
  for (int r = 0; r < 20; ++r) {
    for (int h = 0; h < 6; ++h) balls[r][h] = (r * 6 + h) % 12 + 1;
    snadit[r][0] = static_cast<unsigned char>(r % 4);
    snadit[r][1] = static_cast<unsigned char>(6 - r % 4 - (r % 3));
  }
  aika = aika2 = 0;
  start_clock();
  for (auto _ : state) {
    int alin = 0, rivi = 9;
    scroll_ylos(rivi, 19, alin, balls, snadit, 0);
    benchmark::DoNotOptimize(alin);
  }
}
BENCHMARK(BM_ScrollYlos)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  bench::Screen s;
  lauta();
  static std::uint32_t out[platform::kWidth * platform::kHeight];
  auto& m = platform::machine();
  platform::Frame f{&m.pixels, m.dac.data(), true, 300, 200};
  for (auto _ : state) {
    platform::render_rgb(f, out);
    benchmark::DoNotOptimize(out[0]);
  }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace
