// mkicon OUTDIR SIZE...: the program's icon, a peg of the colour column as
// the four-hole board draws it (played headless), written as OUTDIR/SIZE.png
// for each size, the area around the peg transparent. A size written mSIZE
// gives OUTDIR/maskable-SIZE.png: the peg at 60 % of a black square, inside
// the circle a launcher's mask always keeps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state/palette.h"
#include "board/board.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/kit/rgb.h"
#include "platform/pictures/png.h"
#include "platform/services/graphics.h"

namespace {

constexpr int kPeg = 2;                 // the red peg
constexpr int kCx = 28, kCy = 117 + 41 * kPeg;
constexpr int kHalf = 19;               // radius 18 and its outline
constexpr int kSide = 2 * kHalf + 1;

std::vector<std::uint32_t> peg;         // kSide x kSide, 0xAARRGGBB

int draw_board() {
  int driver = qv::VGA, mode = qv::VGAHI;
  qv::registerbgidriver(qv::linked_vga_driver);
  qv::registerbgifont(qv::linked_triplex_font);
  qv::initgraph(&driver, &mode, "");
  if (qv::graphresult() != qv::grOk) return 1;
  qv::fill_palette();
  qv::VGASetAllPalette(qv::pal);
  qv::lauta();
  qv::platform::Frame frame = qv::platform::current_frame();
  frame.pointer_visible = false;
  std::vector<std::uint32_t> rgb(qv::platform::kWidth * qv::platform::kHeight);
  qv::platform::render_rgb(frame, rgb.data());
  peg.assign(kSide * kSide, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      int sx = kCx - kHalf + x, sy = kCy - kHalf + y;
      // The column is drawn on the cleared (colour 0) screen.
      if (qv::getpixel(sx, sy) != 0)
        peg[y * kSide + x] = 0xFF000000u | rgb[sy * qv::platform::kWidth + sx];
    }
  qv::closegraph();
  return 0;
}

// Area-weighted resampling of the peg to n x n, colours weighted by alpha.
std::vector<std::uint32_t> resample(int n) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n) * n);
  const double k = static_cast<double>(kSide) / n;
  for (int ty = 0; ty < n; ++ty)
    for (int tx = 0; tx < n; ++tx) {
      double x0 = tx * k, x1 = (tx + 1) * k, y0 = ty * k, y1 = (ty + 1) * k;
      double sum[4] = {0, 0, 0, 0};
      for (int sy = static_cast<int>(y0); sy < kSide && sy < y1; ++sy) {
        double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < kSide && sx < x1; ++sx) {
          double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          std::uint32_t p = peg[sy * kSide + sx];
          double a = (p >> 24) / 255.0 * w;
          sum[0] += a;
          sum[1] += ((p >> 16) & 255) * a;
          sum[2] += ((p >> 8) & 255) * a;
          sum[3] += (p & 255) * a;
        }
      }
      double area = k * k;
      if (sum[0] <= 0) continue;
      auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
      out[ty * n + tx] = c(255 * sum[0] / area) << 24 | c(sum[1] / sum[0]) << 16 |
                         c(sum[2] / sum[0]) << 8 | c(sum[3] / sum[0]);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
    return 2;
  }
  qv::platform::HeadlessBackend backend;
  if (qv::platform::run_headless(backend, draw_board) != 0 || peg.empty()) {
    std::fprintf(stderr, "%s: the board could not be drawn\n", argv[0]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    bool maskable = argv[i][0] == 'm';
    int n = std::atoi(argv[i] + (maskable ? 1 : 0));
    if (n < 1 || n > 1024) {
      std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
      return 2;
    }
    std::vector<std::uint32_t> icon;
    if (maskable) {
      int inner = n * 3 / 5, at = (n - inner) / 2;
      std::vector<std::uint32_t> small = resample(inner);
      icon.assign(static_cast<std::size_t>(n) * n, 0xFF000000u);
      for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x) {
          // Over black: the colour scaled by its coverage.
          std::uint32_t p = small[y * inner + x];
          double a = (p >> 24) / 255.0;
          auto c = [a](std::uint32_t v) { return static_cast<std::uint32_t>(std::lround(v * a)); };
          icon[(at + y) * n + at + x] =
              0xFF000000u | c((p >> 16) & 255) << 16 | c((p >> 8) & 255) << 8 | c(p & 255);
        }
    } else {
      icon = resample(n);
    }
    std::string path = std::string(argv[1]) + "/" + (maskable ? "maskable-" : "") + std::to_string(n) + ".png";
    std::string error;
    if (!qv::platform::write_png_rgba(path, icon.data(), n, n, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
