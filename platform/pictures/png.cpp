/*
 * Turns packed 32-bit pixels into a PNG file or PNG bytes in memory through libpng's simplified
 * API. The public writers all end in write_pixels; the frame versions first have render_rgb fill a
 * kWidth x kHeight buffer. current_frame copies no picture: its Frame points into the machine's
 * own surface and DAC, so later drawing shows through it.
 */
#include "platform/pictures/png.h"

#include <png.h>

#include <vector>

#include "platform/backends/kit/rgb.h"

namespace qv::platform {

namespace {

// `w` x `h` pixels of 0xAARRGGBB as RGB or, with `alpha`, RGBA, to the
// file at `path` or, with `memory`, into it.
bool write_pixels(const std::string& path, const std::uint32_t* argb, int w, int h, bool alpha,
                  std::string& error, std::string* memory = nullptr) {
  const std::size_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * channels);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); ++i) {
    std::uint8_t* px = &bytes[channels * i];
    // Shifts give the channel order whatever the host's byte order: 0x80FF4020 becomes FF 40 20,
    // then 80 with alpha.
    px[0] = static_cast<std::uint8_t>(argb[i] >> 16);
    px[1] = static_cast<std::uint8_t>(argb[i] >> 8);
    px[2] = static_cast<std::uint8_t>(argb[i]);
    if (alpha) px[3] = static_cast<std::uint8_t>(argb[i] >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(static_cast<std::size_t>(w) * channels);
  bool written;
  if (memory) {
    // An upper bound for the encoded size; the write replaces `size` with the length really used.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    memory->resize(size);
    written = png_image_write_to_memory(&image, memory->data(), &size, 0, bytes.data(), stride, nullptr);
    // Cuts the buffer down to the PNG itself, or empties it on failure so that no partial data is
    // left.
    memory->resize(written ? size : 0);
  } else {
    written = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), stride, nullptr);
  }
  if (!written) {
    error = (memory ? std::string("PNG") : path) + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

bool write_png(const std::string& path, const std::uint32_t* rgb, int w, int h,
               std::string& error) {
  return write_pixels(path, rgb, w, h, false, error);
}

bool write_png_rgba(const std::string& path, const std::uint32_t* argb, int w, int h,
                    std::string& error) {
  return write_pixels(path, argb, w, h, true, error);
}

bool write_frame_png(const std::string& path, const Frame& frame, std::string& error) {
  std::vector<std::uint32_t> rgb(kWidth * kHeight);
  render_rgb(frame, rgb.data());
  return write_png(path, rgb.data(), kWidth, kHeight, error);
}

bool encode_frame_png(const Frame& frame, std::string& bytes, std::string& error) {
  std::vector<std::uint32_t> rgb(kWidth * kHeight);
  render_rgb(frame, rgb.data());
  // The path is empty because write_pixels does not look at it when it is given memory.
  return write_pixels("", rgb.data(), kWidth, kHeight, false, error, &bytes);
}

Frame current_frame() {
  Machine& m = machine();
  bool visible = m.pointer_shown();
  return Frame{&m.pixels, m.dac.data(), visible, m.mouse.x, m.mouse.y};
}

}  // namespace qv::platform
