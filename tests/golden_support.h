// The committed golden pictures of tests/golden, and the screen as the same
// RGB pixels for comparing with them.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backends/kit/rgb.h"
#include "platform/machine/backend.h"
#include "platform/pictures/png.h"

namespace qv::test {

inline const std::filesystem::path kGoldenDir =
    std::filesystem::path(QV_SOURCE_DIR) / "tests" / "golden";

// The 0xRRGGBB pixels of a PNG file; empty if it cannot be read.
inline std::vector<std::uint32_t> read_png(const std::filesystem::path& path, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
             static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return rgb;
}

// A golden picture by file name; empty (with a failure) if it is missing or
// not 640 x 480.
inline std::vector<std::uint32_t> golden(const std::string& name) {
  int w = 0, h = 0;
  auto rgb = read_png(kGoldenDir / name, w, h);
  if (rgb.empty() || w != platform::kWidth || h != platform::kHeight) {
    ADD_FAILURE() << "no 640 x 480 golden picture " << (kGoldenDir / name)
                  << " (tests/golden/regenerate.sh makes it)";
    return {};
  }
  return rgb;
}

// What the window shows now: the surface through the DAC, the pointer if shown.
inline std::vector<std::uint32_t> shown_now() {
  std::vector<std::uint32_t> rgb(platform::kWidth * platform::kHeight);
  platform::render_rgb(platform::current_frame(), rgb.data());
  return rgb;
}

}  // namespace qv::test
