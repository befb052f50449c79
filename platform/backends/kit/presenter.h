// What a window does with the frames it is handed, without the window: it
// keeps the last one, tells which rectangles of the screen a new one
// changed, and converts rectangles of it into a pixel buffer of any 8- to
// 32-bit format at a whole scale (nearest neighbour), the arrow drawn over
// them. The SDL backend converts into its window surface with it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/backends/kit/rgb.h"
#include "platform/backends/kit/viewport.h"
#include "platform/machine/backend.h"

namespace qv::platform {

// A rectangle of the screen, [x0, x1) x [y0, y1).
struct Span {
  int x0, y0, x1, y1;
};

// A pixel buffer to convert into: `bytes_per_pixel` 1 to 4, values in the
// machine's byte order, rows `pitch` bytes apart.
struct PixelBuffer {
  std::uint8_t* pixels;
  int width, height, pitch, bytes_per_pixel;
};

class Presenter {
 public:
  static constexpr int kMostSpans = 8;

  // Takes `frame` as the one shown and returns the rectangles it changed
  // (pixels, and the arrow where it moved, appeared or went), at most
  // kMostSpans of them; 0 if nothing changed, -1 if all of it must be
  // drawn (the first frame, or a changed DAC).
  int take(const Frame& frame, Span* spans);
  bool has_frame() const { return have_frame_; }
  // The frame last taken.
  Frame shown() const { return Frame{&pixels_, dac_.data(), pointer_, x_, y_}; }

  // The buffer's values of the sixteen colours and of the arrow's two, from
  // `map` (0xRRGGBB to a buffer value); again whenever the DAC or the
  // buffer's format changed.
  template <typename Map>
  void map_colours(Map map) {
    std::uint32_t values[18];
    for (int i = 0; i < 16; ++i) values[i] = map(shown_rgb(dac_.data(), i));
    values[16] = map(0x000000);
    values[17] = map(0xFFFFFF);
    set_colours(values);
  }
  // The screen rectangle that fits into `buffer` at viewport `v`.
  static Span visible_part(const PixelBuffer& buffer, const Viewport& v);
  // Converts `span` of the shown frame into `buffer` at viewport `v`; the
  // span lies within visible_part().
  void convert(const Span& span, const Viewport& v, const PixelBuffer& buffer) const;

 private:
  void set_colours(const std::uint32_t* values);
  int changed_spans(const Frame& frame, Span* spans);

  Pixels pixels_{};
  std::array<std::uint8_t, 64 * 3> dac_{};
  bool pointer_ = false;
  int x_ = 0, y_ = 0;
  bool have_frame_ = false;
  std::uint32_t lut_[16] = {};
  std::uint64_t pairs_[256] = {};  // two neighbouring pixels at once, left one first
  std::uint32_t arrow_black_ = 0, arrow_white_ = 0;
};

}  // namespace qv::platform
