// Drawing operations with arbitrary arguments: nothing may write outside the
// surface or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/backends/headless/headless.h"
#include "platform/machine/machine.h"
#include "platform/services/graphics.h"

namespace {

// Takes the input apart from the front; p and n move together, and input that runs out gives fixed
// values instead of a read past the end.
struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  int next() {
    if (n < 4) {
      // Dropping a tail of one to three bytes makes the next op() return 0xFF, which ends the run.
      n = 0;
      return 0;
    }
    std::int32_t v;
    std::memcpy(&v, p, 4);
    p += 4;
    n -= 4;
    // Mostly values near the screen, sometimes anything at all.
    if ((v & 3) != 0) return (v >> 2) % 1400 - 380;
    // Multiples of four pass unchanged, extremes included; the rest land in -1779..1019, so 401
    // gives 100 - 380 = -280.
    return v;
  }
  std::uint8_t op() {
    if (n == 0) return 0xFF;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  fuzz::ensure_screen("");
  Reader r{data, size};
  // Kept across steps, so that a later putimage can draw what an earlier getimage took.
  std::vector<std::uint8_t> image;
  for (int steps = 0; steps < 64; ++steps) {
    std::uint8_t op = r.op();
    if (op == 0xFF) break;
    switch (op % 12) {
      case 0: setcolor(r.next()); break;
      case 1: line(r.next(), r.next(), r.next(), r.next()); break;
      case 2: circle(r.next(), r.next(), r.next() % 5000); break;
      case 3: setfillstyle(r.next(), r.next()); break;
      case 4: bar(r.next(), r.next(), r.next(), r.next()); break;
      case 5: floodfill(r.next(), r.next(), r.next()); break;
      case 6: {
        int a = r.next(), b = r.next(), c = r.next(), d = r.next();
        unsigned bytes = imagesize(a, b, c, d);
        // Leaving here keeps the previous image and allocates nothing for an empty or over 4 MiB
        // size.
        if (bytes == 0 || bytes > (1u << 22)) break;
        image.assign(bytes, 0);
        getimage(a, b, c, d, image.data());
        break;
      }
      case 7:
        if (!image.empty()) putimage(r.next(), r.next(), image.data(), r.next() & 7);
        break;
      case 8: settextstyle(r.next() & 15, 0, r.next() % 12); break;
      case 9: settextjustify(r.next() % 4, r.next() % 4); break;
      case 10: {
        char text[24];
        // At most 22 characters, so the terminator fits; the | 1 below keeps zero bytes out of the
        // text.
        int len = static_cast<int>(r.op() % 23);
        for (int i = 0; i < len; ++i) text[i] = static_cast<char>(r.op() | 1);
        text[len] = 0;
        outtextxy(r.next(), r.next(), text);
        (void)textwidth(text);
        break;
      }
      case 11: putpixel(r.next(), r.next(), r.next()); break;
    }
  }
  return 0;
}
