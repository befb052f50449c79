// Text services: the 8 x 8 bitmap font (font 0) and the stroked fonts
// (1 triplex, 10 bold outline), horizontal only.
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/services/draw.h"
#include "platform/services/fonts.h"
#include "platform/services/graphics.h"

namespace qv {

using platform::machine;
using platform::StrokeFont;

namespace {

constexpr int kMaxSize = 10;

int clamp_size(int size) { return size < 1 ? 1 : size > kMaxSize ? kMaxSize : size; }

// Rounds num / den to the nearest integer, halves upwards; den > 0.
long long div_round(long long num, long long den) {
  long long n = 2 * num + den, d = 2 * den;
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The stroked font in use, or nullptr for the bitmap font.
const StrokeFont* stroke_font() {
  switch (machine().gfx.font) {
    case TRIPLEX_FONT: return &platform::triplex_font_data();
    case BOLD_FONT: {
      int error;
      return platform::bold_font_data(machine().font_path, error);
    }
    default: return nullptr;
  }
}

// Pixels per font unit of `f` at the current size: num / den.
struct Scale {
  long long num, den;
};

Scale stroke_scale(const StrokeFont& f) {
  auto s = platform::stroke_size_factor(machine().gfx.charsize);
  return {static_cast<long long>(s.num) * f.unit_num, static_cast<long long>(s.den) * f.unit_den};
}

long long stroke_units(const StrokeFont& f, const char* text) {
  long long units = 0;
  for (const char* p = text; *p; ++p)
    if (const auto* g = f.glyph(static_cast<unsigned char>(*p))) units += g->width;
  return units;
}

int stroke_width(const StrokeFont& f, const char* text) {
  Scale s = stroke_scale(f);
  return static_cast<int>(div_round(stroke_units(f, text) * s.num, s.den));
}

int stroke_height(const StrokeFont& f) {
  Scale s = stroke_scale(f);
  return static_cast<int>(div_round(static_cast<long long>(f.org_to_cap - f.org_to_dec) * s.num, s.den));
}

void draw_stroked(const StrokeFont& f, int x, int y, const char* text) {
  const auto& g = machine().gfx;
  const int color = g.color;
  Scale s = stroke_scale(f);
  long long left = x;
  int width = stroke_width(f, text);
  if (g.hjust == CENTER_TEXT) left -= width / 2;
  else if (g.hjust == RIGHT_TEXT) left -= width;
  // Pixel row of a glyph point (font units up from the baseline): rows are
  // y + (ref - uy) * scale, with the reference line at y chosen by the
  // vertical justification; doubled so that centring stays exact.
  long long ref2;
  if (g.vjust == TOP_TEXT) ref2 = 2LL * f.org_to_cap;
  else if (g.vjust == CENTER_TEXT) ref2 = static_cast<long long>(f.org_to_cap) + f.org_to_dec;
  else ref2 = 0;
  // D-stroke-whole-pixel: every copy of a letter in a line is the same picture.
  // Each letter starts at a whole pixel, the pen position rounded, and its
  // points are placed from there: every copy of a letter is the same picture.
  auto px = [&](long long ux) { return static_cast<int>(div_round(ux * s.num, s.den)); };
  auto py = [&](int uy) { return static_cast<int>(y + div_round((ref2 - 2LL * uy) * s.num, 2 * s.den)); };
  long long pen = 0;
  for (const char* p = text; *p; ++p) {
    const auto* glyph = f.glyph(static_cast<unsigned char>(*p));
    if (!glyph) continue;
    const long long origin = left + px(pen);
    int cx = static_cast<int>(origin), cy = py(0);
    const platform::StrokeOp* op = f.ops.data() + glyph->first_op;
    for (std::uint32_t i = 0; i < glyph->op_count; ++i, ++op) {
      int nx = static_cast<int>(origin + px(op->x)), ny = py(op->y);
      if (op->draw) platform::draw_line(cx, cy, nx, ny, color);
      cx = nx;
      cy = ny;
    }
    pen += glyph->width;
  }
  machine().touch();
}

void draw_bitmap(int x, int y, const char* text) {
  const auto& g = machine().gfx;
  const int color = g.color;
  const int size = g.charsize;
  const int cell = 8 * size;
  const int width = cell * static_cast<int>(std::strlen(text));
  long long left = x, top = y;
  if (g.hjust == CENTER_TEXT) left -= width / 2;
  else if (g.hjust == RIGHT_TEXT) left -= width - 1;
  if (g.vjust == CENTER_TEXT) top -= cell / 2;
  else if (g.vjust == BOTTOM_TEXT) top -= cell - 1;
  for (const char* p = text; *p; ++p, left += cell) {
    if (left >= platform::kWidth || left + cell <= 0 || top >= platform::kHeight || top + cell <= 0) continue;
    const std::uint8_t* rows = platform::kFont8x8[static_cast<unsigned char>(*p)];
    for (int r = 0; r < 8; ++r) {
      if (!rows[r]) continue;
      for (int c = 0; c < 8; ++c) {
        if (!(rows[r] & (0x80 >> c))) continue;
        int bx = static_cast<int>(left) + c * size, by = static_cast<int>(top) + r * size;
        for (int dy = 0; dy < size; ++dy)
          for (int dx = 0; dx < size; ++dx) platform::plot(bx + dx, by + dy, color);
      }
    }
  }
  machine().touch();
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
  auto& g = machine().gfx;
  g.direction = direction;
  g.charsize = clamp_size(charsize);
  if (font == DEFAULT_FONT || font == TRIPLEX_FONT) {
    g.font = font;
    return;
  }
  int error = grFontNotFound;
  if (font == BOLD_FONT && platform::bold_font_data(machine().font_path, error)) {
    g.font = font;
    return;
  }
  g.font = DEFAULT_FONT;
  g.charsize = 1;
  g.result = error;
}

void settextjustify(int horiz, int vert) {
  auto& g = machine().gfx;
  g.hjust = horiz;
  g.vjust = vert;
}

void moveto(int x, int y) {
  machine().gfx.cp_x = x;
  machine().gfx.cp_y = y;
}

int getx() { return machine().gfx.cp_x; }
int gety() { return machine().gfx.cp_y; }

int textwidth(const char* text) {
  if (!text) return 0;
  if (const StrokeFont* f = stroke_font()) return stroke_width(*f, text);
  return 8 * machine().gfx.charsize * static_cast<int>(std::strlen(text));
}

int textheight(const char*) {
  if (const StrokeFont* f = stroke_font()) return stroke_height(*f);
  return 8 * machine().gfx.charsize;
}

void outtextxy(int x, int y, const char* text) {
  if (!text) return;
  if (const StrokeFont* f = stroke_font()) draw_stroked(*f, x, y, text);
  else draw_bitmap(x, y, text);
}

void outtext(const char* text) {
  if (!text) return;
  auto& g = machine().gfx;
  outtextxy(g.cp_x, g.cp_y, text);
  if (g.hjust == LEFT_TEXT) g.cp_x += textwidth(text);
}

}  // namespace qv
