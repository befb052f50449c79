#include "board/marks.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/state/common.h"
#include "app/state/palette.h"
#include "platform/services/graphics.h"
#include "platform/services/symbols.h"

namespace qv {

namespace {

// The shapes by six-hole colour index, all symmetric about the centre
// column and within kMarkReach of the centre.
enum Shape { Ring, Dot, Plus, Square, Cross, TriangleUp, Bar, Diamond, Column, TriangleDown,
             FilledSquare, FilledDiamond };
constexpr Shape kShapes[12] = {
    Ring,           // 0 white
    Dot,            // 1 dark grey
    Plus,           // 2 red
    Square,         // 3 blue
    Cross,          // 4 brown
    TriangleUp,     // 5 green
    Bar,            // 6 white, checkered
    Diamond,        // 7 orange
    Column,         // 8 red, checkered
    TriangleDown,   // 9 pink
    FilledSquare,   // 10 brown, checkered
    FilledDiamond,  // 11 yellow
};

// A peg as drawn, and whether it carries its mark.
struct Peg {
  int x, y, radius, colour, style, index;
  bool marked;
};
std::vector<Peg> g_pegs;

// Relative luminance of palette colour `colour`, 0..1 (sRGB decoded).
double luminance(int colour) {
  auto lin = [](int v) {
    double c = v / 63.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const RGB& c = pal[colour & 63];
  return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
}

// Black on a light peg, white on a dark one, by CIE lightness (L* 55 is
// Y 0.23); a checkered peg is half black.
int mark_colour(int colour, int style) {
  double y = luminance(colour);
  if (style == INTERLEAVE_FILL) y /= 2;
  return y > 0.23 ? 0 : 63;
}

// A pixel that touches the mark without being part of it. The rim is
// painted in the peg's colour, solid, so that a mark on a checkered peg
// stands on a plain ground; on a solid peg it changes nothing.
bool halo_cell(int index, int dx, int dy) {
  if (mark_cell(index, dx, dy)) return false;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i)
      if (mark_cell(index, dx + i, dy + j)) return true;
  return false;
}

// What the peg shows at offset (dx, dy), with or without its mark.
int shown_at(const Peg& p, bool marked, int dx, int dy) {
  if (marked) {
    if (mark_cell(p.index, dx, dy)) return mark_colour(p.colour, p.style) & 15;
    if (halo_cell(p.index, dx, dy)) return p.colour & 15;
  }
  return fill_colour_at(p.style, p.colour, p.x + dx, p.y + dy);
}

constexpr int kHaloReach = kMarkReach + 1;

// Draws the peg's look inside the mark's reach, with or without the mark.
void paint(const Peg& p, bool marked) {
  for (int dy = -kHaloReach; dy <= kHaloReach; ++dy)
    for (int dx = -kHaloReach; dx <= kHaloReach; ++dx)
      if (mark_cell(p.index, dx, dy) || halo_cell(p.index, dx, dy))
        putpixel(p.x + dx, p.y + dy, shown_at(p, marked, dx, dy));
}

// The peg is still on screen as it was drawn: every pixel of its disc
// inside the rim shows what it should. (A peg painted over, cleared, under
// a dragged picture, or on another screen fails this and is left alone.)
bool still_shown(const Peg& p) {
  const int r = p.radius - 2;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r &&
          getpixel(p.x + dx, p.y + dy) != shown_at(p, p.marked, dx, dy))
        return false;
  return true;
}

// The picture a drag carries, and where it is shown.
struct Carried {
  void* image = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  int x = 0, y = 0;
  bool shown = false;
} g_carried;

// The aid was switched: the pegs on screen follow, and the carried one.
// False while some noted peg does not (no longer on screen).
bool redraw_marks() {
  const bool on = platform::symbols_on();
  Carried& c = g_carried;
  if (c.image && c.shown) putimage(c.x, c.y, c.image, XOR_PUT);
  bool all = true;
  for (Peg& p : g_pegs) {
    if (p.marked == on) continue;
    if (!still_shown(p)) {
      all = false;
      continue;
    }
    paint(p, on);
    p.marked = on;
  }
  if (c.image) {
    getimage(c.left, c.top, c.right, c.bottom, c.image);
    if (c.shown) putimage(c.x, c.y, c.image, XOR_PUT);
  }
  return all;
}

[[maybe_unused]] const bool g_registered = (platform::set_symbols_redraw(redraw_marks), true);

}  // namespace

void carry_peg(void* image, int left, int top, int right, int bottom) {
  g_carried = Carried{image, left, top, right, bottom};
}

void carried_at(int x, int y) {
  g_carried.x = x;
  g_carried.y = y;
  g_carried.shown = true;
}

void carry_end() { g_carried = Carried{}; }

int mark_index(int colour, int style) {
  const int pattern = style == INTERLEAVE_FILL ? INTERLEAVE_FILL : SOLID_FILL;
  for (int k = 0; k < 12; ++k)
    if ((varit6[k] & 15) == (colour & 15) && style6[k] == pattern) return k;
  return -1;
}

bool mark_cell(int index, int dx, int dy) {
  const int ax = std::abs(dx), ay = std::abs(dy);
  if (ax > kMarkReach || ay > kMarkReach || index < 0 || index > 11) return false;
  const int d2 = dx * dx + dy * dy;
  switch (kShapes[index]) {
    case Ring: return d2 >= 20 && d2 <= 40;
    case Dot: return d2 <= 5;
    case Plus: return ax <= 1 || ay <= 1;
    case Square: return ax >= 5 || ay >= 5;
    case Cross: return std::abs(ax - ay) <= 1 && d2 <= 50;
    case TriangleUp: return dy >= -5 && dy <= 5 && 2 * ax <= dy + 6;
    case TriangleDown: return dy >= -5 && dy <= 5 && 2 * ax <= 6 - dy;
    case Bar: return ay <= 1;
    case Column: return ax <= 1;
    case Diamond: return ax + ay >= 5 && ax + ay <= 6;
    case FilledSquare: return ax <= 3 && ay <= 3;
    case FilledDiamond: return ax + ay <= 6;
  }
  return false;
}

// D-aid: the colour-vision aid's mark, drawn only while the aid is on.
void peg_mark(int x, int y, int radius, int colour, int style) {
  const int index = mark_index(colour, style);
  if (index < 0) return;
  const bool on = platform::symbols_on();
  Peg peg{x, y, radius, colour, style == INTERLEAVE_FILL ? INTERLEAVE_FILL : SOLID_FILL, index, on};
  bool noted = false;
  for (Peg& p : g_pegs)
    if (p.x == x && p.y == y) {
      p = peg;
      noted = true;
    }
  if (!noted) g_pegs.push_back(peg);
  if (on) paint(peg, true);
}

}  // namespace qv
