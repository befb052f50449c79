#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "platform/backends/kit/presenter.h"
#include "platform/backends/kit/rgb.h"

namespace qv::platform {
namespace {

// A frame with its own storage.
struct Picture {
  Pixels pixels{};
  std::array<std::uint8_t, 64 * 3> dac{};
  bool pointer = false;
  int x = 0, y = 0;
  Frame frame() const { return Frame{&pixels, dac.data(), pointer, x, y}; }
};

Picture random_picture(std::mt19937& rng) {
  Picture p;
  for (auto& v : p.pixels) v = static_cast<std::uint8_t>(rng() & 15);
  for (auto& v : p.dac) v = static_cast<std::uint8_t>(rng() & 63);
  return p;
}

// A buffer of `bpp`-byte pixels, `w` x `h`, with a few bytes of padding a
// row, its values read back as numbers.
struct Buffer {
  int w, h, bpp, pitch;
  std::vector<std::uint8_t> bytes;
  Buffer(int w_, int h_, int bpp_) : w(w_), h(h_), bpp(bpp_), pitch(w_ * bpp_ + 12),
                                     bytes(static_cast<std::size_t>(pitch) * h_, 0xAB) {}
  PixelBuffer view() { return {bytes.data(), w, h, pitch, bpp}; }
  std::uint32_t at(int x, int y) const {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * bpp, bpp);
    return v;
  }
};

// Buffer values that keep as much of the colour as `bpp` bytes hold.
std::uint32_t value_of(std::uint32_t rgb, int bpp) {
  switch (bpp) {
    case 1: return (rgb >> 16) ^ (rgb >> 8) ^ rgb ^ 0x5A;
    case 2: return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
    case 3: return rgb;
    default: return rgb | 0xFF000000u;
  }
}

// Converts the presenter's whole frame into a buffer fitted to the picture
// at `scale`, as a window of that size shows it.
Buffer convert_all(Presenter& p, int scale, int bpp) {
  Buffer b(kWidth * scale, kHeight * scale, bpp);
  p.map_colours([bpp](std::uint32_t rgb) { return value_of(rgb, bpp) & (bpp == 4 ? ~0u : (1u << (8 * bpp)) - 1); });
  const Viewport v = fit_viewport(b.w, b.h);
  p.convert(Presenter::visible_part(b.view(), v), v, b.view());
  return b;
}

// The model: render_rgb, each screen pixel a scale x scale block.
void expect_shows(const Buffer& b, const Picture& pic, int scale) {
  std::vector<std::uint32_t> rgb(kWidth * kHeight);
  render_rgb(pic.frame(), rgb.data());
  const std::uint32_t mask = b.bpp == 4 ? ~0u : (1u << (8 * b.bpp)) - 1;
  int bad = 0;
  for (int y = 0; y < b.h && bad < 5; ++y)
    for (int x = 0; x < b.w && bad < 5; ++x) {
      const std::uint32_t want = value_of(rgb[(y / scale) * kWidth + x / scale], b.bpp) & mask;
      if (b.at(x, y) != want) {
        ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << b.at(x, y) << " instead of " << want;
        ++bad;
      }
    }
}

// A presenter that has taken `pic` as its first frame: all of it to draw.
Presenter presenting(const Picture& pic) {
  Presenter p;
  Span spans[Presenter::kMostSpans];
  EXPECT_EQ(p.take(pic.frame(), spans), -1);
  return p;
}

TEST(Presenter, ConvertsAsRenderRgbAtEveryScaleAndPixelSize) {
  std::mt19937 rng(7);
  // The arrow inside, and cut at each edge.
  const Point arrows[] = {{300, 200}, {0, 0}, {kWidth - 5, 100}, {200, kHeight - 7}, {-4, -6}};
  for (int scale = 1; scale <= 4; ++scale)
    for (int bpp : {4, 3, 2, 1}) {
      // The cut arrows at scale 1, where each cell is one pixel.
      for (const Point& a : std::span(arrows, scale == 1 ? std::size(arrows) : 2)) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale << ", " << bpp << " bytes, arrow at " << a.x << ","
                                          << a.y);
        Picture pic = random_picture(rng);
        pic.pointer = true;
        pic.x = a.x;
        pic.y = a.y;
        Presenter p = presenting(pic);
        expect_shows(convert_all(p, scale, bpp), pic, scale);
      }
      if (HasFailure()) return;
    }
}

