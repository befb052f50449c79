// Cost of presenting frames in the real window, and the floors they are read
// against: a memcpy of the same bytes. Needs a display (bench.sh runs it in
// Xvfb displays sized so that the window opens at scales 1 to 4).
//  * BM_SdlPresentFull: every pixel changed (a whole-screen redraw), the
//    pointer moving; against BM_MemcpyWindow, a copy of the window's bytes.
//  * BM_SdlPresentDrag: a dragged peg's square of 40 x 40 and the pointer
//    moving by (7, 13) each frame; against BM_MemcpyDragRect, a copy of the
//    window rectangle the move changes, row by row.
//  * BM_FloorPresentFull, BM_FloorPresentDrag: the least any SDL2 program
//    does for the same: the same bytes copied into its window surface and
//    sent (SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "board/board.h"
#include "platform/backends/kit/viewport.h"
#include "platform/backends/window/sdl_backend.h"

namespace {

using namespace qv;
using platform::kHeight;
using platform::kWidth;

constexpr int kSquare = 40, kStepX = 7, kStepY = 13;

int display_scale() {
  SDL_Rect usable{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  return platform::whole_scale(usable.w, usable.h);
}

struct Picture {
  platform::Pixels pixels;
  std::array<std::uint8_t, 64 * 3> dac;
  Picture() {
    bench::Screen s;
    lauta();
    pixels = platform::machine().pixels;
    dac = platform::machine().dac;
  }
};

// Position of the square in frame i of a zigzag over the board.
void square_at(int i, int& x, int& y) {
  x = 60 + (i * kStepX) % 500;
  y = 60 + (i * kStepY) % 360;
}

template <typename Frame>
void run_present(benchmark::State& state, Frame next) {
  auto backend = platform::make_sdl_backend();
  std::string error;
  if (!backend->start(error)) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  int i = 0;
  for (auto _ : state) {
    next(*backend, i++);
    backend->pump();
  }
  state.counters["scale"] = display_scale();
  backend->stop();
  platform::machine().reset_for_run();
}

void BM_SdlPresentFull(benchmark::State& state) {
  Picture a;
  platform::Pixels b = a.pixels;
  for (auto& p : b) p ^= 1;
  run_present(state, [&](platform::Backend& backend, int i) {
    platform::Frame f{i % 2 ? &b : &a.pixels, a.dac.data(), true, 100 + i % 300, 200};
    backend.present(f);
  });
}
BENCHMARK(BM_SdlPresentFull)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SdlPresentDrag(benchmark::State& state) {
  Picture a;
  platform::Pixels shown = a.pixels;
  int last_x = -1, last_y = -1;
  run_present(state, [&](platform::Backend& backend, int i) {
    // The square is drawn by exclusive-or, as a dragged peg is: off at the
    // old place, on at the new one.
    auto toggle = [&](int x0, int y0) {
      for (int y = y0; y < y0 + kSquare; ++y)
        for (int x = x0; x < x0 + kSquare; ++x) shown[y * kWidth + x] ^= 5;
    };
    if (last_x >= 0) toggle(last_x, last_y);
    square_at(i, last_x, last_y);
    toggle(last_x, last_y);
    platform::Frame f{&shown, a.dac.data(), true, last_x, last_y};
    backend.present(f);
  });
}
BENCHMARK(BM_SdlPresentDrag)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A bare SDL window surface of the game's size, and frames ready in its
// format to be copied in.
void run_floor_present(benchmark::State& state, bool whole) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  const int scale = display_scale();
  SDL_Window* window = SDL_CreateWindow("Quarvellon floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth * scale, kHeight * scale, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface || surface->format->BytesPerPixel != 4) {
    state.SkipWithError("no 32-bit window surface");
    SDL_Quit();
    return;
  }
  const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
  std::vector<std::uint8_t> frames[2] = {std::vector<std::uint8_t>(pitch * surface->h, 0x40),
                                         std::vector<std::uint8_t>(pitch * surface->h, 0x80)};
  const std::size_t row = static_cast<std::size_t>(kSquare + kStepX) * scale * 4;
  const int rows = (kSquare + kStepY) * scale;
  int i = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t>& from = frames[i % 2];
    auto* to = static_cast<std::uint8_t*>(surface->pixels);
    if (whole) {
      std::memcpy(to, from.data(), pitch * surface->h);
      SDL_UpdateWindowSurface(window);
    } else {
      int x, y;
      square_at(i, x, y);
      const std::size_t at = static_cast<std::size_t>(y) * scale * pitch + static_cast<std::size_t>(x) * scale * 4;
      for (int r = 0; r < rows; ++r) std::memcpy(to + at + r * pitch, from.data() + at + r * pitch, row);
      SDL_Rect rect{x * scale, y * scale, (kSquare + kStepX) * scale, rows};
      SDL_UpdateWindowSurfaceRects(window, &rect, 1);
    }
    ++i;
    SDL_PumpEvents();
  }
  state.counters["scale"] = scale;
  SDL_DestroyWindow(window);
  SDL_Quit();
}

void BM_FloorPresentFull(benchmark::State& state) { run_floor_present(state, true); }
BENCHMARK(BM_FloorPresentFull)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FloorPresentDrag(benchmark::State& state) { run_floor_present(state, false); }
BENCHMARK(BM_FloorPresentDrag)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// A copy of the bytes of a whole window at the display's scale.
void BM_MemcpyWindow(benchmark::State& state) {
  SDL_Init(SDL_INIT_VIDEO);
  const int scale = display_scale();
  SDL_Quit();
  const std::size_t bytes = static_cast<std::size_t>(kWidth) * scale * kHeight * scale * 4;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.counters["scale"] = scale;
}
BENCHMARK(BM_MemcpyWindow)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// A copy of the window rectangle one drag step changes (the square's old
// and new places together), row by row between window-sized buffers.
void BM_MemcpyDragRect(benchmark::State& state) {
  SDL_Init(SDL_INIT_VIDEO);
  const int scale = display_scale();
  SDL_Quit();
  const std::size_t pitch = static_cast<std::size_t>(kWidth) * scale * 4;
  std::vector<std::uint8_t> from(pitch * kHeight * scale, 1), to(pitch * kHeight * scale, 0);
  const std::size_t row = static_cast<std::size_t>(kSquare + kStepX) * scale * 4;
  const int rows = (kSquare + kStepY) * scale;
  int i = 0;
  for (auto _ : state) {
    int x, y;
    square_at(i++, x, y);
    const std::size_t at = static_cast<std::size_t>(y) * scale * pitch + static_cast<std::size_t>(x) * scale * 4;
    for (int r = 0; r < rows; ++r) std::memcpy(to.data() + at + r * pitch, from.data() + at + r * pitch, row);
    benchmark::ClobberMemory();
  }
  state.counters["scale"] = scale;
}
BENCHMARK(BM_MemcpyDragRect)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
