/*
 * Draws into a one-byte-per-pixel screen image held by the shared machine() object, which also
 * keeps the drawing colour, fill style, current position and error state. initgraph starts the
 * display backend and resets that state, and graphresult then reports how it went. Lines, circles,
 * bars, fills and image copies clip to the screen and write colour numbers 0..15 straight into the
 * image. Drawing calls also call machine().touch(), while the low-level plot leaves that to its
 * caller. Bars and flood fills share one span writer, so their patterns line up with the screen
 * and with fill_colour_at.
 */
#include "platform/services/graphics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/hosts/paths.h"
#include "platform/machine/machine.h"
#include "platform/services/draw.h"
#include "platform/services/fonts.h"

namespace qv {

using platform::kHeight;
using platform::kWidth;
using platform::machine;

// Registration compares the address of these arrays, not their text, so callers must pass the
// arrays themselves.
const unsigned char linked_vga_driver[] = "VGA 640x480x16";
const unsigned char linked_triplex_font[] = "TRIPLEX";

namespace {

std::uint8_t* px() { return machine().pixels.data(); }

// Takes long long so that coordinates widened by the callers are tested before any narrowing to
// int.
bool on_screen(long long x, long long y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }

// Writes pixels [x1, x2] of screen row y of `row` in the fill style: the
// fill colour where the pattern is set, colour 0 elsewhere.
void fill_span(std::uint8_t* row, int x1, int x2, int y, int pattern, int colour) {
  const auto c = static_cast<std::uint8_t>(colour & 15);
  // Both ends are included, and callers must pass x1 <= x2, since a negative length would become a
  // huge std::size_t.
  const auto n = static_cast<std::size_t>(x2 - x1 + 1);
  switch (pattern) {
    case EMPTY_FILL:
      std::memset(row + x1, 0, n);
      return;
    case INTERLEAVE_FILL: {
      // The top bit belongs to x & 7 == 0. Even rows (0xCC) colour columns 0, 1, 4 and 5 of each
      // eight, odd rows (0x33) columns 2, 3, 6 and 7. Indexing by x & 7 rather than by the
      // distance from x1 makes neighbouring spans join without a seam.
      const std::uint8_t bits = (y & 1) ? 0x33 : 0xCC;
      std::uint8_t cell[8];
      for (int k = 0; k < 8; ++k) cell[k] = ((bits >> (7 - k)) & 1) ? c : 0;
      for (int x = x1; x <= x2; ++x) row[x] = cell[x & 7];
      return;
    }
    // Pattern numbers without a case of their own are drawn solid.
    default:
      std::memset(row + x1, c, n);
      return;
  }
}

// Image buffer header: width and height as 16-bit words.
constexpr unsigned kImageHeader = 4;
// Four screens' worth, 1,228,800 pixels, which also keeps imagesize far inside the range of
// unsigned.
constexpr long long kMaxImagePixels = 4LL * kWidth * kHeight;

}  // namespace

namespace platform {

void plot(int x, int y, int color) {
  if (!on_screen(x, y)) return;
  px()[y * kWidth + x] = static_cast<std::uint8_t>(color & 15);
}

// Walks the longer axis one pixel at a time and works out the other coordinate directly from the
// step number. Because nothing accumulates, steps off the screen can be skipped without shifting
// the pixels that remain. From (0,0) to (4,2) the minor offsets are 0, 1, 1, 2, 2: halves round
// away from the start.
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
  // Solves 0 <= start + i * step <= limit for i. A rightward line starting at x = -5 begins at
  // step 5; when lo ends up above hi, nothing is drawn.
  if (step > 0) { lo = -start; hi = limit - start; } else { lo = start - limit; hi = start; }
  lo = std::max(lo, 0LL);
  hi = std::min(hi, major);
  for (long long i = lo; i <= hi; ++i) {
    long long m = start + i * step;
    // A single point has major == 0 and must not reach the division. The 128-bit product is needed
    // because i and minor can each come near 2^32.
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
  if (driver != linked_vga_driver) return grInvalidDriver;
  machine().driver_registered = true;
  return VGA;
}

int registerbgifont(const void* font) {
  if (font != linked_triplex_font) return grInvalidFont;
  machine().font_registered = true;
  return TRIPLEX_FONT;
}

// The font directory is replaced and the loaded bold font dropped even when the start then fails,
// so pointers from bold_font_data do not survive this call. The graphics state is reset only after
// the backend has started; a failure changes just the result and the message.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) {
  auto& m = machine();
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
  m.gfx = platform::GraphicsState{};
  m.gfx.active = true;
  m.gfx.result = grOk;
  m.pixels.fill(0);
  m.touch();
}

// Reading the result clears it, so a second call in a row returns grOk. Callers must keep the
// value if they need it again.
int graphresult() {
  auto& g = machine().gfx;
  int r = g.result;
  g.result = grOk;
  return r;
}

// Where the text comes from last_error, the pointer is good only until that string next changes.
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
  // Makes a repeated call do nothing, so the backend is stopped once per successful start.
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

// Pixels off the screen read as colour 0, which getimage relies on for areas that stick out.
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
  // Distances to the farthest screen edges. With the nearest screen point (nx, ny) they bound how
  // far any screen pixel lies from the centre.
  long long fx = std::max<long long>(std::llabs(xc - 0LL), std::llabs(xc - (kWidth - 1LL)));
  long long fy = std::max<long long>(std::llabs(yc - 0LL), std::llabs(yc - (kHeight - 1LL)));
  using wide = __int128;
  wide ddx = nx - xc, ddy = ny - yc;
  // Skips a circle wholly beside the screen, then one so large that the whole screen lies inside
  // it. The one-pixel margin keeps rings that only just touch after rounding.
  if (ddx * ddx + ddy * ddy > wide(r + 1) * (r + 1)) return;
  if (wide(fx) * fx + wide(fy) * fy < wide(r - 1) * (r - 1)) return;
  auto put8 = [&](long long x, long long y) {
    long long pts[8][2] = {{xc + x, yc + y}, {xc - x, yc + y}, {xc + x, yc - y}, {xc - x, yc - y},
                           {xc + y, yc + x}, {xc - y, yc + x}, {xc + y, yc - x}, {xc - y, yc - x}};
    for (auto& p : pts)
      if (on_screen(p[0], p[1])) px()[p[1] * kWidth + p[0]] = static_cast<std::uint8_t>(c & 15);
  };
  if (r <= 4096) {
    // Midpoint circle: an 8-connected ring, closed against a 4-connected fill.
    long long x = r, y = 0, err = 1 - r;
    // Walks one eighth of the ring, and put8 mirrors it. For radius 3 the points are (3,0), (3,1)
    // and (2,2), after which y passes x and the loop ends.
    while (x >= y) {
      put8(x, y);
      ++y;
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
    long long h = static_cast<long long>(std::sqrt(static_cast<long double>(r * r - d * d)) + 0.5L);
    for (long long sy : {yc + h, yc - h})
      if (on_screen(sx, sy)) px()[sy * kWidth + sx] = static_cast<std::uint8_t>(c & 15);
  }
  // The column pass leaves gaps where the ring runs steeply, and this row pass closes them. Pixels
  // hit by both just get the same colour twice.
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
  g.fill_pattern = (pattern >= 0 && pattern <= 12) ? pattern : SOLID_FILL;
  g.fill_color = color & 15;
}

// The pattern repeats every eight columns, so one eight-pixel cell answers for any x.
// INTERLEAVE_FILL in colour 5 gives 0 at (10, 0) and 5 at (10, 1).
int fill_colour_at(int pattern, int color, int x, int y) {
  std::uint8_t cell[8];
  fill_span(cell, 0, 7, y, pattern, color);
  return cell[x & 7];
}

void bar(int left, int top, int right, int bottom) {
  auto& m = machine();
  m.touch();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int x1 = std::max(left, 0), x2 = std::min(right, kWidth - 1);
  int y1 = std::max(top, 0), y2 = std::min(bottom, kHeight - 1);
  // Keeps an empty range away from fill_span; an empty range of rows simply ends the loop below.
  if (x1 > x2) return;
  std::uint8_t* p = m.pixels.data();
  const int pattern = m.gfx.fill_pattern, colour = m.gfx.fill_color;
  for (int y = y1; y <= y2; ++y) fill_span(p + y * kWidth, x1, x2, y, pattern, colour);
}

namespace {

// The flood fill's view of the screen: per row a bit set of the pixels the
// fill may not enter (the border colour, and those already taken), 64
// pixels to a word, each row worked out when the fill first reaches it.
class FillMask {
 public:
  static constexpr int kWords = kWidth / 64;
  static_assert(kWidth % 64 == 0);

