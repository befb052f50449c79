/*
 * Draws into machine().pixels, one byte per pixel with a colour from 0 to 15, stored row by row.
 * initgraph starts the backend and resets the drawing state; setcolor and setfillstyle then change
 * the state in machine().gfx that lines, circles, bars and fills read. Drawing is clipped to the
 * screen, and public calls that change pixels or the DAC also call machine().touch(). Setup errors
 * go to gfx.result, which graphresult reads and clears, and to last_error, which supplies text for
 * grapherrormsg.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/machine.h"
#include "platform/paths.h"

namespace qv {

using platform::kHeight;
using platform::kWidth;
using platform::machine;

const unsigned char linked_vga_driver[] = "VGA 640x480x16";
const unsigned char linked_triplex_font[] = "TRIPLEX";

namespace {

std::uint8_t* px() { return machine().pixels.data(); }

// Takes long long so that callers can test sums such as centre plus radius without int overflow.
bool on_screen(long long x, long long y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

// Fill pattern pixel: true where the pattern takes the fill colour.
bool pattern_bit(int pattern, int x, int y) {
  switch (pattern) {
    case EMPTY_FILL: return false;
    case INTERLEAVE_FILL: {
      // 0xCC is 11001100 and 0x33 is 00110011, read from the left: even rows colour x = 0, 1, 4, 5
      // of each eight pixels and odd rows colour 2, 3, 6, 7.
      std::uint8_t row = (y & 1) ? 0x33 : 0xCC;
      return (row >> (7 - (x & 7))) & 1;
    }
    default: return true;
  }
}

// Pixels the pattern leaves out become colour 0; they do not keep what was there. The pattern is
// tied to screen coordinates, so neighbouring filled areas line up.
std::uint8_t fill_pixel(int x, int y) {
  const auto& g = machine().gfx;
  return pattern_bit(g.fill_pattern, x, y) ? static_cast<std::uint8_t>(g.fill_color & 15) : 0;
}

// Image buffer header: width and height as 16-bit words.
constexpr unsigned kImageHeader = 4;
// Bounds the product of the sides as well, because two sides that each fit a 16-bit word could
// still ask for a huge buffer.
constexpr long long kMaxImagePixels = 4LL * kWidth * kHeight;

}  // namespace

namespace platform {

// Leaves machine().touch() to the caller, as putpixel does after its one pixel.
void plot(int x, int y, int color) {
  if (!on_screen(x, y)) return;
  px()[y * kWidth + x] = static_cast<std::uint8_t>(color & 15);
}

// Walks the longer axis one pixel at a time and computes the other coordinate directly from the
// step number, not from a running error. That lets the loop start at the first step on the screen
// while still hitting the same pixels as the unclipped line.
void draw_line(int x1, int y1, int x2, int y2, int color) {
  machine().touch();
  long long dx = std::llabs(static_cast<long long>(x2) - x1);
  long long dy = std::llabs(static_cast<long long>(y2) - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  bool x_major = dx >= dy;
  long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  long long start = x_major ? x1 : y1;
  int step = x_major ? sx : sy;
  long long limit = x_major ? kWidth - 1 : kHeight - 1;
  // Steps i in [0, major] whose major coordinate start + i*step lies in [0, limit].
  long long lo, hi;
  // With start -10 and step 1, lo is 10, so the ten steps before the screen edge are skipped. The
  // clamps below keep the range within the line; lo > hi draws nothing.
  if (step > 0) { lo = -start; hi = limit - start; } else { lo = start - limit; hi = start; }
  lo = std::max(lo, 0LL);
  hi = std::min(hi, major);
  for (long long i = lo; i <= hi; ++i) {
    long long m = start + i * step;
    // Rounds i * minor / major to the nearest integer, halves going away from the first endpoint:
    // from (0,0) to (4,2), y runs 0, 1, 1, 2, 2. Differences of two ints can need 32 bits each, so
    // the doubled product needs __int128. A single point has major 0 and must not divide.
    long long n = major == 0 ? 0
                             : static_cast<long long>((static_cast<__int128>(2) * i * minor + major) /
                                                      (static_cast<__int128>(2) * major));
    long long x = x_major ? m : x1 + n * sx;
    long long y = x_major ? y1 + n * sy : m;
    if (on_screen(x, y)) px()[y * kWidth + x] = static_cast<std::uint8_t>(color & 15);
  }
}

}  // namespace platform

int registerbgidriver(const void* driver) {
  // The address is compared, not the text, so only the linked array itself is accepted;
  // registerbgifont does the same.
  if (driver != linked_vga_driver) return grInvalidDriver;
  machine().driver_registered = true;
  return VGA;
}

int registerbgifont(const void* font) {
  if (font != linked_triplex_font) return grInvalidFont;
  machine().font_registered = true;
  return TRIPLEX_FONT;
}

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
  auto& m = machine();
  // The font directory is set and the loaded fonts are forgotten even when the mode or the backend
  // is refused below.
  m.font_path = platform::resolve_font_dir(pathtodriver);
  platform::forget_loaded_fonts();
  if (!graphdriver || *graphdriver != VGA || !graphmode || *graphmode != VGAHI) {
    m.last_error = "Invalid graphics mode";
    m.gfx.result = grError;
    return;
  }
  if (!m.backend()) {
    m.last_error = "Graphics hardware not detected";
    m.gfx.result = grNotDetected;
    return;
  }
  std::string error;
  if (!m.backend()->start(error)) {
    m.last_error = error.empty() ? "Graphics hardware not detected" : error;
    m.gfx.result = grNotDetected;
    return;
  }
  // Only a successful start resets the state; active and result must be set after this assignment
  // or it would wipe them.
  m.gfx = platform::GraphicsState{};
  m.gfx.active = true;
  m.gfx.result = grOk;
  m.pixels.fill(0);
  m.touch();
}

// Reading the result clears it, so a second call gives grOk; a caller that needs the code twice
// must keep it.
int graphresult() {
  auto& g = machine().gfx;
  int r = g.result;
  g.result = grOk;
  return r;
}

// The returned text may point into last_error, so it is valid only until that string changes.
const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk: return "No error";
    case grNotDetected:
      return machine().last_error.empty() ? "Graphics hardware not detected"
                                          : machine().last_error.c_str();
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver file";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grFontNotFound: return "Font file not found";
    case grInvalidFont: return "Invalid font file";
    default: return machine().last_error.empty() ? "Graphics error" : machine().last_error.c_str();
  }
}

void closegraph() {
  auto& m = machine();
  // Makes repeated calls harmless: the backend is stopped once for each successful initgraph.
  if (!m.gfx.active) return;
  m.gfx.active = false;
  if (m.backend()) m.backend()->stop();
}

void clearviewport() {
  machine().pixels.fill(0);
  machine().gfx.cp_x = machine().gfx.cp_y = 0;
  machine().touch();
}

void setcolor(int color) { machine().gfx.color = color & 15; }
int getcolor() { return machine().gfx.color; }

void putpixel(int x, int y, int color) {
  platform::plot(x, y, color);
  machine().touch();
}

int getpixel(int x, int y) { return on_screen(x, y) ? px()[y * kWidth + x] : 0; }

void line(int x1, int y1, int x2, int y2) { platform::draw_line(x1, y1, x2, y2, machine().gfx.color); }

void circle(int xc, int yc, int radius) {
  auto& m = machine();
  m.touch();
  if (radius < 0) return;
  int c = m.gfx.color;
  long long r = radius;
  // A circle that cannot touch the screen draws nothing.
  long long nx = std::clamp<long long>(xc, 0, kWidth - 1), ny = std::clamp<long long>(yc, 0, kHeight - 1);
  long long fx = std::max<long long>(std::llabs(xc - 0LL), std::llabs(xc - (kWidth - 1LL)));
  long long fy = std::max<long long>(std::llabs(yc - 0LL), std::llabs(yc - (kHeight - 1LL)));
  using wide = __int128;
  wide ddx = nx - xc, ddy = ny - yc;
  // (nx, ny) is the screen point nearest the centre. If even that lies more than r + 1 away, the
  // whole screen is outside the circle.
  if (ddx * ddx + ddy * ddy > wide(r + 1) * (r + 1)) return;
  // fx and fy reach to the farthest screen corner. If that is closer than r - 1, the whole screen
  // lies inside the ring. The one-pixel margins allow for rounding.
  if (wide(fx) * fx + wide(fy) * fy < wide(r - 1) * (r - 1)) return;
  // Mirrors one point of an octant into all eight, so the loop below only needs to run while x >=
  // y.
  auto put8 = [&](long long x, long long y) {
    long long pts[8][2] = {{xc + x, yc + y}, {xc - x, yc + y}, {xc + x, yc - y}, {xc - x, yc - y},
                           {xc + y, yc + x}, {xc - y, yc + x}, {xc + y, yc - x}, {xc - y, yc - x}};
    for (auto& p : pts)
      if (on_screen(p[0], p[1])) px()[p[1] * kWidth + p[0]] = static_cast<std::uint8_t>(c & 15);
  };
  if (r <= 4096) {
    // Midpoint circle: an 8-connected ring, closed against a 4-connected fill.
    long long x = r, y = 0, err = 1 - r;
    while (x >= y) {
      put8(x, y);
      ++y;
      // A negative err means the midpoint is still inside the circle, so x stays. For r = 3 the
      // points are (3,0), (3,1) and (2,2).
      if (err < 0) {
        err += 2 * y + 1;
      } else {
        --x;
        err += 2 * (y - x) + 1;
      }
    }
    return;
  }
  // Very large circles: only the rows and columns of the screen.
  for (long long sx = 0; sx < kWidth; ++sx) {
    long long d = sx - xc;
    if (d * d > r * r) continue;
    // Half the chord, rounded: r = 5000 and d = 3000 give h = 4000, one pixel above and one below
    // the centre.
    long long h = static_cast<long long>(std::sqrt(static_cast<long double>(r * r - d * d)) + 0.5L);
    for (long long sy : {yc + h, yc - h})
      if (on_screen(sx, sy)) px()[sy * kWidth + sx] = static_cast<std::uint8_t>(c & 15);
  }
  // The column pass leaves gaps where the arc is steep, and this row pass closes them; flat parts
  // need the columns in the same way.
  for (long long sy = 0; sy < kHeight; ++sy) {
    long long d = sy - yc;
    if (d * d > r * r) continue;
    long long w = static_cast<long long>(std::sqrt(static_cast<long double>(r * r - d * d)) + 0.5L);
    for (long long sx : {xc + w, xc - w})
      if (on_screen(sx, sy)) px()[sy * kWidth + sx] = static_cast<std::uint8_t>(c & 15);
  }
}

void setfillstyle(int pattern, int color) {
  auto& g = machine().gfx;
  // Numbers outside 0 to 12 become SOLID_FILL. Those inside are kept, but pattern_bit draws all
  // except EMPTY_FILL and INTERLEAVE_FILL as solid.
  g.fill_pattern = (pattern >= 0 && pattern <= 12) ? pattern : SOLID_FILL;
  g.fill_color = color & 15;
}

// The corners may come in any order and both edges are included. A bar wholly off the screen
// leaves an empty range after clipping.
void bar(int left, int top, int right, int bottom) {
  machine().touch();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int x1 = std::max(left, 0), x2 = std::min(right, kWidth - 1);
  int y1 = std::max(top, 0), y2 = std::min(bottom, kHeight - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) px()[y * kWidth + x] = fill_pixel(x, y);
}

void floodfill(int x, int y, int border) {
  auto& m = machine();
  m.touch();
  if (!on_screen(x, y)) return;
  const std::uint8_t b = static_cast<std::uint8_t>(border & 15);
  std::uint8_t* p = px();
  if (p[y * kWidth + x] == b) return;
  // Scanline fill over 4-connected pixels that are not the border colour;
  // a separate mark keeps patterns that write the border colour from
  // leaking. Marks carry a generation number, so nothing is cleared per call.
  static std::vector<std::uint32_t> mark(kWidth * kHeight, 0);
  static std::uint32_t generation = 0;
  // When the counter wraps to 0, old marks could match new numbers, so they are cleared once; 0
  // stays reserved for "never marked".
  if (++generation == 0) {
    std::fill(mark.begin(), mark.end(), 0);
    generation = 1;
  }
  const std::uint32_t g = generation;
  struct Span { int row, left, right; };
  // The scratch vectors are static so that their capacity is reused; each call must empty them
  // first.
  static std::vector<int> stack;
  static std::vector<Span> spans;
  stack.clear();
  spans.clear();
  stack.push_back(y * kWidth + x);
  auto open = [&](int i) { return mark[i] != g && p[i] != b; };
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    // A pixel can be queued from more than one span, and an earlier pop may already have marked
    // it.
    if (!open(i)) continue;
    int row = i / kWidth, col = i % kWidth;
    int l = col, r = col;
    const int base = row * kWidth;
    while (l > 0 && open(base + l - 1)) --l;
    while (r < kWidth - 1 && open(base + r + 1)) ++r;
    for (int c = l; c <= r; ++c) mark[base + c] = g;
    spans.push_back({row, l, r});
    for (int dr : {-1, 1}) {
      int nr = row + dr;
      if (nr < 0 || nr >= kHeight) continue;
      bool run = false;
      for (int c = l; c <= r; ++c) {
        int j = nr * kWidth + c;
        if (open(j)) {
          // One seed per run of open pixels is enough, since popping it widens to the whole run.
          if (!run) stack.push_back(j);
          run = true;
        } else {
          run = false;
        }
      }
    }
  }
  // Painting waits until the search ends, because open() still reads the old colours to find the
  // border.
  for (const Span& sp : spans)
    for (int c = sp.left; c <= sp.right; ++c) p[sp.row * kWidth + c] = fill_pixel(c, sp.row);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  long long w = std::llabs(static_cast<long long>(right) - left) + 1;
  long long h = std::llabs(static_cast<long long>(bottom) - top) + 1;
  // The sides are checked first, so the product is only formed from values that fit 16 bits. 0
  // means refused, which getimage and image_alloc both honour.
  if (w > 0xFFFF || h > 0xFFFF || w * h > kMaxImagePixels) return 0;
  return static_cast<unsigned>(kImageHeader + w * h);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!bitmap) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (imagesize(left, top, right, bottom) == 0) return;
  // The imagesize check above has bounded both sides, so this int arithmetic cannot overflow. A
  // width of 300 is stored as bytes 44 and 1.
  int w = right - left + 1, h = bottom - top + 1;
  auto* out = static_cast<std::uint8_t*>(bitmap);
  out[0] = static_cast<std::uint8_t>(w & 0xFF);
  out[1] = static_cast<std::uint8_t>(w >> 8);
  out[2] = static_cast<std::uint8_t>(h & 0xFF);
  out[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* d = out + kImageHeader;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) *d++ = static_cast<std::uint8_t>(getpixel(left + c, top + r));
}

void putimage(int left, int top, const void* bitmap, int op) {
  if (!bitmap) return;
  machine().touch();
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  // The size comes from the header alone, so `bitmap` must hold kImageHeader + w * h bytes, as
  // getimage writes them.
  int w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  const std::uint8_t* s = in + kImageHeader;
  std::uint8_t* p = px();
  for (int r = 0; r < h; ++r) {
    long long y = static_cast<long long>(top) + r;
    for (int c = 0; c < w; ++c) {
      std::uint8_t v = s[r * w + c] & 15;
      long long x = static_cast<long long>(left) + c;
      if (!on_screen(x, y)) continue;
      std::uint8_t& d = p[y * kWidth + x];
      switch (op) {
        // Drawing the same image twice restores the background: 12 ^ 5 is 9, and 9 ^ 5 is 12
        // again.
        case XOR_PUT: d = (d ^ v) & 15; break;
        case OR_PUT: d = (d | v) & 15; break;
        case AND_PUT: d = d & v; break;
        case NOT_PUT: d = (~v) & 15; break;
        default: d = v; break;
      }
    }
  }
}

void* image_alloc(unsigned size) {
  if (size == 0 || machine().fail_image_alloc) return nullptr;
  return std::malloc(size);
}

void image_free(void* block) { std::free(block); }

void bios_set_dac_block(int first, int count, const unsigned char* rgb) {
  if (!rgb) return;
  auto& dac = machine().dac;
  for (int i = 0; i < count; ++i) {
    int reg = first + i;
    // A skipped register still uses up its triple: with first = -1, register 0 takes the second
    // one. Components are cut to six bits.
    if (reg < 0 || reg >= 64) continue;  // this machine's DAC has 64 registers
    for (int k = 0; k < 3; ++k) dac[reg * 3 + k] = rgb[i * 3 + k] & 63;
  }
  machine().touch();
}

}  // namespace qv
