/*
 * Remembers the last frame, finds which rectangles a new one changes, and expands them from colour
 * indices into buffer pixels. take() compares first and then overwrites the stored pixels, DAC and
 * pointer, so the next call no longer knows of changes left undrawn. convert() reads that stored
 * state and the tables set_colours() fills, so both have to be up to date before it runs.
 */
#include "platform/backends/kit/presenter.h"

#include <algorithm>
#include <bit>
#include <cstring>


namespace qv::platform {

int Presenter::take(const Frame& frame, Span* spans) {
  int count = -1;
  // The stored pixels are indices, so comparing them would miss a changed DAC, which recolours
  // unchanged pixels. That case and the first frame copy everything and leave spans unwritten.
  if (have_frame_ && std::memcmp(dac_.data(), frame.dac, dac_.size()) == 0)
    count = changed_spans(frame, spans);
  else
    pixels_ = *frame.pixels;
  std::memcpy(dac_.data(), frame.dac, dac_.size());
  pointer_ = frame.pointer_visible;
  x_ = frame.pointer_x;
  y_ = frame.pointer_y;
  have_frame_ = true;
  return count;
}

// Takes the frame's pixels into pixels_ and returns the rectangles that
// changed: rows that changed, grouped into bands with the columns they
// changed; 0 if nothing did.
int Presenter::changed_spans(const Frame& frame, Span* spans) {
  constexpr int most = kMostSpans;
  std::array<std::int16_t, kHeight> lo, hi;
  lo.fill(kWidth);
  hi.fill(-1);
  const std::uint8_t* now = frame.pixels->data();
  std::uint8_t* was = pixels_.data();
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* n = now + y * kWidth;
    std::uint8_t* w = was + y * kWidth;
    if (std::memcmp(n, w, kWidth) == 0) continue;
    // The first and last differing byte, eight at a time.
    auto same8 = [&](int at) { return std::memcmp(n + at, w + at, 8) == 0; };
    // The row is known to differ, so these loops stop without a bounds check; stepping in eights
    // needs kWidth to be a multiple of 8. With only byte 100 changed, l and r both stop at 96, r
    // becomes 103, and the single steps bring both to 100.
    int l = 0, r = kWidth - 8;
    while (same8(l)) l += 8;
    while (same8(r)) r -= 8;
    r += 7;
    while (n[l] == w[l]) ++l;
    while (n[r] == w[r]) --r;
    std::memcpy(w + l, n + l, static_cast<std::size_t>(r - l + 1));
    lo[y] = static_cast<std::int16_t>(l);
    hi[y] = static_cast<std::int16_t>(r);
  }
  // Widens the touched rows by the arrow's box. Clamping keeps the columns on the screen: px 635
  // gives 635 to 639, not 646.
  auto add_arrow = [&](int px, int py) {
    for (int y = std::max(py, 0); y < std::min(py + kArrowH, kHeight); ++y) {
      lo[y] = static_cast<std::int16_t>(std::min<int>(lo[y], std::clamp(px, 0, kWidth - 1)));
      hi[y] = static_cast<std::int16_t>(std::max<int>(hi[y], std::clamp(px + kArrowW - 1, 0, kWidth - 1)));
    }
  };
  const bool pointer_changed = frame.pointer_visible != pointer_ ||
                               (frame.pointer_visible &&
                                (frame.pointer_x != x_ || frame.pointer_y != y_));
  if (pointer_changed) {
    // The old place has to get its pixels back and the new one the arrow; x_ and y_ still hold the
    // old place because take() updates them afterwards.
    if (pointer_) add_arrow(x_, y_);
    if (frame.pointer_visible) add_arrow(frame.pointer_x, frame.pointer_y);
  }
  // Bands of changed rows; rows a few apart share a band.
  constexpr int kGap = 8;
  int count = 0;
  bool overflow = false;
  Span all{kWidth, kHeight, 0, 0};
  for (int y = 0; y < kHeight;) {
    if (hi[y] < 0) {
      ++y;
      continue;
    }
    Span band{lo[y], y, hi[y] + 1, y + 1};
    int gap = 0;
    // Up to 8 unchanged rows are bridged. Changed rows 10 and 19 share one band; with 10 and 20
    // the ninth unchanged row ends the first band, whose y1 stays 11.
    for (++y; y < kHeight && gap <= kGap; ++y) {
      if (hi[y] < 0) {
        ++gap;
        continue;
      }
      gap = 0;
      band.x0 = std::min<int>(band.x0, lo[y]);
      band.x1 = std::max<int>(band.x1, hi[y] + 1);
      band.y1 = y + 1;
    }
    all = {std::min(all.x0, band.x0), std::min(all.y0, band.y0), std::max(all.x1, band.x1),
           std::max(all.y1, band.y1)};
    if (count < most)
      spans[count++] = band;
    else
      overflow = true;
  }
  // A ninth band has no room in the caller's array, so one rectangle around all bands replaces the
  // list.
  if (overflow) {
    spans[0] = all;
    count = 1;
  }
  return count;
}

