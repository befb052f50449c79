// The floor the window figures are measured against: a minimal SDL2
// program that opens a window of the game's size on a window surface,
// shows one frame and then waits in SDL_WaitEvent, with SDL's own handlers
// turning SIGINT and SIGTERM into SDL_QUIT. It does no more than any program
// showing a window must, so the game's figures are read as ratios to it.
// With QV_REPORT_FIRST_FRAME set it reports its first frame as the game does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/viewport.h"

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = qv::platform::whole_scale(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("Quarvellon floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return 1;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x79, 0, 0));
  SDL_UpdateWindowSurface(window);
  if (std::getenv("QV_REPORT_FIRST_FRAME")) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "first frame %lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
  }
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
