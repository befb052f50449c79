// The floor the window figures are measured against: a minimal SDL2
// program that opens a window of the game's size on a window surface,
// shows one frame and then waits in SDL_WaitEvent, with SDL's own handlers
// turning SIGINT and SIGTERM into SDL_QUIT; on quitting it saves a file of
// the high-score file's size the safe way (a new file written, flushed to
// disk and renamed over the old one, the folder flushed). It does no more
// than any program showing a window and keeping its file must, so the game's
// figures are read as ratios to it. With QV_REPORT_FIRST_FRAME set it
// reports its first frame as the game does.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/backends/kit/viewport.h"

namespace {

// Twenty records of a name line and two 16-bit words, as the game writes.
void save_file() {
  char bytes[20 * 26];
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<char>('A' + i % 26);
  int fd = open("floor.new", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool ok = write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) && fsync(fd) == 0;
  close(fd);
  if (!ok || std::rename("floor.new", "floor.dat") != 0) return;
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

int failed(const char* what) {
  std::fprintf(stderr, "floor: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed("SDL_Init");
  SDL_Rect usable{0, 0, 640, 480};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = qv::platform::whole_scale(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("Quarvellon floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
  if (!window) return failed("SDL_CreateWindow");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return failed("SDL_GetWindowSurface");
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
  save_file();
  return 0;
}
