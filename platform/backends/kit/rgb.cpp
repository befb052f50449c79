/*
 * Turns colour indices into RGB by way of a fixed table of DAC entries, and holds the arrow's
 * picture. render_rgb() looks up the sixteen colours once per frame, then draws the arrow over the
 * finished pixels.
 */
#include "platform/backends/kit/rgb.h"

namespace qv::platform {

namespace {

constexpr int kBinding[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

const char* const kArrow[kArrowH] = {
    "#           ",
    "##          ",
    "#.#         ",
    "#..#        ",
    "#...#       ",
    "#....#      ",
    "#.....#     ",
    "#......#    ",
    "#.......#   ",
    "#........#  ",
    "#.........# ",
    "#......#####",
    "#...#..#    ",
    "#..# #..#   ",
    "#.#  #..#   ",
    "##    #..#  ",
    "#     #..#  ",
    "       #..# ",
    "        ##  ",
};

// Each DAC entry is three bytes, so index 6, bound to entry 20, reads bytes 60 to 62.
std::uint32_t shown_rgb(const std::uint8_t* dac, int index) {
  const std::uint8_t* c = dac + 3 * kBinding[index & 15];
  // Adding 31 before dividing rounds to nearest: 63 gives 255, and 32 gives 130 where truncation
  // would give 129.
  auto s = [](std::uint8_t v) -> std::uint32_t { return ((v & 63) * 255 + 31) / 63; };
  return (s(c[0]) << 16) | (s(c[1]) << 8) | s(c[2]);
}

void render_rgb(const Frame& frame, std::uint32_t* out) {
  std::uint32_t lut[16];
  for (int i = 0; i < 16; ++i) lut[i] = shown_rgb(frame.dac, i);
  const std::uint8_t* p = frame.pixels->data();
  for (int i = 0; i < kWidth * kHeight; ++i) out[i] = lut[p[i] & 15];
  if (!frame.pointer_visible) return;
  for (int r = 0; r < kArrowH; ++r) {
    int y = frame.pointer_y + r;
    if (y < 0 || y >= kHeight) continue;
    for (int c = 0; c < kArrowW; ++c) {
      int x = frame.pointer_x + c;
      char k = kArrow[r][c];
      if (x < 0 || x >= kWidth || k == ' ') continue;
      out[y * kWidth + x] = k == '#' ? 0x000000u : 0xFFFFFFu;
    }
  }
}
}  // namespace qv::platform