  // Starts a fill of `pixels` up to the colour `border`.
  void reset(const std::uint8_t* pixels, std::uint8_t border) {
    // Only the pointer is kept and rows are read later, so the pixels must stay unchanged until
    // the last row has been asked for.
    pixels_ = pixels;
    border_ = border;
    ready_.fill(false);
  }

  std::uint64_t* row(int y) {
    std::uint64_t* r = bits_[y].data();
    if (!ready_[y]) {
      ready_[y] = true;
      const std::uint8_t* p = pixels_ + y * kWidth;
      const std::uint64_t spread = 0x0101010101010101ULL * border_;
      for (int w = 0; w < kWords; ++w) {
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k) {
          std::uint64_t v;
          std::memcpy(&v, p + w * 64 + k * 8, 8);
          // High bit of each byte set where the byte equals the border.
          v ^= spread;
          // Adding 0x7F to the low seven bits carries into the top bit unless they are all zero,
          // and never into the next byte. A matching byte gives 0x7F (top bit clear), a byte of
          // 0x01 gives 0x80.
          const std::uint64_t nonzero = ((v & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | v;
          std::uint64_t zero = ~nonzero & 0x8080808080808080ULL;
          // Gather the eight high bits, first byte lowest (little-endian loads).
          if constexpr (std::endian::native == std::endian::little) {
            // The multiplication moves the flag of byte k to bit 56 + k without collisions.
            // Matches in the first and third bytes give binary 101.
            zero = ((zero >> 7) * 0x0102040810204080ULL) >> 56;
          } else {
            std::uint64_t g = 0;
            for (int b = 0; b < 8; ++b) g |= ((zero >> (8 * b + 7)) & 1) << (7 - b);
            zero = g;
          }
          word |= zero << (8 * k);
        }
        r[w] = word;
      }
    }
    return r;
  }

  static bool test(const std::uint64_t* r, int x) { return (r[x >> 6] >> (x & 63)) & 1; }

  // First x >= from with the bit set (`set`) or clear; kWidth if none.
  static int next(const std::uint64_t* r, int from, bool set) {
    int w = from >> 6;
    // A start at kWidth is allowed: floodfill passes it when a run reaches the right edge.
    if (w >= kWords) return kWidth;
    std::uint64_t v = (set ? r[w] : ~r[w]) & (~0ULL << (from & 63));
    while (v == 0) {
      if (++w >= kWords) return kWidth;
      v = set ? r[w] : ~r[w];
    }
    return (w << 6) + std::countr_zero(v);
  }

  // Last x <= from with the bit set; -1 if none.
  static int previous_set(const std::uint64_t* r, int from) {
    int w = from >> 6;
    // Keeps bits 0 up to the start column; from = 70 keeps bits 0..6 of word 1.
    std::uint64_t v = r[w] & (~0ULL >> (63 - (from & 63)));
    while (v == 0) {
      if (--w < 0) return -1;
      v = r[w];
    }
    return (w << 6) + 63 - std::countl_zero(v);
  }

  static void take(std::uint64_t* r, int l, int rgt) {
    for (int w = l >> 6; w <= rgt >> 6; ++w) {
      // Clips the span to each word. Columns 60..70 set bits 60..63 of word 0 and bits 0..6 of
      // word 1.
      const int a = std::max(l, w << 6) & 63, b = std::min(rgt, (w << 6) + 63) & 63;
      r[w] |= (~0ULL >> (63 - b)) & (~0ULL << a);
    }
  }

 private:
  const std::uint8_t* pixels_ = nullptr;
  std::uint64_t border_ = 0;
  std::array<std::array<std::uint64_t, kWords>, kHeight> bits_{};
  std::array<bool, kHeight> ready_{};
};

}  // namespace

void floodfill(int x, int y, int border) {
  auto& m = machine();
  m.touch();
  if (!on_screen(x, y)) return;
  const std::uint8_t b = static_cast<std::uint8_t>(border & 15);
  std::uint8_t* p = m.pixels.data();
  if (p[y * kWidth + x] == b) return;
  // Scanline fill over the 4-connected pixels that are not the border
  // colour. The spans are written only at the end, so a pattern that
  // writes the border colour cannot change the region.
  static FillMask mask;
  mask.reset(p, b);
  struct Span { int row, left, right; };
  // Static so that the storage is reused between fills, hence the clearing before each one.
  static std::vector<std::pair<int, int>> stack;
  static std::vector<Span> spans;
  stack.clear();
  spans.clear();
  stack.emplace_back(y, x);
  while (!stack.empty()) {
    auto [row, col] = stack.back();
    stack.pop_back();
    std::uint64_t* r = mask.row(row);
    // Several spans can push a seed for the same run, and the first one popped takes it all.
    if (FillMask::test(r, col)) continue;
    const int l = FillMask::previous_set(r, col) + 1;
    const int rgt = FillMask::next(r, col, true) - 1;
    FillMask::take(r, l, rgt);
    spans.push_back({row, l, rgt});
    for (int nr : {row - 1, row + 1}) {
      if (nr < 0 || nr >= kHeight) continue;
      const std::uint64_t* n = mask.row(nr);
      // Pushes one seed for each open run touching l..rgt in the neighbouring row. A run may reach
      // beyond these columns; its full width is found when the seed is popped.
      for (int c = FillMask::next(n, l, false); c <= rgt; c = FillMask::next(n, c, false)) {
        stack.emplace_back(nr, c);
        c = FillMask::next(n, c, true);
      }
    }
  }
  const int pattern = m.gfx.fill_pattern, colour = m.gfx.fill_color;
  for (const Span& sp : spans) fill_span(p + sp.row * kWidth, sp.left, sp.right, sp.row, pattern, colour);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  long long w = std::llabs(static_cast<long long>(right) - left) + 1;
  long long h = std::llabs(static_cast<long long>(bottom) - top) + 1;
  // The sides are checked before they are multiplied, so the product cannot overflow. A 10 x 5
  // area needs 4 + 50 = 54 bytes.
  if (w > 0xFFFF || h > 0xFFFF || w * h > kMaxImagePixels) return 0;
  return static_cast<unsigned>(kImageHeader + w * h);
}

// The buffer must hold imagesize bytes for the same corners. Where that is 0, nothing is written,
// not even the header.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!bitmap) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (imagesize(left, top, right, bottom) == 0) return;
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
  int w = in[0] | (in[1] << 8), h = in[2] | (in[3] << 8);
  const std::uint8_t* s = in + kImageHeader;
  std::uint8_t* p = px();
  for (int r = 0; r < h; ++r) {
    long long y = static_cast<long long>(top) + r;
    for (int c = 0; c < w; ++c) {
      // The source is indexed by the image's own row and column, so clipping at an edge does not
      // shift the rest.
      std::uint8_t v = s[r * w + c] & 15;
      long long x = static_cast<long long>(left) + c;
      if (!on_screen(x, y)) continue;
      std::uint8_t& d = p[y * kWidth + x];
      switch (op) {
        // Putting the same image twice at one place with XOR_PUT restores what was there.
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
  // A size of 0, which imagesize returns for a refused area, ends as nullptr here.
  if (size == 0 || machine().fail_image_alloc) return nullptr;
  return std::malloc(size);
}

void image_free(void* block) { std::free(block); }

void bios_set_dac_block(int first, int count, const unsigned char* rgb) {
  if (!rgb) return;
  auto& dac = machine().dac;
  for (int i = 0; i < count; ++i) {
    int reg = first + i;
    // A skipped register still uses up its three bytes: first = 62 with count = 4 loads registers
    // 62 and 63 from the first two triples.
    if (reg < 0 || reg >= 64) continue;  // this machine's DAC has 64 registers
    for (int k = 0; k < 3; ++k) dac[reg * 3 + k] = rgb[i * 3 + k] & 63;
  }
  machine().touch();
}

}  // namespace qv
