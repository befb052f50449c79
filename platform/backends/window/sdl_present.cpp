// The SDL window backend's pictures: a frame converted into the window
// surface, all of it or only the rectangles that changed, and F12's copy.
#include <SDL.h>

#include <algorithm>

#include "platform/backends/kit/presenter.h"
#include "platform/backends/kit/switches.h"
#include "platform/backends/kit/viewport.h"
#include "platform/backends/window/sdl_window.h"
#include "platform/backends/window/sdl_x11.h"

namespace qv::platform {

void SdlBackend::present(const Frame& frame) {
  Span spans[Presenter::kMostSpans];
  const int count = presenter_.take(frame, spans);
  if (count < 0)
    show();
  else if (count > 0)
    show_spans(spans, count);
  report_presented(frame);
}

void SdlBackend::screenshot() {
  if (!options_.on_screenshot || !presenter_.has_frame()) return;
  options_.on_screenshot(presenter_.shown());
}

// The window surface as a buffer to convert into, locked where it must be,
// its colours mapped; false if there is nothing to draw into.
bool SdlBackend::surface_buffer(PixelBuffer& buffer, Viewport& v) {
  if (!window_ || !presenter_.has_frame() || x11::lost()) return false;
  if (!surface_) surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  SDL_Surface* s = surface_;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  const SDL_PixelFormat* f = s->format;
  presenter_.map_colours([f](std::uint32_t rgb) {
    return SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  });
  buffer = {static_cast<std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, f->BytesPerPixel};
  v = fit_viewport(s->w, s->h);
  return true;
}

// The whole window: black bars around the scaled frame.
void SdlBackend::show() {
  PixelBuffer buffer{};
  Viewport v{};
  if (!surface_buffer(buffer, v)) return;
  SDL_Surface* s = surface_;
  const int sc = v.scale;
  const Span part = Presenter::visible_part(buffer, v);
  const int shown_w = part.x1, shown_h = part.y1;
  if (shown_w > 0 && shown_h > 0) presenter_.convert(part, v, buffer);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);

  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, s->w, v.y},
      {0, v.y + shown_h * sc, s->w, s->h - (v.y + shown_h * sc)},
      {0, v.y, v.x, shown_h * sc},
      {v.x + shown_w * sc, v.y, s->w - (v.x + shown_w * sc), shown_h * sc},
  };
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
  SDL_UpdateWindowSurface(window_);
}

// Only the given rectangles of the screen: converted and sent.
void SdlBackend::show_spans(const Span* spans, int count) {
  PixelBuffer buffer{};
  Viewport v{};
  if (!surface_buffer(buffer, v)) return;
  const Span part = Presenter::visible_part(buffer, v);
  SDL_Rect rects[Presenter::kMostSpans];
  int n = 0;
  for (int i = 0; i < count && n < Presenter::kMostSpans; ++i) {
    Span c{std::max(spans[i].x0, part.x0), std::max(spans[i].y0, part.y0), std::min(spans[i].x1, part.x1),
           std::min(spans[i].y1, part.y1)};
    if (c.x0 >= c.x1 || c.y0 >= c.y1) continue;
    presenter_.convert(c, v, buffer);
    rects[n++] = {v.x + c.x0 * v.scale, v.y + c.y0 * v.scale, (c.x1 - c.x0) * v.scale, (c.y1 - c.y0) * v.scale};
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (n > 0) SDL_UpdateWindowSurfaceRects(window_, rects, n);
}

}  // namespace qv::platform
