/*
 * Expands packed 32-bit pixels into byte triples or quadruples and has libpng's simplified API
 * write them to a file. write_frame_png renders a frame to RGB and passes it to write_png, while
 * current_frame describes the machine's live picture by pointers, without copying it.
 */
#include "platform/png.h"

#include <png.h>

#include <vector>

namespace qv::platform {

bool write_png(const std::string& path, const std::uint32_t* rgb, int w, int h,
               std::string& error) {
  // The cast comes first so that the product is computed in std::size_t and not in int.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    // The top byte of each pixel is ignored: 0x00FF4020 is stored as FF 40 20.
    bytes[3 * i] = static_cast<std::uint8_t>(rgb[i] >> 16);
    bytes[3 * i + 1] = static_cast<std::uint8_t>(rgb[i] >> 8);
    bytes[3 * i + 2] = static_cast<std::uint8_t>(rgb[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // Rows are packed without padding, so the stride is w * 3 bytes.
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), w * 3, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool write_png_rgba(const std::string& path, const std::uint32_t* argb, int w, int h,
                    std::string& error) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    bytes[4 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
    bytes[4 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
    bytes[4 * i + 2] = static_cast<std::uint8_t>(argb[i]);
    // Alpha sits in the top byte of the input but comes last in PNG_FORMAT_RGBA: 0x80FF4020 is
    // stored as FF 40 20 80.
    bytes[4 * i + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), w * 4, nullptr)) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool write_frame_png(const std::string& path, const Frame& frame, std::string& error) {
  std::vector<std::uint32_t> rgb(kWidth * kHeight);
  render_rgb(frame, rgb.data());
  return write_png(path, rgb.data(), kWidth, kHeight, error);
}

Frame current_frame() {
  Machine& m = machine();
  // The arrow counts as shown only in graphics mode, with the driver's counter at 0 or above and
  // the driver enabled.
  bool visible = m.gfx.active && m.mouse.visible >= 0 && m.mouse.enabled;
  return Frame{&m.pixels, m.dac.data(), visible, m.mouse.x, m.mouse.y};
}

}  // namespace qv::platform
