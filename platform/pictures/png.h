// PNG files of shown frames.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/machine.h"

namespace qv::platform {

// Writes w x h pixels of 0xRRGGBB as an 8-bit RGB PNG; false with a message
// on failure.
bool write_png(const std::string& path, const std::uint32_t* rgb, int w, int h,
               std::string& error);

// Writes w x h pixels of 0xAARRGGBB (not premultiplied) as an 8-bit RGBA PNG.
bool write_png_rgba(const std::string& path, const std::uint32_t* argb, int w, int h,
                    std::string& error);

// The frame as the window would show it (640 x 480, pointer included).
bool write_frame_png(const std::string& path, const Frame& frame, std::string& error);
// The same PNG file's bytes, in memory.
bool encode_frame_png(const Frame& frame, std::string& bytes, std::string& error);

// The machine's current picture: surface, DAC and the pointer if it is shown.
Frame current_frame();

}  // namespace qv::platform
