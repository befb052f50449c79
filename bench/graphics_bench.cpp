// Costs of the drawing operations the game leans on.
#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "board/board.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/machine.h"

namespace {

using namespace qv;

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

void BM_FloodFillFullScreen(benchmark::State& state) {
  Screen s;
  int colour = 1;
  for (auto _ : state) {
    setfillstyle(SOLID_FILL, colour);
    floodfill(320, 240, 15);
    colour = colour == 1 ? 2 : 1;
  }
}
BENCHMARK(BM_FloodFillFullScreen)->Unit(benchmark::kMillisecond);

void BM_FloodFillFullScreenPattern(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    setfillstyle(INTERLEAVE_FILL, 3);
    floodfill(320, 240, 15);
    setfillstyle(SOLID_FILL, 0);
    floodfill(320, 240, 15);
  }
}
BENCHMARK(BM_FloodFillFullScreenPattern)->Unit(benchmark::kMillisecond);

void BM_Lauta(benchmark::State& state) {
  Screen s;
  for (auto _ : state) lauta();
}
BENCHMARK(BM_Lauta)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  Screen s;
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
