// Temporary text services: state only, fixed 8 x 8 metrics.
#include <cstring>

#include "platform/graphics.h"
#include "platform/machine.h"

namespace qv {
using platform::machine;
void settextstyle(int font, int direction, int charsize) {
  auto& g = machine().gfx;
  // Sizes below 1 become 1, so the metrics below never shrink to zero or turn negative.
  g.font = font; g.direction = direction; g.charsize = charsize < 1 ? 1 : charsize;
}
void settextjustify(int h, int v) { machine().gfx.hjust = h; machine().gfx.vjust = v; }
void moveto(int x, int y) { machine().gfx.cp_x = x; machine().gfx.cp_y = y; }
int getx() { return machine().gfx.cp_x; }
int gety() { return machine().gfx.cp_y; }
// The font plays no part: "abc" at size 2 gives 8 * 2 * 3 = 48, and null gives 0.
int textwidth(const char* t) { return t ? 8 * machine().gfx.charsize * static_cast<int>(std::strlen(t)) : 0; }
int textheight(const char*) { return 8 * machine().gfx.charsize; }
// The text is never read, so null is accepted.
void outtextxy(int, int, const char*) { machine().touch(); }
void outtext(const char* t) { outtextxy(getx(), gety(), t); }
}  // namespace qv
