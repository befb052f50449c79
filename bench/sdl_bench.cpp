// Cost of presenting one frame in the real window: rendering the surface
// through the DAC with the pointer, scaling it into the window surface and
// handing it to the display. Needs a display (bench.sh runs it under Xvfb at
// two sizes, so that the window opens at scale 1 and at scale 2).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "board/board.h"
#include "platform/sdl_backend.h"
#include "platform/viewport.h"

namespace {

using namespace qv;

void BM_SdlPresent(benchmark::State& state) {
  platform::Pixels picture;
  std::array<std::uint8_t, 64 * 3> dac;
  {
    bench::Screen s;
    lauta();
    picture = platform::machine().pixels;
    dac = platform::machine().dac;
  }
  auto backend = platform::make_sdl_backend();
  std::string error;
  if (!backend->start(error)) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  // The backend opens its window at the whole scale that fits the desktop.
  SDL_Rect usable{0, 0, platform::kWidth, platform::kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int x = 100;
  for (auto _ : state) {
    // The pointer moves every frame, as it does while a peg is dragged.
    x = x == 400 ? 100 : x + 1;
    platform::Frame f{&picture, dac.data(), true, x, 200};
    backend->present(f);
    backend->pump();
  }
  state.counters["scale"] = platform::whole_scale(usable.w, usable.h);
  backend->stop();
  platform::machine().reset_for_run();
}
BENCHMARK(BM_SdlPresent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