namespace {

// One screen row at whole scale `sc` into a 32-bit surface row; inlined, so
// a constant scale gives a loop of its own.
[[gnu::always_inline]] inline void scale_row(const std::uint8_t* src, int n, const std::uint32_t* lut,
                                             std::uint8_t* out, int sc) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t value = lut[src[x] & 15];
    for (int k = 0; k < sc; ++k, out += 4) std::memcpy(out, &value, 4);
  }
}

// A surface value of `bpp` bytes.
void put(std::uint8_t* out, std::uint32_t value, int bpp) {
  switch (bpp) {
    case 4: std::memcpy(out, &value, 4); break;
    case 2: { auto w = static_cast<std::uint16_t>(value); std::memcpy(out, &w, 2); break; }
    case 3:
      if constexpr (std::endian::native == std::endian::little) {
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value >> 16);
      } else {
        out[0] = static_cast<std::uint8_t>(value >> 16);
        out[1] = static_cast<std::uint8_t>(value >> 8);
        out[2] = static_cast<std::uint8_t>(value);
      }
      break;
    default: *out = static_cast<std::uint8_t>(value); break;
  }
}

}  // namespace

// Each screen row is converted once into the first of its buffer rows,
// which are then copied.
void Presenter::convert(const Span& span, const Viewport& v, const PixelBuffer& s) const {
  const int bpp = s.bytes_per_pixel;
  const int sc = v.scale;
  const int x0 = span.x0, x1 = span.x1;
  const std::size_t row_bytes = static_cast<std::size_t>(x1 - x0) * sc * bpp;
  std::uint8_t* base = s.pixels;
  for (int y = span.y0; y < span.y1; ++y) {
    const std::uint8_t* src = pixels_.data() + y * kWidth + x0;
    std::uint8_t* first = base + static_cast<std::size_t>(v.y + y * sc) * s.pitch +
                          static_cast<std::size_t>(v.x + x0 * sc) * bpp;
    const int n = x1 - x0;
    if (bpp == 4) {
      switch (sc) {
        case 1: {
          // Two pixels per look-up and store.
          std::uint8_t* out = first;
          int x = 0;
          // The left pixel is the high half of the index: colours 3 and 10 look up entry 58. An
          // odd last pixel is stored alone, since eight bytes would run past the span.
          for (; x + 1 < n; x += 2, out += 8)
            std::memcpy(out, &pairs_[((src[x] & 15) << 4) | (src[x + 1] & 15)], 8);
          if (x < n) std::memcpy(out, &lut_[src[x] & 15], 4);
          break;
        }
        case 2: {
          std::uint8_t* out = first;
          // Times 17 repeats the colour in both halves: 5 looks up entry 85, two pixels of colour
          // 5.
          for (int x = 0; x < n; ++x, out += 8) std::memcpy(out, &pairs_[(src[x] & 15) * 17], 8);
          break;
        }
        case 3: scale_row(src, n, lut_, first, 3); break;
        case 4: scale_row(src, n, lut_, first, 4); break;
        default: scale_row(src, n, lut_, first, sc); break;
      }
    } else {
      std::uint8_t* out = first;
      for (int x = 0; x < n; ++x)
        for (int k = 0; k < sc; ++k, out += bpp) put(out, lut_[src[x] & 15], bpp);
    }
    const int r = y - y_;
    if (pointer_ && r >= 0 && r < kArrowH) {
      // Starts at the first cell inside the span: with x0 100 and x_ 95 that is cell 5.
      for (int c = std::max(0, x0 - x_); c < kArrowW; ++c) {
        const int x = x_ + c;
        if (x >= x1) break;
        const char cell = kArrow[r][c];
        if (cell == ' ') continue;
        const std::uint32_t value = cell == '#' ? arrow_black_ : arrow_white_;
        std::uint8_t* out = first + static_cast<std::size_t>(x - x0) * sc * bpp;
        for (int k = 0; k < sc; ++k, out += bpp) put(out, value, bpp);
      }
    }
    // Copied after the arrow is drawn, so the arrow is scaled downwards too.
    for (int k = 1; k < sc; ++k)
      std::memcpy(first + static_cast<std::size_t>(k) * s.pitch, first, row_bytes);
  }
}

// Counts whole screen pixels only: 1279 buffer columns at scale 2 and offset 0 hold 639.
Span Presenter::visible_part(const PixelBuffer& s, const Viewport& v) {
  return {0, 0, std::clamp((s.width - v.x) / v.scale, 0, kWidth), std::clamp((s.height - v.y) / v.scale, 0, kHeight)};
}

void Presenter::set_colours(const std::uint32_t* values) {
  std::copy(values, values + 16, lut_);
  for (int i = 0; i < 256; ++i) {
    // Stored as an array, so the left pixel comes first in memory in either byte order.
    const std::uint32_t two[2] = {lut_[i >> 4], lut_[i & 15]};
    std::memcpy(&pairs_[i], two, 8);
  }
  arrow_black_ = values[16];
  arrow_white_ = values[17];
}

}  // namespace qv::platform