TEST(Presenter, ConvertsIntoThePlaceOfAViewportAndLeavesTheRestAlone) {
  std::mt19937 rng(3);
  Picture pic = random_picture(rng);
  Presenter p = presenting(pic);
  p.map_colours([](std::uint32_t rgb) { return rgb; });
  // Scale 2 centred in 1400 x 1000, and a window smaller than the picture.
  for (auto [w, h] : {std::pair{1400, 1000}, std::pair{600, 300}}) {
    Buffer b(w, h, 4);
    const Viewport v = fit_viewport(w, h);
    const Span part = Presenter::visible_part(b.view(), v);
    EXPECT_EQ(part.x1, std::min(kWidth, (w - v.x) / v.scale));
    EXPECT_EQ(part.y1, std::min(kHeight, (h - v.y) / v.scale));
    p.convert(part, v, b.view());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = (x - v.x) / v.scale, sy = (y - v.y) / v.scale;
        const bool inside = x >= v.x && y >= v.y && sx < part.x1 && sy < part.y1;
        const std::uint32_t want = inside ? shown_rgb(pic.dac.data(), pic.pixels[sy * kWidth + sx]) : 0xABABABABu;
        ASSERT_EQ(b.at(x, y), want) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

// Every pixel where two frames differ, and the arrow's cells where it moved,
// lie in one of the spans.
bool covered(const Span* spans, int n, int x, int y) {
  for (int i = 0; i < n; ++i)
    if (x >= spans[i].x0 && x < spans[i].x1 && y >= spans[i].y0 && y < spans[i].y1) return true;
  return false;
}

TEST(Presenter, ReportsWhatChanged) {
  std::mt19937 rng(11);
  const Picture base = random_picture(rng);
  struct Case {
    const char* what;
    void (*change)(Picture&);
    int want;  // spans expected, or -2 for "any, covering every change"
  };
  const Case cases[] = {
      {"nothing", [](Picture&) {}, 0},
      {"one pixel", [](Picture& p) { p.pixels[123 * kWidth + 45] ^= 1; }, 1},
      {"first and last pixel", [](Picture& p) { p.pixels[0] ^= 1; p.pixels[kWidth * kHeight - 1] ^= 1; }, 2},
      {"rows a few apart share a band", [](Picture& p) { p.pixels[10 * kWidth + 5] ^= 1; p.pixels[16 * kWidth + 600] ^= 1; }, 1},
      {"the arrow appears", [](Picture& p) { p.pointer = true; p.x = 100; p.y = 50; }, 1},
      {"scattered changes, more than it reports", [](Picture& p) {
         for (int y = 0; y < kHeight; y += 20) p.pixels[y * kWidth + (y * 7) % kWidth] ^= 1;
       }, 1},
      {"random pixels", [](Picture& p) {
         std::mt19937 r(5);
         for (int i = 0; i < 40; ++i) p.pixels[r() % (kWidth * kHeight)] ^= 3;
       }, -2},
      {"the DAC", [](Picture& p) { p.dac[5] ^= 1; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Presenter p = presenting(base);
    Span spans[Presenter::kMostSpans];
    Picture next = base;
    c.change(next);
    const int n = p.take(next.frame(), spans);
    if (c.want != -2) {
      EXPECT_EQ(n, c.want);
    }
    if (n < 0) continue;
    EXPECT_LE(n, Presenter::kMostSpans);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (base.pixels[y * kWidth + x] != next.pixels[y * kWidth + x]) {
          ASSERT_TRUE(covered(spans, n, x, y)) << x << "," << y;
        }
  }
}

TEST(Presenter, SpansRedrawnOverTheLastPictureGiveTheNewOne) {
  // What the window does: the whole first frame, then only what changed;
  // the buffer must then show each frame in full, the arrow moving over a
  // changing picture, appearing, going, and cut at the edges.
  std::mt19937 rng(13);
  Picture pic = random_picture(rng);
  Presenter p = presenting(pic);
  Span spans[Presenter::kMostSpans];
  for (int scale : {1, 3}) {
    Buffer b = convert_all(p, scale, 4);
    const Viewport v = fit_viewport(b.w, b.h);
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", step " << step);
      pic.pointer = step % 5 != 4;
      pic.x = static_cast<int>(rng() % (kWidth + 20)) - 10;
      pic.y = static_cast<int>(rng() % (kHeight + 20)) - 10;
      for (int i = 0; i < 1 + step * 3; ++i) pic.pixels[rng() % (kWidth * kHeight)] ^= static_cast<std::uint8_t>(1 + (rng() & 7));
      const int n = p.take(pic.frame(), spans);
      ASSERT_GE(n, 0);
      for (int i = 0; i < n; ++i) p.convert(spans[i], v, b.view());
      expect_shows(b, pic, scale);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qv::platform
